#pragma once
// The game's log: info and error lines, kept so tests and QA scripts can read them back.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tg {

enum class LogLevel { Info, Error };

// One line of the log with its level.
struct LogLine {
    LogLevel level;
    std::string text;
};

// Collects the log lines of a run, and echoes them when asked.
class Log {
public:
    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    const std::vector<LogLine>& lines() const { return lines_; }
    bool contains(std::string_view text) const;
    // Also print each line as it is written (the headless run's console).
    void set_echo(std::function<void(const LogLine&)> echo) { echo_ = std::move(echo); }

private:
    std::vector<LogLine> lines_;
    std::function<void(const LogLine&)> echo_;
};

}  // namespace tg
