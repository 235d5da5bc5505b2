#pragma once
// What the page shows once the player has quit: a page cannot close itself, so it thanks them
// over the stopped game and offers Play again.
#include <functional>

namespace tg {

// Shows the thanks screen; its Play again hides it and calls `play_again` (once).
void show_thanks_screen(std::function<void()> play_again);
bool thanks_screen_shown();

}  // namespace tg
