#pragma once
// The browser's ways out of the game: web addresses to a new tab, texts to the share sheet or the
// clipboard.
#include <string>
#include <vector>

namespace tg {

class Log;

enum class ShareOutcome { Shared, Copied, Dismissed, Failed };

struct ShareResult {
    ShareOutcome outcome;
    std::string detail;  // why it failed
    std::string text;    // the text, where nothing else can show it
};

// Opens `url` in a new tab; refuses, with a log line, what is not a web address.
bool browser_open_tab(const std::string& url, Log& log);
// Hands `text` to the browser's share sheet where there is one, else to the clipboard. The
// browser answers later: take_share_results.
void browser_share(const std::string& text);
// The answers that came since the last call, oldest first.
std::vector<ShareResult> take_share_results();

}  // namespace tg
