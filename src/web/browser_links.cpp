/*
 * Passes texts and addresses from the game to the page's script and queues what comes back. A
 * share is answered later through tg_browser_share_answered, or at once by browser_share when the
 * script returns 0; both append to one queue, which take_share_results empties. Opening a tab
 * queues no answer.
 */
#include "web/browser_links.h"

#include <emscripten.h>

#include "desktop/url_opener.h"
#include "platform/log.h"

// browser_services.js
extern "C" {
int tg_js_share(const char* text);
void tg_js_open_tab(const char* url);
}

namespace tg {

namespace {
std::vector<ShareResult>& share_results() {
    static std::vector<ShareResult> results;
    return results;
}
}  // namespace

void browser_share(const std::string& text) {
    // Only this failure carries the text; answers from the page leave it empty.
    if (!tg_js_share(text.c_str()))
        share_results().push_back({ShareOutcome::Failed, "this browser has neither a share sheet nor a clipboard", text});
}

std::vector<ShareResult> take_share_results() {
    std::vector<ShareResult> out;
    // Swapping with an empty vector hands each answer out once.
    out.swap(share_results());
    return out;
}

// The page has no child processes: an address opens in a tab of its own, which gets no hold on
// the game's page.
bool browser_open_tab(const std::string& url, Log& log) {
    if (!is_web_address(url)) {
        log.info("refused to open \"" + printable(url) + "\": only http and https addresses of printable ASCII are opened");
        return false;
    }
    tg_js_open_tab(url.c_str());
    log.info("opened " + url + " in a new tab");
    return true;
}

}  // namespace tg

extern "C" EMSCRIPTEN_KEEPALIVE void tg_browser_share_answered(int outcome, const char* detail) {
    using tg::ShareOutcome;
    // Numbers outside 1 to 3, 0 included, count as Failed.
    ShareOutcome o = outcome == 1 ? ShareOutcome::Shared
                     : outcome == 2 ? ShareOutcome::Copied
                     : outcome == 3 ? ShareOutcome::Dismissed
                                    : ShareOutcome::Failed;
    tg::share_results().push_back({o, detail ? detail : "", ""});
}
