/*
 * Checks a web address, hands it to an external program in a child process and keeps the child's
 * pid until it has been collected. Each open() that passes the check first collects earlier
 * children that have ended, so they do not pile up as zombies. A refused address reaches the log
 * only in escaped form.
 */
#include "desktop/url_opener.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include <spawn.h>
#include <sys/wait.h>

#include "platform/log.h"

extern char** environ;

namespace tg {

bool is_web_address(std::string_view url) {
    auto lower_prefix = [&](std::string_view p) {
        if (url.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))) != p[i]) return false;
        return true;
    };
    std::size_t rest = 0;
    if (lower_prefix("https://")) rest = 8;
    else if (lower_prefix("http://")) rest = 7;
    else return false;
    std::string_view host = url.substr(rest, url.find_first_of("/?#", rest) - rest);
    if (host.empty() || host.front() == '-' || host.front() == '.' || host.front() == ':') return false;
    // Printable ASCII only: beyond it lie invisible and right-to-left override characters that
    // make an address read as another one.
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    return true;
}

std::string printable(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F) {
            out.push_back(c);
        } else {
            out += "\\x";
            // High four bits first, then the low four: a newline, 0x0A, becomes \x0A.
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 0xF]);
        }
    }
    return out;
}

// A page starts no child processes; it opens addresses through the page services it hands the
// window (src/web/browser_page_services.cpp), never through this.
#ifndef __EMSCRIPTEN__
UrlOpener::~UrlOpener() { reap(false); }

bool UrlOpener::open(const std::string& url) {
    if (!is_web_address(url)) {
        log_.info("refused to open \"" + printable(url) + "\": only http and https addresses of printable ASCII are opened");
        return false;
    }
    reap(false);
    // argv takes pointers to mutable chars, so both strings are copied.
    std::string prog = program_;
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not read here.
    if (rc != 0) {
        log_.error("cannot open \"" + url + "\": " + program_ + ": " + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    log_.info("opened " + url);
    return true;
}

void UrlOpener::reap(bool wait) {
    std::erase_if(children_, [wait](pid_t pid) {
        int status = 0;
        pid_t r;
        do r = waitpid(pid, &status, wait ? 0 : WNOHANG);
        while (r < 0 && errno == EINTR);
        // Zero means still running, so the pid stays; a collected child or a failed wait drops it.
        return r != 0;
    });
}
#else
UrlOpener::~UrlOpener() = default;

bool UrlOpener::open(const std::string& url) {
    log_.error("cannot open \"" + printable(url) + "\": a page has no program to open it with");
    return false;
}

void UrlOpener::reap(bool) {}
#endif

}  // namespace tg
