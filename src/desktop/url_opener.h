#pragma once
// Opens the web addresses the game asks for with the desktop's own opener.
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace tg {

class Log;

// An http or https address with a host, of printable ASCII without spaces, so nothing a
// terminal, an opener or a reader could misread.
bool is_web_address(std::string_view url);
// The text with every byte outside printable ASCII written as \xNN, so one log line stays one.
std::string printable(std::string_view text);

class UrlOpener {
public:
    // `program` is looked up on PATH and gets the address as its only argument.
    explicit UrlOpener(Log& log, std::string program = "xdg-open") : log_(log), program_(std::move(program)) {}
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Starts the opener without a shell; refuses (with a log line) what is not a web address.
    bool open(const std::string& url);
    // Collects openers that have finished; with `wait`, waits for all of them.
    void reap(bool wait = false);

private:
    Log& log_;
    std::string program_;
    std::vector<pid_t> children_;
};

}  // namespace tg
