// Fuzz target: the clock's round-trip text, then shifts of the fake clock.
// The first line is a date and time; every further line a shift in seconds. A time that parses
// writes back as text that parses to the same time, and no shift takes the clock off the calendar.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view first = input.substr(0, input.find('\n'));
    auto t = tg::parse_round_trip(first);
    if (!t) return 0;
    auto again = tg::parse_round_trip(tg::format_round_trip(*t));
    if (!again || again->ticks != t->ticks || again->offset_minutes != t->offset_minutes) std::abort();
    if (!tg::in_calendar(*t)) return 0;
    tg::FakeClock clock(*t);
    std::size_t at = first.size();
    while (at < input.size()) {
        std::size_t end = input.find('\n', at + 1);
        std::string line(input.substr(at + 1, end == std::string_view::npos ? std::string_view::npos : end - at - 1));
        clock.shift(std::strtod(line.c_str(), nullptr));
        clock.advance(1.0 / 60.0);
        if (!tg::in_calendar(clock.now())) std::abort();
        at = end == std::string_view::npos ? input.size() : end;
    }
    return 0;
}
