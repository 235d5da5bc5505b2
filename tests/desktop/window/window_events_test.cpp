#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "desktop_window.h"
#include "platform/engine.h"

namespace {

using tgtest::DesktopWindow;

void window_event(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    SDL_PushEvent(&e);
}

// Going to the background pauses the game (and flushes the save); coming back resumes it.
TEST(WindowEvents, MinimisingOrLosingFocusPausesTheGame) {
    struct Case {
        const char* what;
        Uint8 away, back;
    } cases[] = {
        {"minimise", SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
        {"focus", SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopWindow w("UiGallery");
        w.engine().store().set_int("Coin", 250);
        window_event(c.away);
        w.frames();
        EXPECT_TRUE(w.engine().device().paused);
        EXPECT_FALSE(w.engine().store().has_dirty()) << "the save is flushed on the way out";
        window_event(c.back);
        w.frames();
        EXPECT_FALSE(w.engine().device().paused);
    }
}

TEST(WindowEvents, TheScreenSaverIsHeldOffWhileTheGameAsks) {
    DesktopWindow w("UiGallery");
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    w.engine().device().sleep_timeout = tg::kSleepNever;
    w.frames();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    w.engine().device().sleep_timeout = tg::kSleepSystemSetting;
    w.frames();
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
}

TEST(WindowEvents, OnlyWebAddressesAreHandedToTheOpener) {
    DesktopWindow w("UiGallery");
    w.engine().device().open_url("file:///etc/passwd");
    w.frames();
    EXPECT_TRUE(w.engine().log().contains("refused to open \"file:///etc/passwd\": only http and https addresses of "
                                          "printable ASCII are opened"));
}

// Where there is no display the game says so once and plays headless.
TEST(WindowEvents, WithoutADisplayTheGameRunsHeadless) {
    tgtest::TempDir dir;
    auto out = (dir / "out.txt").string();
    ASSERT_EQ(tgtest::run_program({TG_TRUCKGAME_BIN, "--frames", "30", "--data-dir", (dir / "data").string()},
                                  {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, out),
              0);
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "truckgame: no display (DISPLAY and WAYLAND_DISPLAY are unset); playing headless\n");
}

// A script is a test run: it plays headless and exits with its result even where a window
// could open (a window would play on and never answer).
TEST(WindowEvents, AScriptRunsHeadlessBesideADisplay) {
    struct Case {
        const char* script;
        int exit_code;
    } cases[] = {
        {"expect-scene Splash\n", 0},
        {"expect-scene MainMenu\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        tgtest::TempDir dir;
        auto script = dir / "check.qa";
        std::ofstream(script) << c.script;
        EXPECT_EQ(tgtest::run_program({TG_TRUCKGAME_BIN, "--script", script.string(), "--data-dir", (dir / "data").string()}),
                  c.exit_code);
    }
}

}  // namespace
