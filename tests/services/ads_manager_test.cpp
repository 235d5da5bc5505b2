// The advert gateway through the engine, against the simulated network.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "ads_world.h"
#include "platform/audio.h"
#include "platform/ui.h"

namespace tgtest {
namespace {

using tg::AdFormat;
using tg::AdsManager;

// Cases that get by with one world on the quick default network use this fixture. The plain TEST
// cases below build an AdsWorld themselves, because they change the network's config before it
// starts or need a new world for each row of their table. Either way the order is the same: set up
// device and network, start_gateway(), settle(), drive the gateway, then read its flags, the shown
// advert and the network's record of requests.
class Gateway : public ::testing::Test, public AdsWorld {};

// Keeps the order of the requests, so comparing the result with a list checks order and number as
// well as the units.
std::vector<std::string> units_of(const std::vector<tg::SimulatedAdNetwork::LoadRecord>& records) {
    std::vector<std::string> out;
    for (auto& r : records) out.push_back(r.unit);
    return out;
}

// The first scene's gateway must outlive its scene, and the one in the next scene must give way to
// it. The two carry different rewarded units, "first" and "second", so the record of requests
// tells which of them was at work.
TEST_F(Gateway, LivesAcrossSceneLoadsAndALaterCopyRemovesItself) {
    // The object after the gateway must still be set up although the gateway's root leaves the scene.
    auto& g = start_gateway(R"("minRamSize": 512, "rewardedVideoID": "first")",
                            R"({ "name": "After", "components": [
                                   { "type": "AudioSource", "clip": "click", "playOnAwake": true } ] })");
    EXPECT_EQ(engine->find("After")->get_component<tg::AudioSource>()->play_count(), 1);
    // The scene entry asked for 512, so reading 2048 here shows that the configured limit does not
    // survive start-up.
    EXPECT_EQ(g.minRamSize, 2048);
    EXPECT_EQ(g.deviceRam, static_cast<float>(device.memory_mb));
    settle();
    ASSERT_TRUE(g.CheckIfRewardVideoRewardInterIsLoaded());

    scenes.add("MainMenu", R"({ "name": "MainMenu", "objects": [ { "name": "Gateway", "components": [
                                  { "type": "AdsManager", "rewardedVideoID": "second" } ] } ] })");
    // The load is asynchronous: the frames after it let the scene change and the later copy go
    // before anything is checked.
    engine->load_scene_async("MainMenu");
    frames(2);
    EXPECT_EQ(engine->active_scene_name(), "MainMenu");
    EXPECT_EQ(AdsManager::instance.get(), &g);
    EXPECT_EQ(engine->find_objects_of_type<AdsManager>(true).size(), 1u);
    // Still one call: the copy went without starting the advert service a second time.
    EXPECT_EQ(network.initialize_calls(), 1);
    EXPECT_TRUE(g.CheckIfRewardVideoRewardInterIsLoaded()) << "adverts stay loaded across the load";
    // One "first" and no "second" means that the copy loaded nothing and that the surviving
    // gateway did not load again.
    EXPECT_TRUE(units_of(requests(AdFormat::Rewarded)) == std::vector<std::string>{"first"});
}

// Offsets are measured from the app-open request rather than from the start of the scene, so the
// time the network takes to initialise does not enter into them.
TEST_F(Gateway, InitialisationSchedulesTheLoadsOnGameTimeWithTestUnitsForMissingIds) {
    start_gateway(R"("interstitialIds": ["i0", "", "i2", "i3", "i4"], "rewardedVideoID": "video")");
    settle();
    // The app-open load goes out at once on completion; everything else counts from there.
    auto app_open = requests(AdFormat::AppOpen);
    ASSERT_EQ(app_open.size(), 1u);
    double t0 = app_open[0].game_time;
    EXPECT_EQ(app_open[0].unit, "sim-test/app-open");
    // The field `after` is in game seconds from t0. The interstitials go out half a second apart,
    // from 0.5 to 2.5, then the video at 5 and the rewarded interstitial at 6, which is why
    // settle() runs for 7 seconds.
    struct Expect {
        AdFormat format;
        std::string unit;
        double after;
    } expected[] = {
        {AdFormat::Interstitial, "i0", 0.5},
        {AdFormat::Interstitial, "sim-test/interstitial", 1.0},
        {AdFormat::Interstitial, "i2", 1.5},
        {AdFormat::Interstitial, "i3", 2.0},
        {AdFormat::Interstitial, "i4", 2.5},
        {AdFormat::Rewarded, "video", 5.0},
        {AdFormat::RewardedInterstitial, "sim-test/rewarded-interstitial", 6.0},
    };
    std::vector<tg::SimulatedAdNetwork::LoadRecord> inter = requests(AdFormat::Interstitial);
    ASSERT_EQ(inter.size(), 5u);
    // Five requests share the interstitial format, so this index walks through them in the order
    // they were made. The other formats in the table are looked up by their first request.
    std::size_t next_inter = 0;
    for (auto& e : expected) {
        SCOPED_TRACE(e.unit);
        auto r = e.format == AdFormat::Interstitial ? inter[next_inter++] : requests(e.format).at(0);
        EXPECT_EQ(r.unit, e.unit);
        // A delayed load goes out on a frame, not between two, so it may be off by up to one
        // frame.
        EXPECT_NEAR(r.game_time - t0, e.after, dt);
    }
}

// The limit itself counts as enough memory: 2047 MB with the flag set turns adverts off, 2048 MB
// does not. Without the flag even 1500 MB keeps them. Each row takes one gateway through banner,
// interstitial, app-open and rewarded adverts in turn.
TEST(GatewayLowMemory, SwitchesEverythingButTheHidesOffBelow2048MbOnlyWhenConfigured) {
    struct Case {
        int memory_mb;
        bool flag;
        bool adverts;
    } cases[] = {{1500, true, false}, {2047, true, false}, {1500, false, true}, {2048, true, true}, {6000, true, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(fmt::format("{} MB, flag {}", c.memory_mb, c.flag));
        AdsWorld w;
        // Has to come before start_gateway(), because the gateway has already taken the device's
        // memory into deviceRam when that returns.
        w.device.memory_mb = c.memory_mb;
        auto& g = w.start_gateway(
            fmt::format(R"("StopShowingAdsOnLowEndDevices": {}, "interstitialIds": ["i0"])", c.flag));
        w.settle();
        // With adverts off the network is not even initialised, so no load can have been asked for
        // either.
        EXPECT_EQ(w.network.initialize_calls(), c.adverts ? 1 : 0);
        EXPECT_EQ(w.network.load_requests().empty(), !c.adverts);

        g.showBannerTop();
        w.run(0.5);
        EXPECT_EQ(w.banner_on_screen(AdsManager::Top), c.adverts);

        EXPECT_EQ(g.CheckIfRewardVideoRewardInterIsLoaded(), c.adverts);
        g.showInterstitial();
        EXPECT_EQ(w.shown() != nullptr, c.adverts);
        // The interstitial has to be gone before the background switch below, since a full-screen
        // advert still up would keep the app-open advert away and fail the rows that expect one.
        w.network.close_shown();
        w.frames(2);

        w.engine->application_pause(true);
        w.frames(1);
        w.engine->application_pause(false);
        // Half a second is well past the 0.15 s that the gateway waits after a return before it
        // shows the app-open advert.
        w.run(0.5);
        EXPECT_EQ(w.shown() != nullptr && w.shown()->format() == AdFormat::AppOpen, c.adverts);
        w.network.close_shown();
        w.frames(2);

        g.ShowRewardVideoRewardInter();
        EXPECT_EQ(w.shown() != nullptr, c.adverts);
        w.network.close_shown();

        // Set by hand because in the low-memory row showBannerTop() did nothing, and there would
        // be no flag for the hide to clear.
        g.bannerShowing[AdsManager::Top] = true;
        g.hideAllBanners();
        EXPECT_FALSE(g.bannerShowing[AdsManager::Top]) << "hides run whatever the memory";
    }
}

// The video format gets no fill, so the video slot stays empty after start-up and the show request
// has to fall back on the rewarded interstitial.
TEST(GatewayRewarded, OnlyARewardedInterstitialReadyIsShownWithTheSameHandlerAndAVideoLoadStarts) {
    auto config = quick_network();
    config.fill[static_cast<int>(AdFormat::Rewarded)] = false;
    AdsWorld w(config);
    auto& g = w.start_gateway();
    w.settle();
    ASSERT_FALSE(g.videoAD);
    ASSERT_TRUE(g.CheckIfRewardVideoRewardInterIsLoaded());

    // Requests are counted from this moment on, which leaves out the loads made at start-up.
    double t = w.now();
    g.ShowRewardVideoRewardInter();
    ASSERT_NE(w.shown(), nullptr);
    EXPECT_EQ(w.shown()->format(), AdFormat::RewardedInterstitial);
    EXPECT_EQ(w.requests(AdFormat::Rewarded, t).size(), 1u) << "a video load starts at once";
    // The advert is on screen as soon as the show call returns, but the gateway's flag is read a
    // frame later, once the news of the opening has had time to reach it.
    w.frames(1);
    EXPECT_TRUE(g.isAdAlreadyShowing);

    w.network.watch_to_end();
    w.frames(1);
    EXPECT_EQ(w.rewards.rewards, 1);
    EXPECT_FALSE(g.isAdAlreadyShowing);
    // Only the kind that was used up is replaced here. The video load was already counted above,
    // at the moment of the show.
    EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial, t).size(), 1u) << "the closed kind loads again";
}

// With neither kind held, a show request cannot show anything and turns into two loads: the video
// in the same call, the rewarded interstitial one second of game time after it.
TEST(GatewayRewarded, NothingReadyLoadsAVideoNowAndARewardedInterstitialOneGameSecondLater) {
    auto config = quick_network();
    config.fill[static_cast<int>(AdFormat::Rewarded)] = false;
    config.fill[static_cast<int>(AdFormat::RewardedInterstitial)] = false;
    AdsWorld w(config);
    auto& g = w.start_gateway();
    w.settle();
    // Not asked through the readiness question: its "no" starts loads of its own.
    ASSERT_FALSE(g.videoAD);
    ASSERT_FALSE(g.rewardedInterstitialAD);

    double t = w.now();
    g.ShowRewardVideoRewardInter();
    EXPECT_EQ(w.shown(), nullptr);
    EXPECT_EQ(w.requests(AdFormat::Rewarded, t).size(), 1u);
    // Stops one frame short of the full second, where the delayed load must not have gone out yet.
    // The single frame after it must bring exactly one.
    w.run(1.0 - w.dt);
    EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial, t).size(), 0u);
    w.run(w.dt);
    auto later = w.requests(AdFormat::RewardedInterstitial, t);
    ASSERT_EQ(later.size(), 1u);
    // Much tighter than a frame: the delay counts from the game time of the call itself.
    EXPECT_NEAR(later[0].game_time - t, 1.0, 1e-6);

    // While the game is paused (time scale 0) the second load waits.
    std::size_t before = w.requests(AdFormat::RewardedInterstitial).size();
    // Counted in total and not from now(), because the request just checked carries about the
    // current game time and could pass such a filter again.
    w.engine->set_time_scale(0.0f);
    g.ShowRewardVideoRewardInter();
    // Three hundred frames go by while game time stands still. A delay measured in frames or in
    // real time would run out here and add a request.
    w.frames(300);
    EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial).size(), before);
    w.engine->set_time_scale(1.0f);
    w.run(1.0);
    // The wait was held up, not dropped: once game time runs again the load comes after its
    // second, and just once.
    EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial).size(), before + 1);
}

// A "no" is the only answer that starts loads. In the second row the video is missing as well, but
// the rewarded interstitial makes the answer "yes", so the missing video is not asked for.
TEST(GatewayRewarded, ANoFromTheReadinessQuestionLoadsTheMissingKindsAgainOnce) {
    // The reward screens only ask; on a "no" they show their notice and never ask to show.
    struct Case {
        const char* name;
        bool video_fills, inter_fills;
        // How many loads two questions in a row may start altogether, not how many each may start.
        int video_loads, inter_loads;  // started by the question
    } cases[] = {
        {"both failed", false, false, 1, 1},
        {"only the rewarded interstitial held", false, true, 0, 0},
        {"video held", true, false, 0, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = quick_network();
        config.fill[static_cast<int>(AdFormat::Rewarded)] = c.video_fills;
        config.fill[static_cast<int>(AdFormat::RewardedInterstitial)] = c.inter_fills;
        AdsWorld w(config);
        auto& g = w.start_gateway();
        w.settle();
        // Switched on only after settle(): the start-up loads have failed by now and left their
        // slots empty, while the loads that the question starts will be filled.
        w.network.config().fill[static_cast<int>(AdFormat::Rewarded)] = true;
        w.network.config().fill[static_cast<int>(AdFormat::RewardedInterstitial)] = true;

        double t = w.now();
        bool ready = c.video_fills || c.inter_fills;
        EXPECT_EQ(g.CheckIfRewardVideoRewardInterIsLoaded(), ready);
        // While the first question's loads are still under way the answer stays "no", but it must
        // not start them again. In the first row the counts below would otherwise be 2 and 2
        // instead of 1 and 1.
        EXPECT_EQ(g.CheckIfRewardVideoRewardInterIsLoaded(), ready) << "asked again while loading";
        EXPECT_EQ(w.requests(AdFormat::Rewarded, t).size(), static_cast<std::size_t>(c.video_loads));
        EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial, t).size(), static_cast<std::size_t>(c.inter_loads));
        // Long enough for the quick network to answer, so the loads started by the question must
        // now have turned the "no" into a "yes".
        w.run(0.2);
        EXPECT_TRUE(g.CheckIfRewardVideoRewardInterIsLoaded());
        g.ShowRewardVideoRewardInter();
        ASSERT_NE(w.shown(), nullptr);
        w.network.watch_to_end();
        w.frames(1);
        EXPECT_EQ(w.rewards.rewards, 1);
    }
}

// The counterpart of the case above. One second in, neither rewarded kind has been tried yet, as
// their loads are due at 5 and 6 seconds. The answer is "no", but it must not bring those loads
// forward or double them: after settle() there is one request for each kind.
TEST(GatewayRewarded, TheQuestionBeforeTheStartUpLoadsLeavesThemToTheirSchedule) {
    AdsWorld w;
    auto& g = w.start_gateway();
    w.run(1.0);
    EXPECT_FALSE(g.CheckIfRewardVideoRewardInterIsLoaded());
    EXPECT_TRUE(w.requests(AdFormat::Rewarded).empty());
    EXPECT_TRUE(w.requests(AdFormat::RewardedInterstitial).empty());
    w.settle();
    EXPECT_EQ(w.requests(AdFormat::Rewarded).size(), 1u);
    EXPECT_EQ(w.requests(AdFormat::RewardedInterstitial).size(), 1u);
}

// A rewarded advert belongs to the screen that asked for it: its reward goes to that asker, and
// however the request goes, the asker hears once that it is over.
TEST(GatewayRewarded, EveryRequestEndsOnceForItsAskerAndOnlyAWatchedOnePays) {
    // The ways a request can go. Two of them never put a rewarded advert on screen, and the asker
    // still has to hear that the request is over.
    enum class How { Watched, ClosedEarly, AnotherOnScreen, NoneReady, RewardedInterstitialWatched };
    struct Case {
        const char* name;
        How how;
        bool paid;
    } cases[] = {
        {"watched to the end", How::Watched, true},
        {"closed early", How::ClosedEarly, false},
        {"fails to show behind an interstitial", How::AnotherOnScreen, false},
        {"nothing ready to show", How::NoneReady, false},
        {"a rewarded interstitial in the video's place", How::RewardedInterstitialWatched, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = quick_network();
        // Without a video to fill, the fallback to the rewarded interstitial is used. Taking the
        // fill from that one too leaves nothing ready.
        if (c.how == How::NoneReady || c.how == How::RewardedInterstitialWatched)
            config.fill[static_cast<int>(AdFormat::Rewarded)] = false;
        if (c.how == How::NoneReady) config.fill[static_cast<int>(AdFormat::RewardedInterstitial)] = false;
        AdsWorld w(config);
        auto& g = w.start_gateway(R"("interstitialIds": ["sim/inter"])");
        w.settle();
        // The interstitial stays up for the rest of the row, so the rewarded advert is ready but
        // cannot be shown.
        if (c.how == How::AnotherOnScreen) {
            g.showInterstitial();
            ASSERT_NE(w.shown(), nullptr);
        }
        // The spy answers 2 while the advert is asked for and 0 afterwards. If the gateway asked
        // again when the reward or the end arrives, 0 would turn up in the lists below instead of
        // 2.
        w.rewards.next_asker = 2;
        g.ShowRewardVideoRewardInter();
        w.rewards.next_asker = 0;  // whoever asks next has no say in this advert
        w.frames(1);
        bool watched = c.how == How::Watched || c.how == How::RewardedInterstitialWatched;
        // The other two rows have no rewarded advert on screen to finish, so nothing is watched or
        // closed for them.
        if (watched || c.how == How::ClosedEarly) {
            ASSERT_NE(w.shown(), nullptr);
            EXPECT_TRUE(watched ? w.network.watch_to_end() : w.network.close_shown());
        }
        // A second frame would bring out an end that is reported twice, once for the reward and
        // once for the closing.
        w.frames(2);
        EXPECT_EQ(w.rewards.paid, c.paid ? std::vector<int>{2} : std::vector<int>{});
        // The whole list is compared: exactly one end and for the right asker, whether the request
        // was paid, closed early or never shown.
        EXPECT_EQ(w.rewards.ended_askers, std::vector<int>{2});
    }
}

// One counter, bannerInc, serves all slots, so the unit depends on the order of the calls and not
// on the slot. With three ids the four new views take b0, b1, b2 and b0 again, and the counter
// goes from 0 to 1, 2, 0 and 1.
TEST(GatewayBanners, NewViewsTakeTheConfiguredUnitsInOneRotationSharedByAllSlots) {
    struct Case {
        const char* fields;
        std::vector<std::string> units;
        // The counter after four new views. It stays at 0 in the rows that use test units
        // throughout. In the last row the first view gets the test unit and sets the counter to 0;
        // b0, b1 and b0 then follow and leave it at 1.
        int inc_after;
    } cases[] = {
        {R"("bannerIds": ["b0", "b1", "b2"])", {"b0", "b1", "b2", "b0"}, 1},
        {R"("bannerIds": ["b0", "", "b2"])", {"b0", "sim-test/banner", "b2", "b0"}, 1},
        {R"("bannerIds": [])", {"sim-test/banner", "sim-test/banner", "sim-test/banner", "sim-test/banner"}, 0},
        {R"("bannerIds": ["b0", "b1"], "ShowTestAds": true)",
         {"sim-test/banner", "sim-test/banner", "sim-test/banner", "sim-test/banner"}, 0},
        // A scene value out of range starts the rotation again instead of reading past the array.
        {R"("bannerIds": ["b0", "b1"], "bannerInc": 7)", {"sim-test/banner", "b0", "b1", "b0"}, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fields);
        AdsWorld w;
        auto& g = w.start_gateway(c.fields);
        w.settle();
        // No view has loaded yet between these calls, so each one makes a new view.
        g.showBannerTop();
        g.showBannerTopLeft();
        g.showRectangleBannerBottomLeft();
        g.showBannerTop();
        EXPECT_EQ(units_of(w.requests(AdFormat::Banner)), c.units);
        EXPECT_EQ(g.bannerInc, c.inc_after);
    }
}

// Goes through all three slots twice: the first round loads and shows, the second shows again
// after hideAllBanners() without any new load.
TEST_F(Gateway, BannersShowAtTheirSlotsAndAShowAfterAHideReusesTheLoadedView) {
    auto& g = start_gateway();
    settle();
    // The corners follow from a screen of 1920 by 1080. The top banner is 320 wide and centred, so
    // it starts at (1920 - 320) / 2 = 800. The rectangle is 300 by 250 and ends at the bottom
    // edge, so it starts at 1080 - 250 = 830.
    struct Case {
        void (AdsManager::*show)();
        int slot;
        tg::Rect rect;
    } cases[] = {
        {&AdsManager::showBannerTop, AdsManager::Top, {{800, 0}, {1120, 50}}},
        {&AdsManager::showBannerTopLeft, AdsManager::TopLeft, {{0, 0}, {320, 50}}},
        {&AdsManager::showRectangleBannerBottomLeft, AdsManager::RectangleBottomLeft, {{0, 830}, {300, 1080}}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(AdsManager::slot_name(c.slot));
        (g.*c.show)();
        run(0.2);
        EXPECT_TRUE(g.bannerLoaded[c.slot]);
        EXPECT_TRUE(g.bannerShowing[c.slot]);
        EXPECT_TRUE(banner_on_screen(c.slot));
        // One pixel in from two opposite corners: if the view were smaller than the slot or moved,
        // at least one of the points would miss it.
        for (glm::vec2 p : {c.rect.min + 1.0f, c.rect.max - 1.0f}) {
            tg::HitResult hit = tg::hit_test(*engine, p);
            ASSERT_NE(hit.widget, nullptr);
            // rfind() with position 0 can match only at the start, so this asks whether the path
            // begins with the overlay's banner.
            EXPECT_EQ(hit.widget->path().rfind("AdNetworkOverlay/Banner", 0), 0u) << hit.widget->path();
        }
    }
    g.hideAllBanners();
    std::size_t loads = requests(AdFormat::Banner).size();
    for (auto& c : cases) {
        EXPECT_FALSE(g.bannerShowing[c.slot]);
        // A hide clears only the showing flag. The loaded flag has to stay, since it is what lets
        // the next show use the view again.
        EXPECT_TRUE(g.bannerLoaded[c.slot]);
        EXPECT_FALSE(banner_on_screen(c.slot));
        (g.*c.show)();
        // Checked without running a frame: a loaded view comes back within the call, whereas a new
        // one would have to wait for the network.
        EXPECT_TRUE(banner_on_screen(c.slot));
    }
    EXPECT_EQ(requests(AdFormat::Banner).size(), loads);
}

// Both flags have to fall. If the loaded flag stayed set, the next show would take the slot for
// loaded and ask for nothing.
TEST(GatewayBanners, AFailedLoadClearsBothFlagsAndTheNextShowLoadsAgain) {
    auto config = quick_network();
    config.fill[static_cast<int>(AdFormat::Banner)] = false;
    AdsWorld w(config);
    auto& g = w.start_gateway();
    w.settle();
    g.showBannerTop();
    w.run(0.2);
    EXPECT_FALSE(g.bannerLoaded[AdsManager::Top]);
    EXPECT_FALSE(g.bannerShowing[AdsManager::Top]);
    w.network.config().fill[static_cast<int>(AdFormat::Banner)] = true;
    g.showBannerTop();
    w.run(0.2);
    // The failed request and the new one: the failure did not start a load by itself, the second
    // show did.
    EXPECT_EQ(w.requests(AdFormat::Banner).size(), 2u);
    EXPECT_TRUE(w.banner_on_screen(AdsManager::Top));
}

// Show and hide come with no frame between them, so the network's answer finds a banner that is no
// longer wanted. The view is kept as loaded but must not appear, neither when the answer arrives
// nor after an app-open advert.
TEST(GatewayBanners, ABannerHiddenWhileLoadingStaysHiddenThroughAnAppOpenAdvert) {
    struct Case {
        const char* name;
        void (AdsManager::*show)();
        void (AdsManager::*hide)();
        int slot;
    } cases[] = {
        {"top", &AdsManager::showBannerTop, &AdsManager::hideTopBanner, AdsManager::Top},
        {"top left, all hidden", &AdsManager::showBannerTopLeft, &AdsManager::hideAllBanners, AdsManager::TopLeft},
        {"rectangle", &AdsManager::showRectangleBannerBottomLeft, &AdsManager::hideBottomLeftBanner,
         AdsManager::RectangleBottomLeft},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        auto& g = w.start_gateway();
        w.settle();
        (g.*c.show)();
        (g.*c.hide)();
        w.run(0.2);
        EXPECT_TRUE(g.bannerLoaded[c.slot]);
        EXPECT_FALSE(g.bannerShowing[c.slot]);
        EXPECT_FALSE(w.banner_on_screen(c.slot));

        // The app-open advert takes the banners away and restores them when it closes, which is a
        // second chance for a hidden banner to come back by mistake.
        w.engine->application_pause(true);
        w.frames(1);
        w.engine->application_pause(false);
        w.run(0.2);
        ASSERT_NE(w.shown(), nullptr);
        ASSERT_EQ(w.shown()->format(), AdFormat::AppOpen);
        w.network.close_shown();
        w.frames(1);
        EXPECT_FALSE(w.banner_on_screen(c.slot)) << "the app-open advert's closing brings back only shown banners";

        // The load made before the hide was not wasted: the next show takes that view at once and
        // the number of requests does not move.
        std::size_t loads = w.requests(AdFormat::Banner).size();
        (g.*c.show)();
        EXPECT_TRUE(w.banner_on_screen(c.slot));
        EXPECT_TRUE(g.bannerShowing[c.slot]);
        EXPECT_EQ(w.requests(AdFormat::Banner).size(), loads);
    }
}

// Slots without an id stay empty from start-up, through the reload that follows a show, to the
// end. The shown advert must also survive being replaced in its slot.
TEST_F(Gateway, TwoInterstitialIdsFillOnlyTheFirstTwoSlots) {
    auto& g = start_gateway(R"("interstitialIds": ["i0", "i1"])");
    settle();
    EXPECT_EQ(units_of(requests(AdFormat::Interstitial)), (std::vector<std::string>{"i0", "i1"}));
    for (int i = 0; i < AdsManager::kInterstitialSlots; ++i) EXPECT_EQ(g.interstitialAd[i] != nullptr, i < 2) << i;

    double t = now();
    g.showInterstitial();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->unit(), "i0");
    frames(1);
    EXPECT_TRUE(g.isAdAlreadyShowing);
    run(3.0);  // the wholesale reload, while the advert is still up
    EXPECT_EQ(units_of(requests(AdFormat::Interstitial, t)), (std::vector<std::string>{"i0", "i1"}));
    // Slot 0 has been given a new load with the same unit by now, yet the advert the player sees
    // is untouched.
    EXPECT_EQ(shown()->unit(), "i0");

    // Its close still arrives although the reload dropped it from its slot.
    network.close_shown();
    frames(1);
    EXPECT_FALSE(g.isAdAlreadyShowing);
    // Slot 0 is reloading now, so the next request falls through to slot 1.
    g.showInterstitial();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->unit(), "i1");
    for (int i = 2; i < AdsManager::kInterstitialSlots; ++i) EXPECT_EQ(g.interstitialAd[i], nullptr);
}

// Coming back to the game brings up an app-open advert, unless the player was away because of
// another full-screen advert or still has one in front of him. A banner is up in each row, so that
// the row that does show one can check how banners give way.
TEST(GatewayAppOpen, ShowsAfterARealBackgroundSwitchOnlyWhenNoFullScreenAdvertCausedIt) {
    enum How { Background, RewardedClosesOnReturn, InterstitialOnScreen };
    struct Case {
        const char* name;
        bool show_app_open;
        How how;
        bool expected;
    } cases[] = {
        {"background switch", true, Background, true},
        {"background switch, app-open off", false, Background, false},
        {"return as a rewarded advert closes", true, RewardedClosesOnReturn, false},
        {"return with an interstitial on screen", true, InterstitialOnScreen, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        AdsWorld w;
        // A bool is formatted as true or false, which is also how JSON writes it.
        auto& g = w.start_gateway(fmt::format(R"("showAppOpenAd": {}, "interstitialIds": ["i0"])", c.show_app_open));
        w.settle();
        g.showBannerTop();
        w.run(0.2);
        ASSERT_TRUE(w.banner_on_screen(AdsManager::Top));

        if (c.how == RewardedClosesOnReturn) g.ShowRewardVideoRewardInter();
        if (c.how == InterstitialOnScreen) g.showInterstitial();
        w.frames(1);
        w.engine->application_pause(true);
        w.frames(1);
        // The rewarded advert ends between the pause and the return, so no advert is on screen any
        // more when the game resumes. The gateway has to remember that one was there.
        if (c.how == RewardedClosesOnReturn) w.network.watch_to_end();
        w.engine->application_pause(false);
        w.run(0.1);
        EXPECT_TRUE(w.shown() == nullptr || w.shown()->format() != AdFormat::AppOpen) << "not before 0.15 s";
        // Brings the time since the return to about 0.2 s, just past the wait of 0.15 s.
        w.run(0.1);
        bool app_open = w.shown() && w.shown()->format() == AdFormat::AppOpen;
        EXPECT_EQ(app_open, c.expected);
        // In the row with app-open adverts off nothing is expected in the slot. In the other two
        // the loaded advert must still be there and fit to show.
        if (!app_open) {
            // Not even tried: a refused show would have emptied the slot.
            EXPECT_EQ(g.thisAppOpenAd && g.thisAppOpenAd->can_show(), c.show_app_open);
            continue;
        }

        w.frames(1);
        EXPECT_TRUE(g.isShowingAppOpenAd);
        EXPECT_FALSE(w.banner_on_screen(AdsManager::Top)) << "banners step aside for the app-open advert";
        // The flag stays set while the banner is out of sight. It records what was asked for, and
        // that is how the closing knows which banners to bring back.
        EXPECT_TRUE(g.bannerShowing[AdsManager::Top]);
        double t = w.now();
        w.network.close_shown();
        w.frames(1);
        EXPECT_FALSE(g.isShowingAppOpenAd);
        EXPECT_FALSE(g.wentToBackground);
        EXPECT_TRUE(w.banner_on_screen(AdsManager::Top));
        // The advert was used up by showing it, so its closing asks for one replacement.
        EXPECT_EQ(w.requests(AdFormat::AppOpen, t).size(), 1u);
    }
}

// The network is cut off before the gateway starts, so all its loads fail, but only the app-open
// failure may be logged as an error.
TEST_F(Gateway, AnAppOpenLoadFailureGoesToTheErrorLog) {
    device.network_reachable = false;
    start_gateway();
    settle();
    EXPECT_TRUE(error_logged_containing("network unavailable"));
    std::size_t errors = 0;
    for (auto& l : log.lines()) errors += l.level == tg::LogLevel::Error;
    EXPECT_EQ(errors, 1u) << "the other formats' failures are not errors";
}

// The routing is taken away before the gateway starts. The reward then has nowhere to go, but the
// advert's end must still clear the showing flag, or later adverts would be held back.
TEST_F(Gateway, ARewardWithNothingToRouteItIsDropped) {
    engine->provide<tg::RewardRouting>(nullptr);
    auto& g = start_gateway();
    settle();
    g.ShowRewardVideoRewardInter();
    network.watch_to_end();
    frames(1);
    EXPECT_FALSE(error_logged_containing(""));
    EXPECT_FALSE(g.isAdAlreadyShowing);
}

// The lines of the log that start with `prefix`.
std::vector<tg::LogLine> lines_starting(const tg::Log& log, const std::string& prefix) {
    std::vector<tg::LogLine> out;
    // Searching at position 0 alone makes this a test of how the line begins. The log's order is
    // kept.
    for (auto& l : log.lines())
        if (l.text.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

// Every full-screen format loads the same way: a failed load is one line naming the advert (the
// app-open advert's in the error log) and leaves nothing held; the next load with fill holds one.
TEST(GatewayFullScreen, AFailedLoadIsOneLineNamingTheAdvertAndTheNextLoadHoldsOne) {
    using Held = std::function<std::shared_ptr<tg::FullScreenAd>&(AdsManager&)>;
    struct Case {
        AdFormat format;
        std::string line;
        tg::LogLevel level;
        void (AdsManager::*load)();
        // Returns a reference to the gateway's own slot, so each check sees what is held at that
        // moment. The lambdas spell out auto& because they would otherwise return a copy, which
        // cannot bind to this reference.
        Held held;
    } cases[] = {
        {AdFormat::Interstitial, "Interstitial 0 failed to load: no fill for interstitial", tg::LogLevel::Info,
         &AdsManager::loadInterstital0, [](AdsManager& g) -> auto& { return g.interstitialAd[0]; }},
        {AdFormat::Rewarded, "Rewarded video failed to load: no fill for rewarded", tg::LogLevel::Info,
         &AdsManager::LoadVideoAD, [](AdsManager& g) -> auto& { return g.videoAD; }},
        {AdFormat::RewardedInterstitial, "Rewarded interstitial failed to load: no fill for rewarded-interstitial",
         tg::LogLevel::Info, &AdsManager::loadRewardedInterstitial,
         [](AdsManager& g) -> auto& { return g.rewardedInterstitialAD; }},
        {AdFormat::AppOpen, "App open ad failed to load: no fill for app-open", tg::LogLevel::Error,
         &AdsManager::LoadAppOpenAd, [](AdsManager& g) -> auto& { return g.thisAppOpenAd; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto config = quick_network();
        // Only this row's format goes without fill; the others load as usual and add no line with
        // this beginning.
        config.fill[static_cast<int>(c.format)] = false;
        AdsWorld w(config);
        auto& g = w.start_gateway(R"("interstitialIds": ["i0"])");
        w.settle();
        auto failures = lines_starting(w.log, c.line);
        // One line after the whole start-up schedule also means that the gateway did not try the
        // failed format again by itself.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].level, c.level);
        EXPECT_FALSE(c.held(g));
        w.network.config().fill[static_cast<int>(c.format)] = true;
        (g.*c.load)();
        w.run(0.2);
        ASSERT_TRUE(c.held(g));
        EXPECT_TRUE(c.held(g)->can_show());
        // Still the line from start-up: the load that succeeded added no failure.
        EXPECT_EQ(lines_starting(w.log, c.line).size(), 1u);
    }
}

// The network answers after a delay; an answer that finds the gateway destroyed is dropped, never
// handled by the gateway that is gone (which would log its failure).
TEST(GatewayFullScreen, AnswersThatFindTheGatewayDestroyedAreDropped) {
    // The "alive" row is the control. It proves that four answers do arrive and are logged, so
    // that the zero in the other row means dropped answers and not a network that never replied.
    for (bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "destroyed" : "alive");
        AdsWorld w;
        auto& g = w.start_gateway(R"("interstitialIds": ["i0"])");
        w.settle();
        w.device.network_reachable = false;  // every answer from here is a failure, which the gateway logs
        // The log already has lines from start-up, so only those added after this point are
        // counted.
        std::size_t before = w.log.lines().size();
        g.loadInterstital0();
        g.LoadVideoAD();
        g.loadRewardedInterstitial();
        g.LoadAppOpenAd();
        // Comes straight after the four loads, with no frame between, so their answers are still
        // on the way when the gateway goes.
        if (destroyed) w.engine->destroy(g.game_object());
        w.frames(1);
        ASSERT_EQ(static_cast<bool>(AdsManager::instance), !destroyed);
        w.run(1.0);
        std::size_t failures = 0;
        for (std::size_t i = before; i < w.log.lines().size(); ++i)
            failures += w.log.lines()[i].text.find("failed to load") != std::string::npos;
        EXPECT_EQ(failures, destroyed ? 0u : 4u);
    }
}

}  // namespace
}  // namespace tgtest

namespace tgtest {
namespace {

// Runs the real game instead of a text scene: the gateway that came with the first scene must
// still be the one in charge in the main menu.
TEST(GatewayInTheGame, TheSplashsGatewayServesTheWholeRunAndAnAppOpenFollowsABackgroundSwitch) {
    GameFixture game;
    game.run_until(3.5);
    ASSERT_EQ(game.engine().active_scene_name(), "MainMenu");
    ASSERT_TRUE(tg::AdsManager::instance);
    tg::AdsManager& g = *tg::AdsManager::instance;
    EXPECT_TRUE(g.game_object().persistent());
    EXPECT_TRUE(g.StopShowingAdsOnLowEndDevices);
    EXPECT_EQ(game.session.ads().initialize_calls(), 2) << "once on activation, once after the consent step";
    // Gives the delayed rewarded loads of the gateway time to be made and answered.
    game.run_until(8.0);
    EXPECT_TRUE(g.CheckIfRewardVideoRewardInterIsLoaded());

    game.engine().application_pause(true);
    game.frames(30);
    game.engine().application_pause(false);
    game.frames(15);
    const tg::FullScreenAd* shown = game.session.ads().shown();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->format(), tg::AdFormat::AppOpen);
    // The unit comes from the game's own scene data; a gateway without an id would have used a
    // sim-test unit.
    EXPECT_EQ(shown->unit(), "cct-app-open");
}

}  // namespace
}  // namespace tgtest
