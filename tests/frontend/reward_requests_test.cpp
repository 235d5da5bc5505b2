// Where a rewarded advert's reward goes in the real menu: to the screen that asked for the advert
// that was watched, whatever earlier requests were closed early or failed.
#include <vector>

#include "frontend/levels_fixture.h"
#include "frontend/vehicle_selection.h"
#include "services/ads_manager.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

enum class Screen { Menu, Garage, Levels };
// Who asks: the main menu's FREE COINS, a truck's FREE WITH A VIDEO, a level card's advert.
struct Asker {
    Screen screen;
    int item = 0;  // truck number 2 to 6, or level index 1 to 4
};
constexpr Asker kCoins{Screen::Menu};
constexpr Asker truck(int number) { return {Screen::Garage, number}; }
constexpr Asker level(int index) { return {Screen::Levels, index}; }

enum class Outcome {
    Watched,      // watched to its end
    ClosedEarly,  // closed before its reward
    ShowFails,    // the network refuses to show it (another advert is on screen)
    Offline,      // asked with no network
    NobodyAsks,   // an advert shown with no screen asking (a QA call), watched to its end
};

struct Step {
    Asker asker;
    Outcome outcome;
};

class RewardRequests : public LevelsTest {
protected:
    Screen at_screen = Screen::Menu;

    tg::AdsManager& adverts() { return *tg::AdsManager::instance; }
    tg::SimulatedAdNetwork& ads() { return game->session.ads(); }
    tg::VehicleSelection& garage() { return *tg::VehicleSelection::instance; }
    static std::string G(const std::string& rest) { return "Canvas/VehicleSelectionPanel/" + rest; }

    void wait_for_video() {
        for (int i = 0; i < 200 && !adverts().CheckIfRewardVideoRewardInterIsLoaded(); ++i) run(0.1);
        ASSERT_TRUE(adverts().CheckIfRewardVideoRewardInterIsLoaded());
    }
    void wait_for_interstitial() {
        auto ready = [this] {
            for (auto& a : adverts().interstitialAd)
                if (a && a->can_show()) return true;
            return false;
        };
        for (int i = 0; i < 200 && !ready(); ++i) run(0.1);
        ASSERT_TRUE(ready());
    }

    // As a player gets there: the garage from the main menu and back, the levels through the
    // garage's Next with truck 1 and the cargo mode.
    void go_to(Screen s) {
        if (s == at_screen) return;
        if (at_screen == Screen::Menu) tap("Canvas/MainmenuPanel/PlayBtn");
        if (s == Screen::Menu) {
            ASSERT_EQ(at_screen, Screen::Garage) << "no way back from the levels here";
            tap(G("TitleBand/BackBtn"));
        } else if (s == Screen::Levels) {
            if (garage().activeObjectIdx != 0) tap(G("Trucks/Truck1Btn"));
            tap(G("NextBtn"));
            run(2.05);
            if (ads().shown()) ads().close_shown();
            run(2.0);
            tap(std::string(kModePanel) + "/CargoDelivery");
        }
        at_screen = s;
    }

    // Picks what the asker sells, as a player taps it.
    void pick(Asker a) {
        if (a.screen == Screen::Garage && garage().activeObjectIdx != a.item - 1)
            tap(G("Trucks/Truck" + std::to_string(a.item) + "Btn"));
        if (a.screen == Screen::Levels) tap(delivery_card(a.item));
    }
    std::string advert_button(Asker a) {
        switch (a.screen) {
            case Screen::Menu: return "Canvas/MainmenuPanel/FreeCoinsBtn";
            case Screen::Garage: return G("AdBtn" + std::to_string(a.item - 1));
            case Screen::Levels: return std::string(kLevels) + "/AdBtn";
        }
        return {};
    }
    // The request itself, where the advert on screen keeps a finger from the button.
    void ask_directly(Asker a) {
        switch (a.screen) {
            case Screen::Menu: menu().GiveReward(); break;
            case Screen::Levels: levels().LSReward(); break;
            case Screen::Garage:
                switch (a.item) {
                    case 2: garage().OnVsReward1(); break;
                    case 3: garage().OnVsReward2(); break;
                    case 4: garage().OnVsReward3(); break;
                    case 5: garage().OnVsReward4(); break;
                    case 6: garage().OnVsReward5(); break;
                }
                break;
        }
    }

    void play(const Step& s) {
        go_to(s.asker.screen);
        pick(s.asker);
        switch (s.outcome) {
            case Outcome::Watched:
            case Outcome::ClosedEarly:
                tap(advert_button(s.asker));
                ASSERT_NE(ads().shown(), nullptr) << "a rewarded advert is on screen";
                ASSERT_TRUE(s.outcome == Outcome::Watched ? ads().watch_to_end() : ads().close_shown());
                break;
            case Outcome::ShowFails:
                wait_for_interstitial();
                adverts().showInterstitial();
                game->frames(1);
                ASSERT_NE(ads().shown(), nullptr);
                ask_directly(s.asker);
                game->frames(2);
                ASSERT_TRUE(ads().close_shown());
                break;
            case Outcome::Offline:
                engine().device().network_reachable = false;
                tap(advert_button(s.asker));
                ASSERT_EQ(ads().shown(), nullptr);
                engine().device().network_reachable = true;
                break;
            case Outcome::NobodyAsks:
                adverts().ShowRewardVideoRewardInter();
                ASSERT_NE(ads().shown(), nullptr);
                ASSERT_TRUE(ads().watch_to_end());
                break;
        }
        game->frames(2);
        wait_for_video();  // the next request needs an advert loaded again
    }

    std::string owned_trucks() {
        std::string s;
        for (int k = 2; k <= 6; ++k) s += std::to_string(key(keys::indexed(keys::Vehicle, k)));
        return s;
    }
    std::string bought_levels() {
        std::string s;
        for (int l = 0; l < tg::MyLevelSelection::kLevels; ++l) s += std::to_string(flag(keys::BuyLevel, l));
        return s;
    }
};

TEST_F(RewardRequests, TheRewardGoesToTheScreenThatAskedForTheAdvertWatched) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int coins;
        const char* trucks;  // Vehicle2..6
        const char* levels;  // BuyLevel0..4 ("00000": the level screen was never opened)
    } cases[] = {
        {"coins closed early, then a truck watched: the truck only",
         {{kCoins, Outcome::ClosedEarly}, {truck(2), Outcome::Watched}}, 0, "10000", "00000"},
        {"a truck closed early, then the coins watched: the coins only",
         {{truck(3), Outcome::ClosedEarly}, {kCoins, Outcome::Watched}}, 300, "00000", "00000"},
        {"coins closed early, then a level watched: the level only",
         {{kCoins, Outcome::ClosedEarly}, {level(2), Outcome::Watched}}, 0, "00000", "10100"},
        {"a truck closed early, then a level watched: the level only",
         {{truck(2), Outcome::ClosedEarly}, {level(3), Outcome::Watched}}, 0, "00000", "10010"},
        {"a coin advert that fails to show, then a truck watched: the truck only",
         {{kCoins, Outcome::ShowFails}, {truck(4), Outcome::Watched}}, 0, "00100", "00000"},
        {"a truck advert that fails to show, then a level watched: the level only",
         {{truck(2), Outcome::ShowFails}, {level(1), Outcome::Watched}}, 0, "00000", "11000"},
        {"a truck asked offline, then a level watched: the level only",
         {{truck(5), Outcome::Offline}, {level(4), Outcome::Watched}}, 0, "00000", "10001"},
        {"a level watched, then another card and an advert nobody asked for: one level only",
         {{level(2), Outcome::Watched}, {level(4), Outcome::NobodyAsks}}, 0, "00000", "10100"},
        {"a level closed early, then another level watched: that level only",
         {{level(1), Outcome::ClosedEarly}, {level(3), Outcome::Watched}}, 0, "00000", "10010"},
        {"the coins watched twice: paid twice",
         {{kCoins, Outcome::Watched}, {kCoins, Outcome::Watched}}, 600, "00000", "00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch_to_menu();
        at_screen = Screen::Menu;
        wait_for_video();
        for (const Step& s : c.steps) {
            play(s);
            if (HasFatalFailure()) return;
        }
        EXPECT_EQ(key(keys::Coin), c.coins);
        EXPECT_EQ(owned_trucks(), c.trucks);
        EXPECT_EQ(bought_levels(), c.levels);
        // Every request is over: no flag is left for a later advert to take.
        EXPECT_FALSE(menu().coinRewardCheck);
        EXPECT_FALSE(tg::VehicleSelection::instance && garage().RewardCheck);
        EXPECT_FALSE(tg::MyLevelSelection::instance && levels().LSRewarcCheck);
    }
}

TEST_F(RewardRequests, AFlagIsSetWhileItsAdvertIsOnScreenAndClearOnceItIsOver) {
    launch_to_menu();
    open_levels();
    wait_for_video();
    tap(delivery_card(2));
    tap(std::string(kLevels) + "/AdBtn");
    EXPECT_TRUE(levels().LSRewarcCheck) << "set before the advert";
    ASSERT_TRUE(ads().watch_to_end());
    game->frames(2);
    EXPECT_EQ(flag(keys::BuyLevel, 2), 1);
    EXPECT_EQ(key(keys::LevelUnlocked), 2);
    EXPECT_FALSE(levels().LSRewarcCheck) << "cleared with its reward";
    EXPECT_TRUE(shown(std::string(kLevels) + "/PlayBtn"));
}

TEST_F(RewardRequests, ARewardForTheOldMenuSceneIsLost) {
    launch_to_menu();
    open_levels();
    wait_for_video();
    tap(delivery_card(2));
    tap(std::string(kLevels) + "/AdBtn");
    ASSERT_TRUE(levels().LSRewarcCheck);
    engine().load_scene_async("MainMenu");  // as a return from a drive does, with the advert still up
    game->frames(3);
    EXPECT_EQ(tg::MyLevelSelection::instance.get(), nullptr) << "the new screen has not been opened";
    ASSERT_TRUE(ads().watch_to_end());
    game->frames(2);
    EXPECT_TRUE(logged("Reward earned, but no screen asked for it"));
    EXPECT_EQ(flag(keys::BuyLevel, 2), 0);
}

}  // namespace
}  // namespace tgtest
