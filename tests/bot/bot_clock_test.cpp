// The countdown as the bot reads it off the drive's screen, in both of the drive's formats.
#include "bot/bot_clock.h"

#include <gtest/gtest.h>

#include "drive/gameplay_manager.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace {

using tg::countdown_seconds;

// Checks the reading of the countdown in two steps: countdown_seconds turns a text into whole
// seconds, and countdown_on_screen does so for a Text component that is showing. Text in neither
// format gives no value instead of a guess, so "10:05" is 605 but "3:60" and "3:5" are refused.
TEST(BotClock, ReadsWhatTheCountdownShows) {
    struct Case {
        const char* shown;
        std::optional<int> seconds;
    } cases[] = {
        {"45Sec", 45},      {"0Sec", 0},        {"1:00", 60},       {"3:50", 230},    {"10:05", 605},
        {"READY", {}},      {"", {}},           {"Sec", {}},        {"-1Sec", {}},    {"3:5", {}},
        {"3:60", {}},       {":30", {}},        {"4 5Sec", {}},     {"45sec", {}},    {"3:50 ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(countdown_seconds(c.shown), c.seconds);
    }
}

// Every value the drive can write reads back as the whole seconds it shows.
TEST(BotClock, ReadsBackEveryTextTheDriveWrites) {
    // Fractions are cut, not rounded: 59.99 must read back as 59.
    for (float left : {0.0f, 0.4f, 1.0f, 59.99f, 60.0f, 61.5f, 230.98f, 599.0f, 3600.0f}) {
        SCOPED_TRACE(left);
        EXPECT_EQ(countdown_seconds(tg::GamePlayManager::countdown_text(left)), static_cast<int>(left));
    }
}

TEST(BotClock, AHiddenCountdownIsNotRead) {
    tgtest::EngineFixture f;
    tg::GameObject& o = f.engine->create_object("Time");
    auto& text = o.add_component<tg::Text>();
    text.text = "45Sec";
    tg::Handle<tg::Text> shown(&text);
    EXPECT_EQ(tg::countdown_on_screen(shown), 45);
    o.set_active(false);
    EXPECT_EQ(tg::countdown_on_screen(shown), std::nullopt);
    // The object is switched on again so that the next check depends on the disabled component
    // alone.
    o.set_active(true);
    text.set_enabled(false);
    EXPECT_EQ(tg::countdown_on_screen(shown), std::nullopt);
    // An empty handle counts as nothing on screen.
    EXPECT_EQ(tg::countdown_on_screen(tg::Handle<tg::Text>()), std::nullopt);
}

}  // namespace
