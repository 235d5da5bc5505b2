#pragma once
// Our analytics sink: one JSON line per event (name, local time, session id) appended to a file.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_service.h"
#include "platform/date_time.h"

namespace tg {

// The analytics sink: one JSON line per event in a file of the data folder.
class AnalyticsFile : public AnalyticsService {
public:
    // An empty path keeps the events in memory only (runs without a data folder).
    AnalyticsFile(std::filesystem::path file, const Clock& clock, std::string session_id);

    // Appends the line and flushes it; throws AnalyticsError when that fails.
    void log_event(std::string_view name) override;

    // The names recorded in this session, in order (QA scripts check them).
    const std::vector<std::string>& sent() const { return sent_; }
    const std::filesystem::path& file() const { return file_; }
    const std::string& session_id() const { return session_id_; }

    static constexpr const char* kFileName = "analytics.jsonl";

private:
    std::filesystem::path file_;
    const Clock& clock_;
    std::string session_id_;
    std::vector<std::string> sent_;
};

// A fresh random session id: 16 hex digits.
std::string new_analytics_session_id();

}  // namespace tg
