/*
 * Appends each event as one JSON line to a file and remembers its name in memory. The name is
 * recorded only after the write succeeds, so an event that throws is missing from sent(); an empty
 * path skips the file step.
 */
#include "kits/analytics_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tg {

AnalyticsFile::AnalyticsFile(std::filesystem::path file, const Clock& clock, std::string session_id)
    : file_(std::move(file)), clock_(clock), session_id_(std::move(session_id)) {}

void AnalyticsFile::log_event(std::string_view name) {
    if (!file_.empty()) {
        nlohmann::json line{{"name", name}, {"time", format_round_trip(clock_.now())}, {"session", session_id_}};
        // Names come from game code; a stray byte must not cost the whole line.
        std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        // Cleared first, so that an error left by some earlier call is not reported as the reason
        // for this one.
        errno = 0;
        std::ofstream out(file_, std::ios::binary | std::ios::app);
        if (out) {
            out << text << '\n';
            out.flush();
        }
        if (!out) {
            int err = errno;
            throw AnalyticsError(fmt::format("cannot append to {}: {}", file_.string(),
                                             err ? std::strerror(err) : "write failed"));
        }
    }
    sent_.emplace_back(name);
}

std::string new_analytics_session_id() {
    std::random_device rd;
    // Two draws of 32 bits: the first fills the high half, the second the low.
    std::uint64_t v = (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    return fmt::format("{:016x}", v);
}

}  // namespace tg
