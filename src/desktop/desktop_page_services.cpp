/*
 * Puts shared text on SDL's clipboard and reports success or failure both to the log and to the
 * player.
 */
#include "desktop/desktop_page_services.h"

#include <SDL.h>

#include "platform/log.h"

namespace tg {

void DesktopPageServices::share(const std::string& text, Log& log, const Notice& notice) {
    bool copied = SDL_SetClipboardText(text.c_str()) == 0;
    if (copied) log.info("shared text copied to the clipboard");
    else log.error(std::string("cannot put the shared text on the clipboard: ") + SDL_GetError());
    // Runs before share returns and is not kept, so the callback may capture the caller's locals.
    notice(copied ? "Link copied - paste it to share" : "Could not copy the link");
}

}  // namespace tg
