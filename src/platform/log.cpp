/*
 * Stores log lines in order, passing each stored copy to the echo if set.
 */
#include "platform/log.h"

#include <algorithm>

namespace tg {

void Log::write(LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
    if (echo_) echo_(lines_.back());
}

bool Log::contains(std::string_view text) const {
    // Matches whole lines: "load" does not find "loaded".
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

}  // namespace tg
