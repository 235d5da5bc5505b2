/*
 * Turns level and menu moments into named analytics events. The level methods clean the caller's
 * level text, build the event name and log lines from it, and hand them to one shared helper that
 * sends and logs. No state is kept between calls, so they need no particular order.
 */
#include "services/analytics_reporter.h"

#include "platform/analytics_service.h"
#include "platform/engine.h"
#include "services/required_service.h"

namespace tg {

namespace {

// The service lookup sits inside the try, so a lookup that throws ends in the error log just as a
// failed send does. The success line is written only once log_event has returned.
void report(Engine& engine, const std::string& event, const std::string& success_line, const char* error_prefix) {
    try {
        required_service<AnalyticsService>(engine, "analytics").log_event(event);
        engine.log().info(success_line);
    } catch (const std::exception& e) {
        engine.log().error(error_prefix + std::string(e.what()));
    } catch (...) {
        engine.log().error(error_prefix + std::string("unknown error"));
    }
}

}  // namespace

// Scans left to right and takes pairs without overlap: "1..2" gives "1_2", "..." gives "_." and
// "...." gives "__". A single dot stays.
std::string AnalyticsReporter::clean_level(const std::string& level) {
    std::string out;
    out.reserve(level.size());
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (level[i] == '.' && i + 1 < level.size() && level[i + 1] == '.') {
            out += '_';
            ++i;
        } else {
            out += level[i];
        }
    }
    return out;
}

void AnalyticsReporter::LevelSelect(Engine& engine, const std::string& level) {
    std::string l = clean_level(level);
    report(engine, "level_select_" + l, "Analytics: LevelSelectAnalytics :" + l,
           "Analytics: Error in LevelSelectAnalytics :");
}

void AnalyticsReporter::LevelPause(Engine& engine, const std::string& level) {
    std::string l = clean_level(level);
    report(engine, "level_pause_" + l, "Analytics: LevelPauseAnalytics :" + l,
           "Analytics: Error in LevelPauseAnalytics :");
}

void AnalyticsReporter::LevelComplete(Engine& engine, const std::string& level) {
    std::string l = clean_level(level);
    report(engine, "level_complete_" + l, "Analytics: LevelCompleteAnalytics :" + l,
           "Analytics: Error in LevelCompleteAnalytics :");
}

void AnalyticsReporter::LevelFail(Engine& engine, const std::string& level) {
    std::string l = clean_level(level);
    report(engine, "leve_fail_" + l, "Analytics: LevelFailAnalytics :" + l, "Analytics: Error in LevelFailAnalytics :");
}

void AnalyticsReporter::MainMenu(Engine& engine) {
    report(engine, "main_menu", "Analytics: MainMenuAnalytics:", "Analytics: Error in MainMenuAnalytics:");
}

}  // namespace tg
