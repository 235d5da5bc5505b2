// The bot's way through the menu on the real scenes: from the splash to the first delivery level's
// drive, whatever the game puts in its way, tapping only through the input router.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "bot/bot_hands.h"
#include "bot/bot_menu.h"
#include "kits/ads_network.h"
#include "services/ads_manager.h"
#include "state/keys.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

using namespace tg;
using namespace tgtest;

namespace {

struct MenuRun {
    BotProgress end = BotProgress::Working;
    std::vector<std::string> taps;
    std::string stuck;
};

// Plays the menu part on `f` until it is done, stuck, or `seconds` of game time have passed.
// `each_frame` lets a case change the game while the bot plays.
MenuRun play_menu(GameFixture& f, double seconds, const std::function<void()>& each_frame = {}) {
    BotHands hands(f.engine());
    BotMenu menu;
    MenuRun r;
    double until = f.engine().time().time + seconds;
    while (r.end == BotProgress::Working && f.engine().time().time < until) {
        r.end = menu.step(f.engine(), hands);
        if (r.end != BotProgress::Working) break;
        f.frames(1);
        if (each_frame) each_frame();
    }
    r.taps = menu.taps();
    r.stuck = menu.stuck_reason();
    return r;
}

int count(const std::vector<std::string>& v, const std::string& what) {
    return static_cast<int>(std::count(v.begin(), v.end(), what));
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (auto& s : v) out += s + "; ";
    return out;
}

}  // namespace

TEST(BotMenu, AFreshStoreReachesTheFirstDeliveryLevel) {
    GameFixture f;
    MenuRun r = play_menu(f, 90.0);
    ASSERT_EQ(r.end, BotProgress::Done) << r.stuck << " after " << joined(r.taps);
    EXPECT_EQ(f.engine().active_scene_name(), "GamePlay");
    EXPECT_EQ(f.store().get_int(keys::LevelIndex), 0);
    EXPECT_EQ(f.store().get_string(keys::ModeName), "Cargo Delivery");
    EXPECT_EQ(f.store().get_int(keys::Vehicle), 0);
    // The first day's reward was claimed once, and the way went through each screen in order.
    EXPECT_EQ(count(r.taps, "claimed the calendar"), 1) << joined(r.taps);
    EXPECT_EQ(f.store().get_int(keys::Coin), 100);
    std::vector<std::string> road;
    for (const auto& t : r.taps)
        if (t != "closed an advert" && t != "closed the calendar" && t != "claimed the calendar") road.push_back(t);
    EXPECT_EQ(road, (std::vector<std::string>{"confirmed the profile", "tapped Play", "tapped Next in the garage",
                                              "chose the mode", "picked the first level", "started the level"}))
        << joined(r.taps);
    // The interstitials of the two loading bars were closed as they came.
    EXPECT_GE(count(r.taps, "closed an advert"), 2) << joined(r.taps);
}

TEST(BotMenu, ADueCalendarIsClaimedOnTheNextDay) {
    TempDir dir;
    SessionConfig c = test_config(dir.path());
    GameFixture f(c);
    ASSERT_EQ(play_menu(f, 90.0).end, BotProgress::Done);
    int after_first = f.store().get_int(keys::Coin);
    // A day later the calendar is due again.
    auto& clock = dynamic_cast<FakeClock&>(f.session.clock());
    ASSERT_TRUE(clock.shift(25 * 3600.0));
    f.session.relaunch();
    MenuRun r = play_menu(f, 90.0);
    ASSERT_EQ(r.end, BotProgress::Done) << r.stuck << " after " << joined(r.taps);
    EXPECT_EQ(count(r.taps, "claimed the calendar"), 1) << joined(r.taps);
    EXPECT_GT(f.store().get_int(keys::Coin), after_first);
}

TEST(BotMenu, AnAdvertOrTheConsentFormInTheWayIsAnsweredFirst) {
    struct Case {
        const char* name;
        bool consent;          // the network asks for consent on the splash
        bool advert_on_menu;   // an interstitial comes up as soon as the menu shows
        const char* expected;  // a tap the bot must have made
    };
    const Case cases[] = {
        {"consent form", true, false, "answered the consent form"},
        {"advert on the menu", false, true, "closed an advert"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameFixture f;
        if (k.consent) {
            // Each launch makes a fresh network; this one asks from the splash on.
            GameSession* s = &f.session;
            f.session.set_launch_hook([s](Engine&) { s->ads().config().consent_required = true; });
            f.session.relaunch();
        }
        bool shown = false;
        MenuRun r = play_menu(f, 120.0, [&] {
            if (!k.advert_on_menu || shown || f.engine().active_scene_name() != "MainMenu") return;
            AdsManager* g = AdsManager::instance.get();
            if (!g || !g->interstitialAd[0] || !g->interstitialAd[0]->can_show()) return;
            g->showInterstitial();
            shown = f.session.ads().shown() != nullptr;
        });
        ASSERT_EQ(r.end, BotProgress::Done) << r.stuck << " after " << joined(r.taps);
        EXPECT_GE(count(r.taps, k.expected), 1) << joined(r.taps);
        if (k.advert_on_menu) {
            EXPECT_TRUE(shown);
        }
        EXPECT_EQ(f.engine().active_scene_name(), "GamePlay");
    }
}

TEST(BotMenu, TheNoticeOfADamagedSaveIsReadFirst) {
    TempDir dir;
    std::ofstream(dir / "save.db", std::ios::binary) << std::string(5000, '\x5a');
    GameFixture f(test_config(dir.path()));
    MenuRun r = play_menu(f, 90.0);
    ASSERT_EQ(r.end, BotProgress::Done) << r.stuck << " after " << joined(r.taps);
    ASSERT_FALSE(r.taps.empty());
    EXPECT_EQ(r.taps.front(), "read the notice about the save") << joined(r.taps);
    EXPECT_EQ(f.engine().active_scene_name(), "GamePlay");
}

TEST(BotMenu, NothingToTapIsStuckWithTheScene) {
    SessionConfig c = test_config();
    c.first_scene = "GameOver";  // an empty scene
    GameFixture f(c);
    MenuRun r = play_menu(f, BotMenu::kPatience + 5.0);
    EXPECT_EQ(r.end, BotProgress::Stuck);
    EXPECT_NE(r.stuck.find("nothing to tap for 40 s on scene \"GameOver\""), std::string::npos) << r.stuck;
}
