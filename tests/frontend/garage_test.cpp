// The truck garage through the real game and its menu scene: choosing, browsing, buying, the
// advert unlock and its cooldown, Next to the modes, Back, and where advert rewards go.
#include "frontend/garage_fixture.h"
#include "rewards/daily_rewards_interface.h"

namespace tgtest {
namespace {

namespace keys = tg::keys;
using tg::VehicleSelection;

// Plays the garage by tapping its buttons, then checks what the screen shows, what the store keeps
// and which adverts appear. A test launches the game, opens the garage and reads the state back
// through the fixture's helpers, which card() joins into one string so that two ways of reaching a
// truck can be compared whole. Buttons and owned keys count trucks from 1, while activeObjectIdx
// and the stored choice count from 0. Advert button, time bar and cooldown number k belong to
// truck k + 1. Game time moves with run() and frames(), and the cooldown test also moves the fake
// clock.
class Garage : public GarageTest {
protected:
    std::string card();
};

TEST_F(Garage, AFreshInstallOpensOnTruckOneOwnedWithEveryAdvertReady) {
    start_in_garage();
    EXPECT_TRUE(shown(P("")));
    EXPECT_FALSE(shown(kMainMenu));
    EXPECT_TRUE(engine().find("Garage Camera")->active_self());
    EXPECT_FALSE(engine().find("Main Camera")->active_self());
    // One digit per truck, from 1 to 6: only truck 1 is owned.
    EXPECT_EQ(owned_keys(), "100000");
    EXPECT_EQ(name(), "VUVAV 1997");
    EXPECT_EQ(price(), "Own");
    EXPECT_EQ(models_shown(), "1");
    EXPECT_TRUE(marker_on(1));
    // The chosen truck's own tab cannot be tapped, so a test has to leave a truck before it can
    // tap that tab again.
    EXPECT_FALSE(at(truck_button(1)).get_component<tg::Button>()->interactable);
    for (int k = 2; k <= 6; ++k) {
        EXPECT_FALSE(marker_on(k)) << k;
        EXPECT_TRUE(at(truck_button(k)).get_component<tg::Button>()->interactable) << k;
    }
    // There are five advert slots for six trucks, because truck 1 is owned from the start. A
    // LastTimeClicked of "0" stands for an advert that has not been used yet.
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(shown(advert_button(k))) << k;
        EXPECT_FALSE(shown(time_bar(k))) << k;
        EXPECT_EQ(store().get_int(keys::indexed(keys::FirstTime, k)), 1) << k;
        EXPECT_EQ(store().get_string(keys::indexed(keys::LastTimeClicked, k)), "0") << k;
    }
    EXPECT_FALSE(shown(P("buyBtn")));
    EXPECT_TRUE(tg::DailyReward1::instance->Ready1());
    EXPECT_TRUE(tg::DailyReward5::instance->Ready5());
    // A single blank is what the timer shows when there is no wait; the cooldown test ends on the
    // same text.
    EXPECT_EQ(text(P("Info/RemainingTimebar1/TimerVS")), " ");

    // A locked truck: its shown price from the truck file, its advert button and the buy button.
    tap(truck_button(3));
    EXPECT_EQ(name(), "VUVAV 1999");
    EXPECT_EQ(price(), "$4000 ");
    EXPECT_EQ(models_shown(), "3");
    // Truck 3 uses advert slot 2.
    EXPECT_TRUE(shown(advert_button(2)));
    EXPECT_TRUE(shown(P("buyBtn")));
    EXPECT_TRUE(garage().isLocked);
    EXPECT_TRUE(marker_on(3));
    EXPECT_FALSE(marker_on(1));
}

TEST_F(Garage, BuyingNeedsMoreCoinsThanTheChargedPriceAndTakesExactlyThatPrice) {
    struct Case {
        const char* name;
        int charged;   // 0: the truck file's
        // In the last case the player gets 5000 - 500 = 4500 coins, more than the shown 4000 but
        // less than the charged 5000, so the purchase is refused. In the third, 1234 + 1 = 1235
        // coins buy a truck shown at 4000 and leave 1.
        int coins_over;  // coins given, relative to the charged price
        bool bought;
    } cases[] = {
        {"coins equal to the price", 0, 0, false},
        {"one coin more", 0, 1, true},
        {"charged price below the shown one", 1234, 1, true},
        {"charged price above the shown one, coins between", 5000, -500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch();  // a fresh install each time
        open_garage();
        // Vehicle3Price is what gets charged, while the price on the card comes from the truck
        // file. It can only be changed once the garage has been opened, since there is no garage
        // instance before that.
        if (c.charged) garage().Vehicle3Price = c.charged;
        int charged = garage().Vehicle3Price;
        store().set_int(keys::Coin, charged + c.coins_over);
        tap(truck_button(3));
        EXPECT_EQ(price(), "$4000 ") << "the shown price stays the truck file's";
        // On a locked truck Next tries to buy it; only on an owned one does it store the choice
        // and go on to the modes.
        tap(P("NextBtn"));
        if (c.bought) {
            // Coins were charged + coins_over, so taking exactly the charged price leaves
            // coins_over.
            EXPECT_EQ(store().get_int(keys::Coin), c.coins_over);
            EXPECT_EQ(store().get_int(keys::Vehicle3), 1);
            EXPECT_EQ(price(), "Purchased");
            EXPECT_FALSE(shown(P("insuficientCash")));
            EXPECT_FALSE(shown(P("unlockDialog")));
            EXPECT_FALSE(shown(P("buyBtn")));
            EXPECT_FALSE(shown(advert_button(2)));
            EXPECT_FALSE(garage().isLocked);
            EXPECT_EQ(text(P("TitleBand/Coins/TotalEarningTxt")), " $ " + std::to_string(c.coins_over));
            EXPECT_FALSE(engine().find("Canvas/LoadingPanel")->active_self()) << "the purchase stays in the garage";
        } else {
            EXPECT_EQ(store().get_int(keys::Coin), charged + c.coins_over);
            EXPECT_EQ(store().get_int(keys::Vehicle3), 0);
            EXPECT_TRUE(shown(P("insuficientCash")));
            // The key must be absent, not just 0, because a stored 0 would mean that truck 1 was
            // chosen.
            EXPECT_EQ(store().find(keys::Vehicle), nullptr) << "nothing is chosen while the truck is locked";
            // The notice lasts about two seconds: still there at 1.9, gone at 1.9 + 0.15 = 2.05.
            run(1.9);
            EXPECT_TRUE(shown(P("insuficientCash")));
            run(0.15);
            EXPECT_FALSE(shown(P("insuficientCash")));
        }
    }
}

TEST_F(Garage, NextStoresTheTruckAndShowsTheModesAfterFourSecondsWithOneInterstitial) {
    start_in_garage();
    store().set_int(keys::Coin, 3000);
    tap(truck_button(2));
    tap(P("NextBtn"));  // buys it
    ASSERT_EQ(store().get_int(keys::Vehicle2), 1);
    run(3.0);           // the interstitial slot has loaded
    // Taken before the tap, so the advert at 2 s and the change of panel at 4 s are both measured
    // from the moment Next is pressed.
    double t0 = engine().time().time;
    tap(P("NextBtn"));
    // The stored choice is the index from 0, so truck 2 is kept as 1.
    EXPECT_EQ(store().get_int(keys::Vehicle), 1);
    EXPECT_TRUE(shown("Canvas/LoadingPanel"));
    int interstitials = 0;
    bool seen = false;
    // Steps one frame at a time to catch the moment the advert appears, and stops just short of
    // four seconds so that the checks after the loop still see the garage.
    while (engine().time().time - t0 < 3.9) {
        game->frames(1);
        if (interstitial_on_screen() && !seen) {
            ++interstitials;
            seen = true;
            EXPECT_NEAR(engine().time().time - t0, 2.0, 0.05);
            ads().close_shown();
        }
    }
    EXPECT_TRUE(shown(P(""))) << "still behind the loading panel";
    EXPECT_FALSE(shown("Canvas/ModeSelectionPanel"));
    // 3.9 + 0.2 = 4.1 s, just past the change to the modes.
    run(0.2);
    EXPECT_EQ(interstitials, 1);
    EXPECT_FALSE(interstitial_on_screen());
    EXPECT_FALSE(shown(P("")));
    EXPECT_TRUE(shown("Canvas/ModeSelectionPanel"));
    EXPECT_TRUE(shown("ModeSelectionScript"));
    EXPECT_FALSE(shown("Canvas/LoadingPanel"));
    EXPECT_EQ(engine().active_scene_name(), "MainMenu") << "no scene is loaded";
}

// Everything the garage shows of the selected truck, on one line.
std::string Garage::card() {
    // The advert and bar lists hold slot numbers, and the other lists hold truck numbers: a locked
    // truck 4 gives "models 4" but "adverts 3". An empty list leaves only the blank after its
    // word, and a price such as "$6000 " brings a blank of its own, so expected strings can have
    // two blanks in a row.
    std::string s = name() + " | " + price() + " | models " + models_shown() + " | adverts ";
    for (int k = 1; k <= 5; ++k)
        if (shown(advert_button(k))) s += std::to_string(k);
    s += " | bars ";
    for (int k = 1; k <= 5; ++k)
        if (shown(time_bar(k))) s += std::to_string(k);
    s += " | marked ";
    for (int k = 1; k <= 6; ++k)
        if (marker_on(k)) s += std::to_string(k);
    s += " | untappable ";
    for (int k = 1; k <= 6; ++k)
        if (!at(truck_button(k)).get_component<tg::Button>()->interactable) s += std::to_string(k);
    s += shown(P("buyBtn")) ? " | buy" : " | no buy";
    return s;
}

// A fresh garage's arrow: the card, the tab mark and the model all turn to truck 2.
TEST_F(Garage, TheFirstArrowShowsTruckTwoWhole) {
    start_in_garage();
    tap(P("RightBtn"));
    EXPECT_EQ(garage().activeObjectIdx, 1);
    EXPECT_EQ(name(), "VUVAV 1998");
    EXPECT_EQ(price(), "$2500 ");
    EXPECT_EQ(models_shown(), "2");
    EXPECT_TRUE(marker_on(2));
    EXPECT_FALSE(marker_on(1));
    EXPECT_TRUE(at(truck_button(1)).get_component<tg::Button>()->interactable) << "truck 1's tab can be tapped again";
    EXPECT_TRUE(shown(advert_button(1)));
    EXPECT_TRUE(shown(P("buyBtn")));
    // The lock is read a frame later, unlike the texts and models above, which are checked
    // straight after the tap.
    game->frames(1);
    EXPECT_TRUE(garage().isLocked);
}

// Each truck reached by an arrow shows what its tab shows, from either side and round both ends;
// browsing stores nothing.
TEST_F(Garage, AnArrowShowsTheTruckItReachesAsItsTabDoes) {
    struct Case {
        int from;    // the truck whose tab was tapped last
        bool right;  // the arrow
        int to;
    } cases[] = {
        {1, true, 2}, {2, true, 3}, {3, true, 4}, {4, true, 5}, {5, true, 6}, {6, true, 1},
        {2, false, 1}, {3, false, 2}, {4, false, 3}, {5, false, 4}, {6, false, 5}, {1, false, 6},
    };
    start_in_garage();
    store().set_int(keys::Vehicle3, 1);  // one bought truck among the locked ones: its time bar
    // An amount that any purchase made while browsing would change.
    store().set_int(keys::Coin, 1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.right ? " right to " : " left to ") + std::to_string(c.to));
        // Skips the tap when the truck is already chosen, as its tab is then not interactable.
        // After {1, true, 2} the index is 1, so {2, true, 3} starts without a tap.
        if (garage().activeObjectIdx != c.from - 1) tap(truck_button(c.from));
        tap(truck_button(c.to));
        game->frames(1);
        // The tab's result is the reference. The test then goes back to the starting truck by its
        // tab and reaches the same target with the arrow.
        std::string by_tab = card();
        bool locked_by_tab = garage().isLocked;
        tap(truck_button(c.from));
        // Read after the tab taps, so that the comparison below covers the arrow alone, which must
        // make exactly one click.
        std::string keys_before = owned_keys();
        int clicks_before = clicks();
        tap(P(c.right ? "RightBtn" : "LeftBtn"));
        game->frames(1);
        EXPECT_EQ(garage().activeObjectIdx, c.to - 1);
        EXPECT_EQ(card(), by_tab);
        EXPECT_EQ(garage().isLocked, locked_by_tab);
        EXPECT_EQ(clicks(), clicks_before + 1);
        EXPECT_EQ(owned_keys(), keys_before);
        EXPECT_EQ(store().get_int(keys::Coin), 1234);
        EXPECT_EQ(store().find(keys::Vehicle), nullptr) << "only Next stores the choice";
    }
    // A few of the cards as a player reads them.
    tap(truck_button(1));
    tap(P("RightBtn"));
    tap(P("RightBtn"));
    EXPECT_EQ(card(), "VUVAV 1999 | Purchased | models 3 | adverts  | bars 2 | marked 3 | untappable 3 | no buy");
    tap(P("RightBtn"));
    EXPECT_EQ(card(), "VUVAV 2000 | $6000  | models 4 | adverts 3 | bars  | marked 4 | untappable 4 | buy");
    tap(P("LeftBtn"));
    tap(P("LeftBtn"));
    tap(P("LeftBtn"));
    EXPECT_EQ(card(), "VUVAV 1997 | Own | models 1 | adverts  | bars  | marked 1 | untappable 1 | no buy");
    // Index 5 is truck 6, which the right arrow left in the {6, true, 1} case.
    EXPECT_TRUE(logged("5")) << "the right arrow logs the index it leaves";
}

TEST_F(Garage, TheStatBarsMoveTowardsTheChosenTrucksStats) {
    start_in_garage();
    // Gives the smoothed bars time to settle on truck 1's stats. Stats run to 100 and fill amounts
    // to 1, hence the division.
    run(3.0);
    const auto& g = garage();
    EXPECT_NEAR(g.Speedfill->fill_amount, g.speed[0] / 100.0f, 0.01f);
    EXPECT_NEAR(g.Brakefill->fill_amount, g.brake[0] / 100.0f, 0.01f);
    tap(truck_button(5));
    float speed_before = g.Speedfill->fill_amount;
    run(0.1);
    // The two checks below need truck 5's speed to be above truck 1's in the scene data; with a
    // lower one the bar would move down and both would fail.
    float target = g.speed[4] / 100.0f;
    EXPECT_GT(g.Speedfill->fill_amount, speed_before);
    EXPECT_LT(g.Speedfill->fill_amount, target) << "smoothed, not set at once";
    run(3.0);
    EXPECT_NEAR(g.Speedfill->fill_amount, target, 0.01f);
    EXPECT_NEAR(g.handlingfill->fill_amount, g.handling[4] / 100.0f, 0.01f);
    EXPECT_NEAR(g.Gripfill->fill_amount, g.grip[4] / 100.0f, 0.01f);
}

TEST_F(Garage, ComingBackShowsTheKeptTruckWholeWithoutAClick) {
    start_in_garage();
    tap(truck_button(4));
    tap(P("TitleBand/BackBtn"));
    EXPECT_FALSE(shown(P("")));
    EXPECT_TRUE(shown(kMainMenu));
    EXPECT_TRUE(engine().find("Main Camera")->active_self());
    EXPECT_FALSE(engine().find("Garage Camera")->active_self());
    tg::GameObject& cam = *engine().find("Garage Camera");
    tg::GameObject& home = *engine().find("Gerage/StartPos");
    // Going back also puts the garage camera at its start position, within a small rounding
    // margin.
    EXPECT_NEAR(glm::distance(cam.world_position(), home.world_position()), 0.0f, 1e-4f);

    int before = clicks();
    tap("Canvas/MainmenuPanel/PlayBtn");
    EXPECT_EQ(clicks(), before + 1) << "only the Play button's own click";
    // The choice outlives the closed panel: index 3 is truck 4, and everything on the card has to
    // match it again.
    EXPECT_EQ(garage().activeObjectIdx, 3);
    EXPECT_EQ(name(), "VUVAV 2000");
    EXPECT_EQ(price(), "$6000 ");
    EXPECT_EQ(models_shown(), "4");
    EXPECT_TRUE(marker_on(4));
    EXPECT_FALSE(marker_on(1));
    EXPECT_TRUE(shown(advert_button(3)));
    EXPECT_TRUE(shown(P("buyBtn")));
    EXPECT_TRUE(garage().isLocked);
}

TEST_F(Garage, AnAdvertUnlockWaitsForItsCooldownAcrossARelaunchAndAClockSetBack) {
    start_in_garage();
    run(7.0);  // the rewarded adverts of the start have loaded
    tap(truck_button(3));
    tap(advert_button(2));
    // RewardCheck marks a truck advert as asked for. It is set by the tap and has to be cleared
    // once the reward is given or the advert is closed.
    ASSERT_TRUE(garage().RewardCheck);
    ASSERT_TRUE(rewarded_on_screen());
    ASSERT_TRUE(ads().watch_to_end());
    game->frames(1);
    EXPECT_EQ(store().get_int(keys::Vehicle3), 1);
    EXPECT_TRUE(logged("Give Reward 2"));
    EXPECT_FALSE(garage().RewardCheck);
    EXPECT_EQ(price(), "Purchased");
    EXPECT_TRUE(shown(time_bar(2)));
    EXPECT_FALSE(shown(advert_button(2)));
    std::string click_time = store().get_string(keys::indexed(keys::LastTimeClicked, 2));
    EXPECT_NE(click_time, "0");
    std::string left = text(P("Info/RemainingTimebar2/TimerVS"));
    // A second may pass between the click and the reading of the timer, so the full 24 hours and
    // one second less are both accepted.
    EXPECT_TRUE(left == "24:00: 00" || left == "23:59: 59") << left;

    // Its advert is now held back; the others are not.
    EXPECT_FALSE(tg::DailyReward2::instance->Ready2());
    EXPECT_TRUE(tg::DailyReward1::instance->Ready1());
    // The handler is called directly because the advert button is hidden once the truck is owned.
    // During the wait it must neither raise the flag nor show an advert.
    garage().OnVsReward2();
    EXPECT_FALSE(garage().RewardCheck);
    EXPECT_FALSE(rewarded_on_screen());

    // The click time has to come back from the save unchanged, as the wait is counted from it.
    relaunch();
    open_garage();
    EXPECT_EQ(store().get_string(keys::indexed(keys::LastTimeClicked, 2)), click_time);
    EXPECT_FALSE(tg::DailyReward2::instance->Ready2()) << "the wait goes on after a relaunch";
    garage().OnVsReward2();
    EXPECT_FALSE(garage().RewardCheck);

    // Setting the clock back before the grant does not end the wait; it runs one full wait from then.
    tg::DateTime now = clock().now();
    // Ticks are a ten-millionth of a second, so this is 3600 s, one hour back, which puts the
    // clock before the stored click. The timer then shows 24 hours, not about 25.
    clock().set(tg::DateTime{now.ticks - 3600LL * 10'000'000, now.offset_minutes});
    EXPECT_FALSE(tg::DailyReward2::instance->Ready2());
    game->frames(1);
    EXPECT_EQ(text(P("Info/RemainingTimebar2/TimerVS")), "24:00: 00");
    // 86,400 - 1 seconds still leaves a second to wait; another 1.1 s passes the end of the day.
    clock().shift(24 * 3600.0 - 1.0);
    EXPECT_FALSE(tg::DailyReward2::instance->Ready2());
    clock().shift(1.1);
    EXPECT_TRUE(tg::DailyReward2::instance->Ready2());
    game->frames(1);
    EXPECT_EQ(text(P("Info/RemainingTimebar2/TimerVS")), " ");
}

TEST_F(Garage, NoNetworkOrNoAdvertShowsANoticeAndLeavesNoFlag) {
    struct Case {
        const char* name;
        bool offline;
        const char* notice;
    } cases[] = {{"no network", true, "Canvas/internetPanel"}, {"no advert", false, "Canvas/adnotavailpanel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        launch_on_disk();
        // The hook is set on the game just built and is in place when relaunch() starts it again.
        // Both reward formats are without adverts in the offline case too, so the network is the
        // only difference between the cases, and its notice takes precedence.
        game->session.set_launch_hook([this, offline = c.offline](tg::Engine& e) {
            e.device().network_reachable = !offline;
            auto& fill = game->session.ads().config().fill;
            fill[static_cast<int>(tg::AdFormat::Rewarded)] = false;
            fill[static_cast<int>(tg::AdFormat::RewardedInterstitial)] = false;
        });
        relaunch();
        open_garage();
        run(3.0);
        tap(truck_button(2));
        tap(advert_button(1));
        EXPECT_TRUE(shown(c.notice));
        EXPECT_FALSE(garage().RewardCheck) << "no advert is coming for this request";
        EXPECT_EQ(store().get_int(keys::Vehicle2), 0);
        // The notice lasts about two and a half seconds: still there at 2.4, gone at 2.4 + 0.15 =
        // 2.55.
        run(2.4);
        EXPECT_TRUE(shown(c.notice));
        run(0.15);
        EXPECT_FALSE(shown(c.notice));
    }
}

// A truck advert closed early unlocks nothing and starts no cooldown; the truck can be asked for
// again at once, and a reward that nobody asked for afterwards is not paid to it.
TEST_F(Garage, ATruckAdvertClosedEarlyLeavesTheTruckLockedAndItsAdvertReady) {
    start_in_garage();
    run(7.0);
    tap(truck_button(2));
    tap(advert_button(1));
    ASSERT_TRUE(garage().RewardCheck);
    ASSERT_TRUE(rewarded_on_screen());
    // Closed before the end, so no reward is earned; the request still has to be dropped, or a
    // later reward from elsewhere could be paid to truck 2.
    ads().close_shown();
    game->frames(2);
    EXPECT_FALSE(garage().RewardCheck) << "the request is over";
    EXPECT_EQ(owned_keys(), "100000");
    EXPECT_FALSE(logged("Give Reward"));
    EXPECT_TRUE(shown(advert_button(1)));
    EXPECT_EQ(price(), "$2500 ");
    EXPECT_TRUE(tg::DailyReward1::instance->Ready1());

    run(3.0);
    ASSERT_TRUE(tg::AdsManager::instance->CheckIfRewardVideoRewardInterIsLoaded());
    // Shown through the adverts manager, not the garage, so RewardCheck stays clear and the earned
    // reward has no taker.
    tg::AdsManager::instance->ShowRewardVideoRewardInter();
    ASSERT_TRUE(ads().watch_to_end());
    game->frames(2);
    EXPECT_EQ(owned_keys(), "100000") << "nobody asked for that advert";
    EXPECT_TRUE(logged("Reward earned, but no screen asked for it"));

    run(3.0);
    tap(advert_button(1));
    ASSERT_TRUE(rewarded_on_screen());
    ASSERT_TRUE(ads().watch_to_end());
    game->frames(2);
    // Only the advert asked for from the garage and watched to its end adds truck 2 to truck 1,
    // and only now does the cooldown start.
    EXPECT_EQ(owned_keys(), "110000");
    EXPECT_TRUE(logged("Give Reward 1"));
    EXPECT_FALSE(garage().RewardCheck);
    EXPECT_FALSE(tg::DailyReward1::instance->Ready1());
}

TEST_F(Garage, TheCalendarsTruckPrizeGoesThroughTheGarageWhicheverTruckItShows) {
    start_in_garage();
    tap(truck_button(3));
    tap(P("TitleBand/BackBtn"));
    // The prize is truck 6, given while the garage is closed with truck 3 kept as the choice, so
    // the truck unlocked and the truck on the card differ.
    tg::DailyRewardsInterface::instance->VehicleReward();
    EXPECT_EQ(store().get_int(keys::Vehicle6), 1);
    EXPECT_TRUE(logged(" Vehicle Unlock Called"));
    EXPECT_TRUE(logged("Give Reward 5"));
    EXPECT_EQ(price(), "Purchased") << "shown on the kept truck until the next choice";
    EXPECT_EQ(store().get_int(keys::Vehicle3), 0);
    EXPECT_TRUE(tg::DailyReward5::instance->Ready5()) << "the prize starts no cooldown";
    open_garage();
    // Opening the garage again draws the card afresh from what is owned, so truck 3 shows its
    // price once more.
    EXPECT_EQ(price(), "$4000 ");
    tap(truck_button(6));
    EXPECT_EQ(price(), "Purchased");
    EXPECT_FALSE(shown(advert_button(5)));
}

TEST_F(Garage, TheCalendarsTruckPrizeBeforeTheGarageOpensStillUnlocksTheTruck) {
    launch_on_disk();
    // With no garage instance yet, the prize has to reach the store without the garage's own
    // reward step, which is why "Give Reward 5" must not be logged here.
    ASSERT_FALSE(VehicleSelection::instance);
    tg::DailyRewardsInterface::instance->VehicleReward();
    EXPECT_EQ(store().get_int(keys::Vehicle6), 1);
    EXPECT_TRUE(logged(" Vehicle Unlock Called"));
    EXPECT_FALSE(logged("Give Reward 5"));
    open_garage();
    tap(truck_button(6));
    EXPECT_EQ(price(), "Purchased");
}

}  // namespace
}  // namespace tgtest
