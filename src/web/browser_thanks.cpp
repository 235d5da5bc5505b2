#include "web/browser_thanks.h"

#include <cstdio>
#include <utility>

#include <emscripten.h>

// browser_services.js
extern "C" {
void tg_js_thanks_show();
}

namespace tg {

namespace {
std::function<void()>& waiting_play_again() {
    static std::function<void()> fn;
    return fn;
}
bool shown = false;
}  // namespace

void show_thanks_screen(std::function<void()> play_again) {
    waiting_play_again() = std::move(play_again);
    shown = true;
    tg_js_thanks_show();
    std::printf("truckgame: the player quit; the page thanks them and offers Play again\n");
}

bool thanks_screen_shown() { return shown; }

}  // namespace tg

extern "C" {

// The thanks screen's Play again; the page has hidden the screen already.
EMSCRIPTEN_KEEPALIVE void tg_browser_play_again() {
    if (!tg::shown) return;
    tg::shown = false;
    if (auto fn = std::exchange(tg::waiting_play_again(), {})) fn();
}

}  // extern "C"
