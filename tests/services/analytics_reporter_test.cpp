// Analytics events by name, and failures that never reach the caller.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "kits/analytics_file.h"
#include "platform/analytics_service.h"
#include "services/analytics_reporter.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace tgtest {
namespace {

using tg::AnalyticsReporter;

// Records each event name in order. The fail hook runs before the name is stored, so a call that
// throws leaves no trace in events.
struct FakeAnalytics : tg::AnalyticsService {
    std::vector<std::string> events;
    std::function<void()> fail;  // throws when set
    void log_event(std::string_view name) override {
        if (fail) fail();
        events.emplace_back(name);
    }
};

// One reporter call with the exact texts expected of it: the event and log line on success, and on
// failure the prefix that the error message is appended to.
struct Operation {
    const char* name;
    std::function<void(tg::Engine&)> call;
    const char* event;
    const char* line;
    const char* error_prefix;
};

// Built once, on the first call, and shared by the success and failure tests, so a new reporter
// operation needs just one row here. LevelFail passes "1..2" to show that the cleaned text, 1_2,
// reaches both the event and the log line.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> ops{
        {"LevelSelect", [](tg::Engine& e) { AnalyticsReporter::LevelSelect(e, "3"); }, "level_select_3",
         "Analytics: LevelSelectAnalytics :3", "Analytics: Error in LevelSelectAnalytics :"},
        {"LevelPause", [](tg::Engine& e) { AnalyticsReporter::LevelPause(e, "0"); }, "level_pause_0",
         "Analytics: LevelPauseAnalytics :0", "Analytics: Error in LevelPauseAnalytics :"},
        {"LevelComplete", [](tg::Engine& e) { AnalyticsReporter::LevelComplete(e, "4"); }, "level_complete_4",
         "Analytics: LevelCompleteAnalytics :4", "Analytics: Error in LevelCompleteAnalytics :"},
        {"LevelFail", [](tg::Engine& e) { AnalyticsReporter::LevelFail(e, "1..2"); }, "leve_fail_1_2",
         "Analytics: LevelFailAnalytics :1_2", "Analytics: Error in LevelFailAnalytics :"},
        {"MainMenu", [](tg::Engine& e) { AnalyticsReporter::MainMenu(e); }, "main_menu",
         "Analytics: MainMenuAnalytics:", "Analytics: Error in MainMenuAnalytics:"},
    };
    return ops;
}

class Analytics : public ::testing::Test, public EngineFixture {
protected:
    Analytics() { engine->provide<tg::AnalyticsService>(&service); }
    FakeAnalytics service;
    // Adds the comparison result as 0 or 1, so n ends as the number of error lines logged since
    // the fixture was built.
    int errors() const {
        int n = 0;
        for (auto& l : log.lines()) n += l.level == tg::LogLevel::Error;
        return n;
    }
};

// Events and log lines pile up over the loop, hence the look at the last entry of each. The ASSERT
// comes first because back() on an empty vector is undefined.
TEST_F(Analytics, EachOperationSendsItsEventByNameThenLogsIt) {
    for (auto& op : operations()) {
        SCOPED_TRACE(op.name);
        op.call(*engine);
        ASSERT_FALSE(service.events.empty());
        EXPECT_EQ(service.events.back(), op.event);
        EXPECT_EQ(log.lines().back().text, op.line);
    }
    EXPECT_EQ(errors(), 0);
}

// Pairs are replaced from left to right without overlap: "..." gives one underscore and keeps the
// third dot, "...." holds two pairs and gives two underscores, and a single dot as in "a.b" stays.
TEST(AnalyticsLevelText, EveryDoubleDotBecomesAnUnderscore) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"3", "3"}, {"1..2", "1_2"}, {"...", "_."}, {"....", "__"}, {"a.b", "a.b"}, {"", ""}};
    for (auto& c : cases) EXPECT_EQ(AnalyticsReporter::clean_level(c.in), c.out) << c.in;
}

// Runs 3 kinds of failure against 5 operations. The int 42 carries no message, so the fixed text
// "unknown error" takes its place. The success line must be absent too: it may be logged only once
// the event has gone through.
TEST_F(Analytics, AFailureIsLoggedWithTheOperationsPrefixAndNeverReachesTheCaller) {
    struct Failure {
        const char* name;
        std::function<void()> raise;
        const char* message;
    } failures[] = {
        {"analytics error", [] { throw tg::AnalyticsError("disk full"); }, "disk full"},
        {"other exception", [] { throw std::logic_error("bad state"); }, "bad state"},
        {"not an exception class", [] { throw 42; }, "unknown error"},
    };
    for (auto& f : failures) {
        service.fail = f.raise;
        for (auto& op : operations()) {
            SCOPED_TRACE(std::string(f.name) + ", " + op.name);
            EXPECT_NO_THROW(op.call(*engine));
            EXPECT_EQ(log.lines().back().level, tg::LogLevel::Error);
            EXPECT_EQ(log.lines().back().text, std::string(op.error_prefix) + f.message);
            EXPECT_FALSE(logged(op.line));
        }
    }
    EXPECT_TRUE(service.events.empty());
}

// Providing a null pointer replaces the fake that the fixture registered, so the reporter finds no
// service and must report that through the same prefix.
TEST_F(Analytics, NoServiceIsAFailureLikeAnyOther) {
    engine->provide<tg::AnalyticsService>(nullptr);
    EXPECT_NO_THROW(AnalyticsReporter::MainMenu(*engine));
    EXPECT_TRUE(error_logged_containing("Analytics: Error in MainMenuAnalytics:no analytics service"));
}

TEST_F(Analytics, TheFileSinksWriteFailureIsCaughtToo) {
    TempDir dir;
    // A folder where the file should be: every append fails.
    std::filesystem::create_directories(dir.path() / tg::AnalyticsFile::kFileName);
    // The sink is given the path of the folder just created, so the failure comes from a real
    // write and not from a fake that throws. An event that could not be written must not be listed
    // in sent().
    tg::AnalyticsFile file(dir.path() / tg::AnalyticsFile::kFileName, clock, "s1");
    engine->provide<tg::AnalyticsService>(&file);
    EXPECT_NO_THROW(AnalyticsReporter::LevelComplete(*engine, "2"));
    EXPECT_TRUE(error_logged_containing("Analytics: Error in LevelCompleteAnalytics :cannot append to"));
    EXPECT_TRUE(file.sent().empty());
}

}  // namespace
}  // namespace tgtest
