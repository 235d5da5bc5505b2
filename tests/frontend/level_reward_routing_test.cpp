// Where a rewarded advert's reward goes when the delivery level screen asked for one: the coins
// and truck screens come first, and the level screen's flag is never cleared.
#include "frontend/levels_fixture.h"
#include "services/ads_manager.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;

class LevelRewardRouting : public LevelsTest {
protected:
    void SetUp() override {
        launch_to_menu();
        open_levels();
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
        for (int i = 0; i < 100 && !adverts().CheckIfRewardVideoRewardInterIsLoaded(); ++i) run(0.1);
    }
};

TEST_F(LevelRewardRouting, ALevelRewardWithNoOtherFlagUnlocksTheLevelAndTheFlagStaysSet) {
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
    level_advert(2, false);
    ASSERT_TRUE(levels().LSRewarcCheck);
    reload_menu();
    EXPECT_EQ(tg::MyLevelSelection::instance.get(), nullptr) << "the new screen has not been opened";
    adverts().ShowRewardVideoRewardInter();
    finish(true);
    EXPECT_TRUE(logged("Reward earned, but no screen asked for it"));
    EXPECT_EQ(flag(keys::BuyLevel, 2), 0);
}

}  // namespace
}  // namespace tgtest
