#pragma once
// The browser's ways out of the game: texts to the share sheet or the clipboard (web addresses
// open through UrlOpener, whose browser version lives beside this).
#include <string>
#include <vector>

namespace tg {

enum class ShareOutcome { Shared, Copied, Dismissed, Failed };

struct ShareResult {
    ShareOutcome outcome;
    std::string detail;  // why it failed
    std::string text;    // the text, where nothing else can show it
};

// Hands `text` to the browser's share sheet where there is one, else to the clipboard. The
// browser answers later: take_share_results.
void browser_share(const std::string& text);
// The answers that came since the last call, oldest first.
std::vector<ShareResult> take_share_results();

}  // namespace tg
