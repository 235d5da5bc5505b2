// The advert and analytics commands of QA scripts, run in-process against the real game.
#include <gtest/gtest.h>

#include <sstream>

#include "app/qa_runner.h"
#include "qa/qa_setup.h"
#include "services/analytics_reporter.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// Runs short QA scripts in-process and checks the exit code and the error text. run() steps the
// fixture's session at 0.01 s a frame and hands both back as a ScriptRun, while normal output goes
// to a local stream and is dropped. A test can also prepare the game before its script, as the
// direct reporter calls do.
struct ScriptRun {
    int exit_code;
    std::string err;
};

ScriptRun run(GameFixture& game, const std::string& script) {
    std::ostringstream out, err;
    tg::QaRunOptions o;
    o.dt = 0.01;
    o.out = &out;
    o.err = &err;
    int code = tg::run_qa_script(game.session, script, tg::qa_game_commands(), o);
    return {code, err.str()};
}

TEST(QaAdsCommands, ExpectEventSeesWhatTheReporterSentInThisLaunch) {
    GameFixture game;
    tg::AnalyticsReporter::MainMenu(game.engine());
    tg::AnalyticsReporter::LevelSelect(game.engine(), "2");
    EXPECT_EQ(run(game, "expect-event main_menu\nexpect-event level_select_2\n").exit_code, 0);
    // A failed expectation gives 1, and its message joins the events in the order they were sent.
    ScriptRun missing = run(game, "expect-event level_pause_2\n");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("got main_menu, level_select_2"), std::string::npos) << missing.err;
}

TEST(QaAdsCommands, FillSetByAScriptHoldsAcrossARelaunch) {
    GameFixture game;
    // Fill is set per kind of advert: with interstitial off, rewarded must still load after the
    // relaunch.
    ScriptRun r = run(game,
                "set-ads interstitial fill off\n"
                "relaunch\n"
                "wait 9.5\n"
                "expect-ad interstitial empty\n"
                "expect-ad rewarded loaded\n"
                "set-ads interstitial fill on\n"
                "call AdsManager.showInterstitial\n"
                "wait 4\n"
                "expect-ad interstitial loaded 0\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
}  // namespace tgtest
