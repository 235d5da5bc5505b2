// Where an earned advert reward goes: the first screen, in rank order, whose flag is set.
#include <gtest/gtest.h>

#include "frontend/main_menu_script.h"
#include "scenes/game_components.h"
#include "services/ads_manager.h"
#include "services/reward_routing.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// Stand-ins for the three screens: each counts its rewards; the coin and truck screens clear
// their flag when paid, the level screen never does.
template <int Rank>
class Seller : public tg::Component {
public:
    // The name is chosen by Rank at compile time, so the three instantiations count as different
    // component types.
    static constexpr const char* kTypeName = Rank == 1 ? "CoinSeller" : Rank == 2 ? "TruckSeller" : "LevelSeller";
    const char* type_name() const override { return kTypeName; }
    // Each Rank has its own copy of this static, so the three screens do not share an instance.
    // The handle tests false once the component is destroyed.
    static inline tg::Handle<Seller> instance;
    bool asked = false;
    int paid = 0;
    // Sets the handle that the routing and the tests go through, so nothing may use instance
    // before the component has awoken.
    void awake() override { instance = this; }
    void Give() {
        ++paid;
        // Clearing the flag makes one request pay once; rank 3 keeps it set and would be paid
        // again by the next reward.
        if (Rank != 3) asked = false;
    }
};
using Coins = Seller<1>;
using Truck = Seller<2>;
using Level = Seller<3>;

class RewardRoutingTest : public ::testing::Test, public EngineFixture {
protected:
    tg::RewardScreens screens;
    // Registers the screens before their components exist, which works because an entry holds
    // member pointers and finds the component when a reward arrives. The frame at the end lets the
    // new components settle before a test uses them.
    RewardRoutingTest() {
        // Added out of order: the rank decides.
        screens.add(tg::reward_screen(tg::RewardRank::LevelUnlock, &Level::asked, &Level::Give));
        screens.add(tg::reward_screen(tg::RewardRank::MainMenuCoins, &Coins::asked, &Coins::Give));
        screens.add(tg::reward_screen(tg::RewardRank::GarageTruck, &Truck::asked, &Truck::Give));
        load(R"({"name": "MainMenu", "objects": [{"name": "Screens"}]})");
        tg::GameObject& o = *engine->find("Screens");
        o.add_component<Coins>();
        o.add_component<Truck>();
        o.add_component<Level>();
        frames(1);
    }
    // True when some screen took the reward, false when it was lost.
    bool reward() { return screens.route(tg::AdReward{"Reward", 1.0}); }
};

// The rows cover flags competing across ranks. With coins and truck both set, coins gets the
// payment and clears its flag while the truck flag survives, so the next reward would go to the
// truck.
TEST_F(RewardRoutingTest, TheFirstScreenWhoseFlagIsSetIsPaidAndNoOther) {
    struct Case {
        const char* name;
        bool coins, truck, level;
        int paid_coins, paid_truck, paid_level;
        bool coins_after, truck_after, level_after;
    } cases[] = {
        {"coins and truck asked: coins only, the truck flag stays", true, true, false, 1, 0, 0, false, true, false},
        {"a stale truck flag takes a level reward", false, true, true, 0, 1, 0, false, false, true},
        {"the level alone, and its flag stays set", false, false, true, 0, 0, 1, false, false, true},
        {"a coin flag left by an advert closed early pays first", true, false, true, 1, 0, 0, false, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same three components serve every row, so flags and counters are set again each
        // time; otherwise the level flag, which is never cleared, would carry over.
        Coins::instance->asked = c.coins, Coins::instance->paid = 0;
        Truck::instance->asked = c.truck, Truck::instance->paid = 0;
        Level::instance->asked = c.level, Level::instance->paid = 0;
        EXPECT_TRUE(reward());
        EXPECT_EQ(Coins::instance->paid, c.paid_coins);
        EXPECT_EQ(Truck::instance->paid, c.paid_truck);
        EXPECT_EQ(Level::instance->paid, c.paid_level);
        EXPECT_EQ(Coins::instance->asked, c.coins_after);
        EXPECT_EQ(Truck::instance->asked, c.truck_after);
        EXPECT_EQ(Level::instance->asked, c.level_after);
    }
}

TEST_F(RewardRoutingTest, ARewardNoScreenAskedForIsLost) {
    EXPECT_FALSE(reward());
    EXPECT_EQ(Coins::instance->paid + Truck::instance->paid + Level::instance->paid, 0);
}

// The coin flag was set before its screen was destroyed, so the truck is paid only if the routing
// checks that a screen still exists before it reads the flag.
TEST_F(RewardRoutingTest, AScreenThatIsGoneIsPassedOver) {
    Coins::instance->asked = true;
    Truck::instance->asked = true;
    engine->destroy(*Coins::instance);
    frames(1);
    // Confirms that the destruction has taken effect; without it the test could pass or fail for
    // the wrong reason.
    ASSERT_FALSE(Coins::instance);
    EXPECT_TRUE(reward());
    EXPECT_EQ(Truck::instance->paid, 1);
}

// Checks the game's own registration, and only its first entry.
TEST(GameRewardScreens, TheMainMenuCoinsComeFirst) {
    tg::RewardScreens s;
    tg::register_reward_screens(s);
    ASSERT_FALSE(s.screens().empty());
    EXPECT_EQ(s.screens().front().name, "MainMenuScript");
}

// The real game: the advert gateway hands an earned reward to the routing.
TEST(GameRewardRouting, TheMenuCoinAdvertPaysThreeHundredAndALostRewardIsLogged) {
    GameFixture game;
    // The limit of 2000 frames keeps the test from hanging if the menu never comes up.
    for (int i = 0; i < 2000 && game.engine().active_scene_name() != "MainMenu"; ++i) game.frames(1);
    game.frames(2);
    tg::AdsManager& ads = *tg::AdsManager::instance;
    // No flag is set yet, so this reward is lost: it is logged and the coin count stays 0.
    ads.HandleReward(tg::AdReward{"Reward", 1.0});
    EXPECT_TRUE(game.log().contains("Reward earned, but no screen asked for it"));
    EXPECT_EQ(game.store().get_int(tg::keys::Coin), 0);
    // Puts the menu in the state of having asked for the advert. The advert's amount is 1.0 but
    // the count goes from 0 to 300, so the sum comes from the menu and not from the reward.
    tg::MainMenuScript::instance->coinRewardCheck = true;
    ads.HandleReward(tg::AdReward{"Reward", 1.0});
    EXPECT_EQ(game.store().get_int(tg::keys::Coin), 300);
    EXPECT_FALSE(tg::MainMenuScript::instance->coinRewardCheck);
}

}  // namespace
}  // namespace tgtest
