// The simulated advert network on its own: answers, fill, what it draws, rewards and consent.
#include <gtest/gtest.h>

#include <fstream>

#include "kits/ads_network.h"
#include "platform/ui.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace tgtest {
namespace {

using tg::AdFormat;

// Play is anchored from corner to corner, so it fills the canvas behind everything the network
// draws. A tap that reaches it proves the game is uncovered, and one that does not proves
// something lies on top.
constexpr const char* kGame = R"({ "name": "Splash", "objects": [
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Play", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1] },
      "components": [ { "type": "Image" }, { "type": "Button" } ] } ] } ] })";

// Tests ask the network for something, run frames so that the answer or event can arrive, then
// look at the callbacks and at the objects under AdNetworkOverlay. Nothing moves on between calls
// to frames, so each test decides exactly how much time has passed.
class Network : public ::testing::Test, public EngineFixture {
protected:
    // Base classes are built before members, so the engine already exists when net is given a
    // reference to it.
    Network() : net(*engine, quick()) {
        // A 64th of a second is exact in binary, so frame times add up without rounding and the
        // frame counts below can sit right at a limit.
        dt = 1.0 / 64.0;
        load(kGame);
    }
    // A destructor's body runs before the members are destroyed, so the engine and its scene go
    // while net still exists. Left to the default order, net would go first and the engine would
    // outlive it.
    ~Network() override { engine.reset(); }
    static tg::AdNetworkConfig quick() {
        tg::AdNetworkConfig c;
        // At 64 frames a second this is exactly 16 frames.
        c.load_delay = 0.25;
        // The tests count on these lengths: an interstitial's countdown starts at 1 s, and the two
        // rewarded formats last 2 s.
        c.advert_seconds = {0.0, 1.0, 2.0, 2.0, 1.0};
        return c;
    }

    // What a load callback delivered. The separate answered flag tells a load that is still
    // waiting from one that failed, since ad is null in both.
    struct Loaded {
        std::shared_ptr<tg::FullScreenAd> ad;
        std::optional<tg::AdError> error;
        bool answered = false;
    };
    // The callback holds its own share of the result, so an answer that comes after the caller has
    // dropped the result still has somewhere to be written.
    std::shared_ptr<Loaded> request(AdFormat f, const std::string& unit = "unit") {
        auto out = std::make_shared<Loaded>();
        net.load(f, unit, {}, [out](std::shared_ptr<tg::FullScreenAd> ad, std::optional<tg::AdError> err) {
            out->ad = std::move(ad);
            out->error = std::move(err);
            out->answered = true;
        });
        return out;
    }
    // Twenty frames are 0.3125 s, past the 0.25 s delay. A function that returns a value cannot
    // use ASSERT, so a failed load is reported here and null is returned; callers that could not
    // go on check it again.
    std::shared_ptr<tg::FullScreenAd> loaded(AdFormat f) {
        auto r = request(f);
        frames(20);
        EXPECT_TRUE(r->ad) << (r->error ? r->error->message : "no answer");
        return r->ad;
    }
    bool tap_play() { return tg::tap_button(*engine, *engine->find("Canvas/Play")->get_component<tg::Button>()); }

    // A member, so it is built after the engine in the EngineFixture base.
    tg::SimulatedAdNetwork net;
};

TEST_F(Network, LoadsAnswerAfterTheDelayInRealTimeNeverInsideTheCall) {
    engine->set_time_scale(0.0f);  // a paused drive does not hold adverts back
    auto r = request(AdFormat::Interstitial);
    EXPECT_FALSE(r->answered);
    frames(15);  // 0.234 s
    EXPECT_FALSE(r->answered);
    // The sixteenth frame brings the wait to exactly 0.25 s, and the answer is due on reaching the
    // delay, not one frame after it.
    frames(1);
    EXPECT_TRUE(r->answered);
    EXPECT_TRUE(r->ad && r->ad->can_show());
}

TEST_F(Network, ALoadFailsWithoutFillWithoutNetworkOrWithoutAUnit) {
    struct Case {
        const char* name;
        bool fill, online;
        std::string unit;
        const char* error;  // empty: it fills
    } cases[] = {
        {"filled", true, true, "unit", ""},
        {"no fill", false, true, "unit", "no fill for rewarded"},
        {"offline", true, false, "unit", "network unavailable"},
        {"no unit", true, true, "", "no advert unit given"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings are changed on the running network and count for the next load. Each case
        // sets both switches, so nothing carries over from the case before.
        net.config().fill[static_cast<int>(AdFormat::Rewarded)] = c.fill;
        device.network_reachable = c.online;
        auto r = request(AdFormat::Rewarded, c.unit);
        frames(20);
        ASSERT_TRUE(r->answered);
        // An advert and an error exclude each other: the case that fills has an advert and no
        // message, the others a message and no advert.
        EXPECT_EQ(r->ad != nullptr, std::string(c.error).empty());
        EXPECT_EQ(r->error ? r->error->message : "", c.error);
    }
}

TEST_F(Network, AShownAdvertCoversTheGameWithoutPausingItUntilClosed) {
    auto ad = loaded(AdFormat::Interstitial);
    bool impression = false, closed = false;
    ad->on_impression = [&] { impression = true; };
    ad->on_closed = [&] { closed = true; };
    // The tap gets through before the advert is shown, so the refused tap further down can only be
    // the advert's doing.
    ASSERT_TRUE(tap_play());
    ad->show();
    // The advert is on screen as soon as show returns; only its events wait for the next frame.
    EXPECT_EQ(net.shown(), ad.get());
    EXPECT_FALSE(impression) << "events come at the start of a frame";
    double t = engine->time().time;
    frames(1);
    EXPECT_TRUE(impression);
    // Game time moves on under the advert and the time scale stays at 1. A game that wants to
    // stand still meanwhile has to pause itself.
    EXPECT_GT(engine->time().time, t);
    EXPECT_FLOAT_EQ(engine->time().time_scale, 1.0f);
    EXPECT_FALSE(tap_play()) << "the advert takes the tap";

    // The player closes it with its own button.
    auto* close = engine->find("AdNetworkOverlay/FullScreenAdvert/Close")->get_component<tg::Button>();
    // The tap takes the advert down at once, so the game can be tapped again before any frame
    // runs, while on_closed follows in the next frame.
    ASSERT_TRUE(tg::tap_button(*engine, *close));
    EXPECT_EQ(net.shown(), nullptr);
    EXPECT_TRUE(tap_play());
    frames(1);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(ad->can_show()) << "an advert shows once";
}

// What the network draws is resource files, built by the engine's scene source like any scene
// content: a source with its own look is drawn, and one that lacks a part the network needs is an
// error naming the resource, with nothing left on screen.
TEST_F(Network, ItsAdvertIsAResourceOfTheScenesSource) {
    // The root may have any name, and the advert is then found under the overlay by that name.
    // Detail, Countdown and Close are looked up by theirs, so a replacement has to keep them.
    scenes.add_resource("AdFullScreen", R"({ "name": "Promo", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1] },
      "components": [ { "type": "Image" } ], "children": [
        { "name": "Title", "components": [ { "type": "Text", "text": "BIG SALE" } ] },
        { "name": "Detail", "components": [ { "type": "Text" } ] },
        { "name": "Countdown", "components": [ { "type": "Text" } ] },
        { "name": "Close", "rect": { "anchor": [0.9, 0.1], "size": [100, 100] },
          "components": [ { "type": "Image" }, { "type": "Button" } ] } ] })");
    auto ad = loaded(AdFormat::Interstitial);
    ASSERT_TRUE(ad);
    ad->show();
    tg::GameObject* promo = engine->find("AdNetworkOverlay/Promo");
    ASSERT_NE(promo, nullptr);
    // Title keeps the text of the resource, while Detail and Countdown, which are empty there, are
    // filled in by the network.
    EXPECT_EQ(promo->find("Title")->get_component<tg::Text>()->text, "BIG SALE");
    EXPECT_EQ(promo->find("Detail")->get_component<tg::Text>()->text, "interstitial advert, unit unit");
    EXPECT_EQ(promo->find("Countdown")->get_component<tg::Text>()->text, "Advert ends in 1 s");
    ASSERT_TRUE(tg::tap_button(*engine, *promo->find("Close")->get_component<tg::Button>()));
    EXPECT_EQ(net.shown(), nullptr);

    // This version has Detail but no Countdown, so the search gets past the first part and the
    // error must name the second.
    scenes.add_resource("AdFullScreen", R"({ "name": "Promo", "children": [ { "name": "Detail",
      "components": [ { "type": "Text" } ] } ] })");
    // The load still succeeds, because the parts are looked for only when the advert is shown.
    auto second = loaded(AdFormat::Interstitial);
    ASSERT_TRUE(second);
    try {
        second->show();
        ADD_FAILURE() << "shown without its parts";
    } catch (const tg::MissingReference& e) {
        EXPECT_NE(std::string(e.what()).find("resource AdFullScreen has no Text at Countdown"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(net.shown(), nullptr);
    EXPECT_TRUE(second->can_show()) << "an advert that could not be drawn was not shown";
    // The overlay is counted a frame later, by when whatever was built before the error has to be
    // gone.
    frames(1);
    EXPECT_EQ(engine->find("AdNetworkOverlay")->child_count(), 0u) << "nothing of it is left on screen";
}

// Closing and rewarding are separate events. A close after 64 of the 128 frames pays nothing, one
// after 130 frames pays once, and an interstitial pays nothing even when watched to its end.
TEST_F(Network, ARewardedAdvertPaysOnlyWhenItsCountdownRanOutBeforeTheClose) {
    struct Case {
        const char* name;
        AdFormat format;
        int frames_before_close;  // advert lasts 2 s = 128 frames
        bool watch;               // ad-watch: play it to the end, then close
        int rewards;
    } cases[] = {
        {"closed early", AdFormat::Rewarded, 64, false, 0},
        {"closed after the end", AdFormat::Rewarded, 130, false, 1},
        {"watched", AdFormat::Rewarded, 0, true, 1},
        {"rewarded interstitial closed early", AdFormat::RewardedInterstitial, 100, false, 0},
        {"rewarded interstitial watched", AdFormat::RewardedInterstitial, 10, true, 1},
        {"interstitial watched", AdFormat::Interstitial, 0, true, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto ad = loaded(c.format);
        int rewards = 0;
        std::vector<std::string> order;
        ad->on_closed = [&] { order.push_back("closed"); };
        ad->show([&](const tg::AdReward&) {
            ++rewards;
            order.push_back("reward");
        });
        frames(c.frames_before_close);
        // Both calls return whether they had an advert to act on. The watched cases need no frames
        // for the countdown, since watch_to_end plays it out itself.
        EXPECT_TRUE(c.watch ? net.watch_to_end() : net.close_shown());
        // The reward and the close are delivered in this frame. The callbacks refer to locals of
        // the loop body, so they have to arrive before the case ends.
        frames(1);
        EXPECT_EQ(rewards, c.rewards);
        // Where a reward is paid it comes before the close, so a game can settle it by the time
        // on_closed runs. Where none is paid, the close is the only entry.
        EXPECT_EQ(order.back(), "closed");
        EXPECT_EQ(net.shown(), nullptr);
    }
}

// The two refusals are provoked in turn: second while first is up, then first again after it was
// closed. The recorded list checks their order as well as their texts.
TEST_F(Network, ShowingFailsForAnAdvertShownBeforeOrWhileAnotherIsUp) {
    auto first = loaded(AdFormat::Interstitial);
    auto second = loaded(AdFormat::AppOpen);
    std::vector<std::string> failures;
    auto record = [&](const tg::AdError& e) { failures.push_back(e.message); };
    first->on_failed_to_show = record;
    second->on_failed_to_show = record;
    first->show();
    second->show();
    frames(1);
    net.close_shown();
    first->show();
    frames(1);
    EXPECT_EQ(failures, (std::vector<std::string>{"another advert is on screen", "this advert was shown already"}));
    // A refused show does not use the advert up, so second can still be shown later.
    EXPECT_TRUE(second->can_show());
}

TEST_F(Network, ADestroyedAdvertOnScreenStaysUntilClosedAndStillReportsIt) {
    auto ad = loaded(AdFormat::Interstitial);
    bool closed = false;
    ad->on_closed = [&] { closed = true; };
    ad->show();
    ad->destroy();
    // The weak pointer watches the advert's lifetime without prolonging it. Once ad is reset, only
    // the network can be keeping the advert alive.
    std::weak_ptr<tg::FullScreenAd> weak = ad;
    ad.reset();  // its holder let it go
    frames(5);
    EXPECT_NE(net.shown(), nullptr);
    EXPECT_FALSE(tap_play());
    net.close_shown();
    frames(1);
    EXPECT_TRUE(closed);
    // The network lets go of the advert after reporting the close; by the end of one more frame
    // nothing holds it.
    frames(1);
    EXPECT_TRUE(weak.expired());
}

// The rectangles are for a 1920 by 1080 screen with y growing downwards. A 320 wide banner at the
// top starts at (1920 - 320) / 2 = 800, and a 250 high rectangle at the bottom starts at 1080 -
// 250 = 830. The smart size takes the full width.
TEST_F(Network, BannersArePlaceholdersAtTheirPositionWhileLoadedAndNotHidden) {
    struct Case {
        tg::AdSize size;
        tg::AdPosition position;
        tg::Rect rect;
    } cases[] = {
        {tg::AdSize::banner(), tg::AdPosition::Top, {{800, 0}, {1120, 50}}},
        {tg::AdSize::banner(), tg::AdPosition::TopLeft, {{0, 0}, {320, 50}}},
        {tg::AdSize::medium_rectangle(), tg::AdPosition::BottomLeft, {{0, 830}, {300, 1080}}},
        {tg::AdSize::banner(), tg::AdPosition::BottomRight, {{1600, 1030}, {1920, 1080}}},
        {tg::AdSize::smart(), tg::AdPosition::Bottom, {{0, 1030}, {1920, 1080}}},
    };
    for (auto& c : cases) {
        auto view = net.create_banner("unit", c.size, c.position);
        bool loaded_event = false;
        view->on_loaded = [&] { loaded_event = true; };
        view->load({});
        frames(20);
        EXPECT_TRUE(loaded_event);
        ASSERT_TRUE(net.on_screen(*view));
        // The point is one pixel inside the expected corner. Play fills the screen, so something
        // is hit even with no banner there; it is the comparison of rectangles that proves the
        // banner was hit.
        tg::HitResult hit = tg::hit_test(*engine, c.rect.min + 1.0f);
        ASSERT_NE(hit.widget, nullptr);
        EXPECT_EQ(tg::layout_rect(*hit.widget).min, c.rect.min);
        EXPECT_EQ(tg::layout_rect(*hit.widget).max, c.rect.max);
        view->destroy();
        // Destroying the view clears the screen at once, with no frame in between, which also
        // leaves it empty for the next case.
        EXPECT_FALSE(net.on_screen(*view));
        EXPECT_TRUE(tap_play());
    }
}

TEST_F(Network, ABannerHiddenBeforeItLoadedStaysHiddenAndADroppedViewLeavesTheScreen) {
    auto view = net.create_banner("unit", tg::AdSize::banner(), tg::AdPosition::Top);
    view->load({});
    // Hiding comes before the answer, so the network has to remember it and not put the banner up
    // when the load completes. The later show then needs no new load and no frame.
    view->hide();
    frames(20);
    EXPECT_FALSE(net.on_screen(*view));
    view->show();
    EXPECT_TRUE(net.on_screen(*view));
    // The view is dropped without destroy being called, and its placeholder still has to go within
    // two frames.
    view.reset();
    frames(2);
    EXPECT_EQ(engine->find("AdNetworkOverlay")->child_count(), 0u);
}

TEST_F(Network, TheConsentFormIsADialogOnlyWhenConsentIsRequired) {
    struct Case {
        bool required, fails;
        bool form;
        const char* error;
    } cases[] = {{false, false, false, ""}, {true, false, true, ""}, {true, true, false, "could not be updated"}};
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "required " << c.required << ", fails " << c.fails);
        // The consent settings are passed in when the network is built, so each case gets its own
        // engine and network in place of the fixture's.
        EngineFixture f;
        auto config = quick();
        config.consent_required = c.required;
        config.consent_update_fails = c.fails;
        tg::SimulatedAdNetwork n(*f.engine, config);
        f.load(kGame);
        std::optional<tg::AdError> update_error, form_error;
        bool form_done = false;
        n.request_consent_info_update({}, [&](std::optional<tg::AdError> e) {
            update_error = e;
            // The form is asked for only after a successful update. When the update fails,
            // form_done therefore stays false and ads stay barred.
            if (!e) n.load_and_show_consent_form_if_required([&](std::optional<tg::AdError> fe) {
                form_error = fe;
                form_done = true;
            });
        });
        f.frames(60);
        EXPECT_EQ(update_error ? update_error->message.find(c.error) != std::string::npos : *c.error == 0, true);
        EXPECT_EQ(n.consent_form_shown(), c.form);
        if (c.form) {
            EXPECT_FALSE(form_done);
            EXPECT_FALSE(n.can_request_ads());
            auto* b = f.engine->find("AdNetworkOverlay/ConsentForm/Panel/Consent")->get_component<tg::Button>();
            ASSERT_TRUE(tg::tap_button(*f.engine, *b));
            f.frames(1);
        }
        // When consent is not required the form's callback still runs, just without a dialog, so a
        // game can wait for that one callback in both cases.
        EXPECT_EQ(form_done, !c.fails);
        EXPECT_FALSE(form_error);
        EXPECT_EQ(n.can_request_ads(), !c.fails);
        // The same order as in the fixture's destructor: the engine goes before n, which is still
        // alive here.
        f.engine.reset();
    }
}

TEST(NetworkSettings, TheGamesFileReadsAndABadOneNamesTheKey) {
    tg::AdNetworkConfig game = tg::load_ad_network_config(tg::assets_dir() / "ads.json");
    EXPECT_FALSE(game.test_units[static_cast<int>(AdFormat::AppOpen)].empty());

    // The error is a part of the expected message, and an empty one marks the text that must be
    // accepted. 1e309 and -1e400 are valid JSON numbers but too large for a double, so they must
    // be refused and not read as infinity.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({ "fill": { "banner": false }, "loadDelaySeconds": 0.5, "consentRequired": true })", ""},
        {R"({ "fill": { "video": true } })", "\"fill.video\": unknown format"},
        {R"({ "advertSeconds": { "banner": 3 } })", "\"advertSeconds.banner\": unknown format"},
        {R"({ "loadDelaySeconds": -1 })", "\"loadDelaySeconds\": expected seconds"},
        {R"({ "testUnits": { "rewarded": "" } })", "\"testUnits.rewarded\": expected a non-empty unit"},
        {R"({ "fil": {} })", "\"fil\": unknown setting"},
        {R"([1, 2])", "expected an object"},
        {R"({ "fill": )", "not valid JSON"},
        {R"({ "loadDelaySeconds": 1e309 })", "\"loadDelaySeconds\": expected seconds, 0 or more, got 1e309"},
        {R"({ "advertSeconds": { "rewarded": -1e400 } })", "\"advertSeconds.rewarded\": expected seconds"},
    };
    TempDir dir;
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before it is read. Opening it again empties the file of the case before.
        std::ofstream(dir / "ads.json") << c.text;
        if (!*c.error) {
            auto config = tg::load_ad_network_config(dir / "ads.json");
            // These values belong to the one accepted text; another accepted case would need its
            // own expectations.
            EXPECT_FALSE(config.fill[static_cast<int>(AdFormat::Banner)]);
            EXPECT_DOUBLE_EQ(config.load_delay, 0.5);
            EXPECT_TRUE(config.consent_required);
            continue;
        }
        try {
            tg::load_ad_network_config(dir / "ads.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tgtest
