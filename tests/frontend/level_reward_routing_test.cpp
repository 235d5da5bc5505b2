// Where a rewarded advert's reward goes when the delivery level screen asked for one: the coins
// and truck screens come first, and the level screen's flag is never cleared.
#include "frontend/levels_fixture.h"
#include "frontend/vehicle_selection.h"
#include "services/ads_manager.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

class LevelRewardRouting : public LevelsTest {
protected:
    // On the delivery level screen of a fresh install, once a rewarded video has loaded.
    void open_with_video() {
        launch_to_menu();
        open_levels();
        wait_for_video();
    }
    void wait_for_video() {
        for (int i = 0; i < 100 && !adverts().CheckIfRewardVideoRewardInterIsLoaded(); ++i) run(0.1);
        ASSERT_TRUE(adverts().CheckIfRewardVideoRewardInterIsLoaded());
    }
    tg::AdsManager& adverts() { return *tg::AdsManager::instance; }
    // Asks for a level advert for `level`, then watches it or closes it early.
    void level_advert(int level, bool watched) {
        tap(delivery_card(level));
        tap(std::string(kLevels) + "/AdBtn");
        finish(watched);
    }
    void coin_advert(bool watched) {
        menu().GiveReward();
        finish(watched);
    }
    void finish(bool watched) {
        ASSERT_NE(game->session.ads().shown(), nullptr);
        if (watched) ASSERT_TRUE(game->session.ads().watch_to_end());
        else ASSERT_TRUE(game->session.ads().close_shown());
        game->frames(2);
        // The next advert has to load before anyone can ask again.
        wait_for_video();
    }
};

TEST_F(LevelRewardRouting, ALevelRewardWithNoOtherFlagUnlocksTheLevelAndTheFlagStaysSet) {
    open_with_video();
    level_advert(2, true);
    EXPECT_EQ(flag(keys::BuyLevel, 2), 1);
    EXPECT_EQ(key(keys::LevelUnlocked), 2);
    EXPECT_TRUE(levels().LSRewarcCheck);
    // The flag stays for the rest of the scene: a reward that nobody else claims goes to the level
    // selected now.
    tap(delivery_card(4));
    adverts().ShowRewardVideoRewardInter();
    finish(true);
    EXPECT_EQ(flag(keys::BuyLevel, 4), 1);
    EXPECT_EQ(key(keys::LevelUnlocked), 4);
}

TEST_F(LevelRewardRouting, TheCoinsComeFirstWhenBothFlagsAreSet) {
    open_with_video();
    level_advert(3, false);
    EXPECT_EQ(flag(keys::BuyLevel, 3), 0) << "closed early: no reward";
    EXPECT_TRUE(levels().LSRewarcCheck);
    coin_advert(true);
    EXPECT_EQ(key(keys::Coin), 300);
    EXPECT_FALSE(menu().coinRewardCheck);
    EXPECT_EQ(flag(keys::BuyLevel, 3), 0) << "the coins claimed the reward";
    EXPECT_TRUE(levels().LSRewarcCheck);
}

TEST_F(LevelRewardRouting, ACoinAdvertClosedEarlyMakesTheNextLevelAdvertPayCoins) {
    open_with_video();
    coin_advert(false);
    EXPECT_EQ(key(keys::Coin), 0);
    EXPECT_TRUE(menu().coinRewardCheck);
    level_advert(1, true);
    EXPECT_EQ(key(keys::Coin), 300);
    EXPECT_FALSE(menu().coinRewardCheck);
    EXPECT_EQ(flag(keys::BuyLevel, 1), 0);
    EXPECT_TRUE(shown(std::string(kLevels) + "/AdBtn")) << "the level stays locked";
}

TEST_F(LevelRewardRouting, ANewMenuSceneStartsWithTheFlagClear) {
    open_with_video();
    level_advert(2, false);
    ASSERT_TRUE(levels().LSRewarcCheck);
    reload_menu();
    EXPECT_EQ(tg::MyLevelSelection::instance.get(), nullptr) << "the new screen has not been opened";
    adverts().ShowRewardVideoRewardInter();
    finish(true);
    EXPECT_TRUE(logged("Reward earned, but no screen asked for it"));
    EXPECT_EQ(flag(keys::BuyLevel, 2), 0);
}

// The garage's flag comes before the level's: a truck advert closed early takes the reward of a
// later level advert, and with truck 1 selected that reward is lost.
TEST_F(LevelRewardRouting, AStaleTruckFlagTakesTheLevelRewardAndLosesItOnTruckOne) {
    launch_to_menu();
    tap("Canvas/MainmenuPanel/PlayBtn");
    wait_for_video();
    tg::VehicleSelection& garage = *tg::VehicleSelection::instance;
    tap("Canvas/VehicleSelectionPanel/Trucks/Truck2Btn");
    garage.OnVsReward1();
    ASSERT_TRUE(garage.RewardCheck);
    finish(false);
    EXPECT_TRUE(garage.RewardCheck) << "closed early, the flag stays";
    tap("Canvas/VehicleSelectionPanel/Trucks/Truck1Btn");
    tap("Canvas/VehicleSelectionPanel/NextBtn");

    run(2.05);
    if (game->session.ads().shown()) game->session.ads().close_shown();
    run(2.0);
    tap(std::string(kModePanel) + "/CargoDelivery");
    wait_for_video();
    level_advert(2, true);
    EXPECT_EQ(flag(keys::BuyLevel, 2), 0) << "the garage's flag claimed the reward";
    EXPECT_EQ(key(keys::Vehicle2), 0) << "and truck 1 is selected, so it is lost";
    EXPECT_TRUE(garage.RewardCheck);
    EXPECT_TRUE(levels().LSRewarcCheck);
}

}  // namespace
}  // namespace tgtest
