// The analytics sink: one JSON line per event, appended, failures as exceptions.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "kits/analytics_file.h"
#include "support/temp_dir.h"

namespace tgtest {
namespace {

// Logs events through the sink and reads the file back to check the format, the appending and the
// list of sent names. A fake clock makes the times exact. This helper parses each line as a
// complete JSON document, so a broken line throws and fails the test.
std::vector<nlohmann::json> lines_of(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(AnalyticsFile, AppendsOneLinePerEventWithTheLocalTimeAndTheSession) {
    TempDir dir;
    auto file = dir / tg::AnalyticsFile::kFileName;
    // The offset is in minutes: 60 becomes the +01:00 in the expected times.
    tg::FakeClock clock{tg::DateTime{tg::ticks_from_civil(2026, 12, 23, 9, 30), 60}};
    {
        // The inner scope ends the first sink before the second opens the same file, which must
        // then append to it.
        tg::AnalyticsFile first(file, clock, "s1");
        first.log_event("main_menu");
        clock.advance(1.5);
        first.log_event("level_select_\"0\"");
    }
    tg::AnalyticsFile second(file, clock, "s2");
    second.log_event("main_menu");

    auto lines = lines_of(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"name", "main_menu"}, {"time", "2026-12-23T09:30:00.0000000+01:00"},
                                        {"session", "s1"}}));
    EXPECT_EQ(lines[1]["name"], "level_select_\"0\"");
    EXPECT_EQ(lines[1]["time"], "2026-12-23T09:30:01.5000000+01:00");
    EXPECT_EQ(lines[2]["session"], "s2");
    // The list belongs to one sink, so it has one name although the file holds three lines.
    EXPECT_EQ(second.sent(), std::vector<std::string>{"main_menu"});
}

TEST(AnalyticsFile, AFailedWriteIsAnExceptionAndNotCountedAsSent) {
    TempDir dir;
    tg::FakeClock clock{tg::DateTime{0, 0}};
    // The folder does not exist, so the file cannot be created.
    tg::AnalyticsFile sink(dir / "missing-folder" / "analytics.jsonl", clock, "s");
    EXPECT_THROW(sink.log_event("main_menu"), tg::AnalyticsError);
    EXPECT_TRUE(sink.sent().empty());
}

TEST(AnalyticsFile, WithoutAFileItOnlyKeepsTheNames) {
    tg::FakeClock clock{tg::DateTime{0, 0}};
    tg::AnalyticsFile sink({}, clock, "s");
    sink.log_event("main_menu");
    EXPECT_EQ(sink.sent(), std::vector<std::string>{"main_menu"});
}

TEST(AnalyticsFile, SessionIdsDiffer) { EXPECT_NE(tg::new_analytics_session_id(), tg::new_analytics_session_id()); }

}  // namespace
}  // namespace tgtest
