/*
 * Adapts the window's page services to the browser's free functions. Most methods forward in one
 * call; poll does more, turning queued share answers into log lines and notices. A share's
 * outcome, even an immediate failure, therefore reaches the player only at the next poll.
 */
#include "web/browser_page_services.h"

#include "platform/log.h"
#include "web/browser_keyboard.h"
#include "web/browser_links.h"
#include "web/browser_page.h"

namespace tg {

void BrowserPageServices::open_url(const std::string& url) { browser_open_tab(url, log_); }

// The log and notice go unused: poll is given its own when it reports the answer.
void BrowserPageServices::share(const std::string& text, Log&, const Notice&) { browser_share(text); }

void BrowserPageServices::poll(Log& log, const Notice& notice) {
    for (const ShareResult& r : take_share_results()) {
        switch (r.outcome) {
            case ShareOutcome::Shared: log.info("shared text handed to the share sheet"); break;
            case ShareOutcome::Dismissed: log.info("the share sheet was closed without sharing"); break;
            case ShareOutcome::Copied:
                log.info("shared text copied to the clipboard");
                notice("Link copied - paste it to share");
                break;
            case ShareOutcome::Failed:
                // The text follows the reason only where the result carries one, so an empty text
                // leaves no dangling colon.
                log.error("cannot share or copy the text: " + r.detail + (r.text.empty() ? "" : ": " + r.text));
                notice("Could not copy the link");
                break;
        }
    }
}

std::optional<glm::vec3> BrowserPageServices::tilt() { return browser_tilt(); }

void BrowserPageServices::show_text_fields(const std::vector<TextFieldSpot>& spots) { browser_show_text_fields(spots); }

std::vector<TextFieldEdit> BrowserPageServices::take_text_edits() { return take_browser_text_edits(); }
glm::vec4 BrowserPageServices::safe_insets() { return browser_safe_insets(); }

}  // namespace tg
