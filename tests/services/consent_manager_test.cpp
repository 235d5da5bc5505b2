// The consent step of the splash, against the simulated network.
#include <gtest/gtest.h>

#include "ads_world.h"
#include "services/consent_manager.h"

namespace tgtest {
namespace {

// Passed to start_gateway as a further root object, which puts the consent step in the same scene
// as the gateway.
constexpr const char* kConsentObject = R"({ "name": "Consent", "components": [ { "type": "ConsentManager" } ] })";
constexpr const char* kMenu = R"({ "name": "MainMenu", "objects": [ { "name": "Title" } ] })";

// The three runs stop at about 0.2, 0.6 and 1.0 s: before the consent request, after a form has
// had time to load, and after the outcome has taken effect. The gateway's own start accounts for
// one initialise call, so 2 means that consent started it again and 1 that the step moved on
// without doing so.
TEST(Consent, AsksAQuarterSecondInThenEitherStartsTheGatewayOrMovesOnAtOnce) {
    struct Case {
        const char* name;
        bool required;
        bool update_fails;
        bool offline;
        bool form;
        const char* scene_after;  // at 1 s, well before the splash would move on
        int initialisations;
        bool error;
    } cases[] = {
        {"not required", false, false, false, false, "Splash", 2, false},
        {"required and answered", true, false, false, true, "Splash", 2, false},
        {"update fails", false, true, false, false, "MainMenu", 1, true},
        {"offline", true, false, true, false, "MainMenu", 1, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = quick_network();
        config.consent_required = c.required;
        config.consent_update_fails = c.update_fails;
        AdsWorld w(config);
        // Must be set before the scene loads, since the consent step reads the network state while
        // the frames run.
        w.device.network_reachable = !c.offline;
        w.scenes.add("MainMenu", kMenu);
        w.start_gateway("", kConsentObject);
        w.run(0.2);
        EXPECT_FALSE(w.network.consent_form_shown());
        EXPECT_EQ(w.engine->active_scene_name(), "Splash") << "nothing happens before 0.25 s";
        w.run(0.4);
        EXPECT_EQ(w.network.consent_form_shown(), c.form);
        if (c.form) {
            EXPECT_EQ(w.network.initialize_calls(), 1) << "the gateway waits for the answer";
            // Answers false here and true in the next test; either answer leads to the second
            // initialise call.
            w.network.answer_consent_form(false);
        }
        w.run(0.4);
        EXPECT_EQ(w.engine->active_scene_name(), c.scene_after);
        EXPECT_EQ(w.network.initialize_calls(), c.initialisations);
        EXPECT_EQ(w.error_logged_containing("consent information could not be updated"), c.error);
    }
}

// Loads GameOver directly, without a gateway or a following scene, so the failure path has nowhere
// to go and must say so in the log while the scene stays.
TEST(Consent, AFailureInTheLastSceneOfTheBuildOrderIsLoggedAndLoadsNothing) {
    auto config = quick_network();
    config.consent_update_fails = true;
    AdsWorld w(config);
    w.load(std::string(R"({ "name": "GameOver", "objects": [ )") + kConsentObject + " ] }");
    w.run(1.0);
    EXPECT_EQ(w.engine->active_scene_name(), "GameOver");
    EXPECT_TRUE(w.error_logged_containing("no scene follows \"GameOver\""));
}

// The form stays up when the splash moves on first: the answer counts wherever it comes, and an
// error away from the splash loads nothing (the scene after the menu is a drive).
TEST(Consent, TheFormsAnswerReachesTheGatewayOnTheSplashAndOnTheMenu) {
    constexpr const char* kDrive = R"({ "name": "GamePlay", "objects": [ { "name": "Road" } ] })";
    struct Case {
        const char* name;
        bool on_menu;
        bool form_fails;  // the device goes offline while the form loads
        const char* scene_after;
        int initialisations;
    } cases[] = {
        {"answer on the splash", false, false, "Splash", 2},
        {"answer on the menu", true, false, "MainMenu", 2},
        {"error on the splash", false, true, "MainMenu", 1},
        {"error on the menu", true, true, "MainMenu", 1},
    };
    // Each case builds a new world, so initialise counts and log lines start afresh.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = quick_network();
        config.consent_required = true;
        AdsWorld w(config);
        w.scenes.add("MainMenu", kMenu);
        w.scenes.add("GamePlay", kDrive);
        w.start_gateway("", kConsentObject);
        // The form is asked for at about 0.39 s and comes 0.1 s later.
        w.run(c.form_fails ? 0.42 : 0.6);
        // Checks the starting point of the case: at 0.6 s the form is up, while at 0.42 s it has
        // been requested but is still loading, which leaves time to cut the connection.
        ASSERT_EQ(w.network.consent_form_shown(), !c.form_fails);
        if (c.on_menu) {
            w.engine->load_scene_async("MainMenu");
            w.frames(2);
            ASSERT_EQ(w.engine->active_scene_name(), "MainMenu");
            // The consent component has gone with the splash, so whatever handles the answer or
            // error from here on cannot rely on it being alive.
            ASSERT_EQ(w.engine->find_object_of_type<tg::ConsentManager>(true), nullptr);
        }
        if (c.form_fails) {
            // Takes effect on a load already under way: requested at about 0.39 s with a delay of
            // 0.1 s, it ends near 0.49 s and finds the device offline.
            w.device.network_reachable = false;
        } else {
            EXPECT_TRUE(w.network.consent_form_shown()) << "the form stays up over the next scene";
            EXPECT_EQ(w.network.initialize_calls(), 1) << "the gateway waits for the answer";
            w.network.answer_consent_form(true);
        }
        // Long enough for the pending load to fail, since 0.42 + 0.3 is well past 0.49 s, and
        // short enough that the splash does not move on by itself.
        w.run(0.3);
        EXPECT_EQ(w.engine->active_scene_name(), c.scene_after);
        EXPECT_EQ(w.network.initialize_calls(), c.initialisations);
        EXPECT_EQ(w.error_logged_containing("Consent form failed: the consent form could not be loaded"),
                  c.form_fails);
        EXPECT_FALSE(w.error_logged_containing("no scene follows"));
    }
}

}  // namespace
}  // namespace tgtest
