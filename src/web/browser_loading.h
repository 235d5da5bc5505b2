#pragma once
// The page's loading screen (shell.html, page_loader.js): it covers the page until the game
// draws its first frame, and says so on the page when the game cannot start at all.
#include <string>

namespace tg {

// The game drew its first frame, or ran what it had to without frames: the loading screen goes.
void end_loading_screen();

// The game cannot start for `why`: the loading screen shows it in place of its bar and stays.
void show_page_problem(const std::string& why);

}  // namespace tg
