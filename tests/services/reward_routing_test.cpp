// Where an earned advert reward goes: to the screen that asked for the advert, and no other.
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
// their flag when paid, the level screen leaves it to the routing.
template <int Rank>
class Seller : public tg::Component {
public:
    // Chosen when the template is compiled: 1 gives CoinSeller, 2 TruckSeller, anything else
    // LevelSeller. The routing lists its screens under these names, and the cases below compare
    // against them.
    static constexpr const char* kTypeName = Rank == 1 ? "CoinSeller" : Rank == 2 ? "TruckSeller" : "LevelSeller";
    const char* type_name() const override { return kTypeName; }
    // Each rank is a class of its own and so has its own instance. The handle reads as empty once
    // its component is destroyed, which the case of the vanished asker relies on.
    static inline tg::Handle<Seller> instance;
    bool asked = false;
    int paid = 0;
    void awake() override { instance = this; }
    void Give() {
        ++paid;
        // Level keeps its flag when paid, so in its rows the flag can be cleared only by ended().
        if (Rank != 3) asked = false;
    }
};
using Coins = Seller<1>;
using Truck = Seller<2>;
using Level = Seller<3>;

// The screens are registered before their components exist. That works because the routing is
// given pointers to members and finds the object through the class's instance when it is needed.
class RewardRoutingTest : public ::testing::Test, public EngineFixture {
protected:
    tg::RewardScreens screens;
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
    bool reward(int asker) { return screens.route(asker, tg::AdReward{"Reward", 1.0}); }
    // The sum over all three, so a reward that reached the wrong screen shows up even where the
    // asker's own count is right.
    int paid() { return Coins::instance->paid + Truck::instance->paid + Level::instance->paid; }
};

// Each row follows one advert from request to end: asking() finds the asker by its flag, route()
// pays it if the advert was watched, and ended() closes the request.
TEST_F(RewardRoutingTest, TheAskerIsPaidAndNoOtherAndItsFlagIsClearOnceTheAdvertIsOver) {
    struct Case {
        const char* name;
        const char* asker;
        bool* flag;  // the asker's
        int* paid;
        bool watched;
    } cases[] = {
        {"coins, watched", "CoinSeller", &Coins::instance->asked, &Coins::instance->paid, true},
        {"truck, watched", "TruckSeller", &Truck::instance->asked, &Truck::instance->paid, true},
        {"level, watched: its flag goes with the advert", "LevelSeller", &Level::instance->asked,
         &Level::instance->paid, true},
        {"coins, closed early", "CoinSeller", &Coins::instance->asked, &Coins::instance->paid, false},
        {"level, closed early", "LevelSeller", &Level::instance->asked, &Level::instance->paid, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts carry over between rows and are reset here. The flags are not, since the end
        // of the previous row has to have cleared them.
        Coins::instance->paid = Truck::instance->paid = Level::instance->paid = 0;
        *c.flag = true;
        int asker = screens.asking();
        ASSERT_NE(asker, tg::RewardRouting::kNobody);
        // The number that asking() returns is a position in the sorted list of screens, not a
        // rank.
        EXPECT_EQ(screens.screens()[static_cast<std::size_t>(asker)].name, c.asker);
        if (c.watched) EXPECT_TRUE(reward(asker));
        screens.ended(asker);
        EXPECT_EQ(*c.paid, c.watched ? 1 : 0);
        EXPECT_EQ(paid(), *c.paid) << "no other screen is paid";
        EXPECT_FALSE(Coins::instance->asked || Truck::instance->asked || Level::instance->asked);
    }
}

// Coins rank before the truck, so a routing that looked at the flags again when the reward arrives
// would pay the coins. The asker is settled when the advert is requested.
TEST_F(RewardRoutingTest, AnotherScreensFlagSetLaterTakesNothingFromTheAsker) {
    Truck::instance->asked = true;
    int truck = screens.asking();
    Coins::instance->asked = true;  // set after the truck's request; its own advert is not this one
    EXPECT_TRUE(reward(truck));
    EXPECT_EQ(Truck::instance->paid, 1);
    EXPECT_EQ(Coins::instance->paid, 0);
    screens.ended(truck);
    EXPECT_TRUE(Coins::instance->asked) << "the end of the truck's advert leaves the coins' request alone";
}

TEST_F(RewardRoutingTest, ARewardNoScreenAskedForIsLost) {
    EXPECT_EQ(screens.asking(), tg::RewardRouting::kNobody);
    EXPECT_FALSE(reward(tg::RewardRouting::kNobody));
    screens.ended(tg::RewardRouting::kNobody);
    EXPECT_EQ(paid(), 0);
}

// The number of the asker stays valid after its component is destroyed, but no object stands
// behind it any more. The reward is refused rather than passed on to the truck, whose own request
// stays open.
TEST_F(RewardRoutingTest, AnAskerThatIsGoneIsNotPaidAndNoOtherIsPaidInstead) {
    Coins::instance->asked = true;
    int coins = screens.asking();
    Truck::instance->asked = true;
    engine->destroy(*Coins::instance);
    frames(1);
    ASSERT_FALSE(Coins::instance);
    EXPECT_FALSE(reward(coins));
    screens.ended(coins);
    EXPECT_EQ(Truck::instance->paid, 0);
    EXPECT_TRUE(Truck::instance->asked);
}

// The last case below pays asker 0 and counts on that being the main menu.
TEST(GameRewardScreens, TheMainMenuCoinsComeFirst) {
    tg::RewardScreens s;
    tg::register_reward_screens(s);
    ASSERT_FALSE(s.screens().empty());
    EXPECT_EQ(s.screens().front().name, "MainMenuScript");
}

// The real game: the advert gateway hands an earned reward to the routing.
TEST(GameRewardRouting, TheMenuCoinAdvertPaysThreeHundredAndALostRewardIsLogged) {
    GameFixture game;
    // The limit of 2000 frames keeps a game that never reaches the menu from hanging the test.
    for (int i = 0; i < 2000 && game.engine().active_scene_name() != "MainMenu"; ++i) game.frames(1);
    game.frames(2);
    tg::AdsManager& ads = *tg::AdsManager::instance;
    ads.HandleReward(tg::RewardRouting::kNobody, tg::AdReward{"Reward", 1.0});
    EXPECT_TRUE(game.log().contains("Reward earned, but no screen asked for it"));
    EXPECT_EQ(game.store().get_int(tg::keys::Coin), 0);
    // Stands for the player's request for coins. Starting from the 0 checked above, the one reward
    // must bring the store to exactly 300.
    tg::MainMenuScript::instance->coinRewardCheck = true;
    ads.HandleReward(0, tg::AdReward{"Reward", 1.0});
    EXPECT_EQ(game.store().get_int(tg::keys::Coin), 300);
    EXPECT_FALSE(tg::MainMenuScript::instance->coinRewardCheck);
}

}  // namespace
}  // namespace tgtest
