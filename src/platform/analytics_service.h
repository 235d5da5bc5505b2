#pragma once
// The analytics service: events by name, with no parameters.
#include <stdexcept>
#include <string_view>

namespace tg {

// A failure to record an event; the reporter catches it, so it never reaches game code.
class AnalyticsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where the analytics reporter sends its events.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Throws AnalyticsError (or another exception) when the event cannot be recorded.
    virtual void log_event(std::string_view name) = 0;
};

}  // namespace tg
