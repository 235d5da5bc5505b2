#pragma once
// Local date and time as 100 ns ticks since 1 January of year 1 (proleptic Gregorian),
// and the round-trip text "O": yyyy-MM-ddTHH:mm:ss.fffffff followed by the offset (+00:00).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tg {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// A local date and time in 100-nanosecond ticks since 1 January of year 1, with its UTC offset.
struct DateTime {
    std::int64_t ticks = 0;           // local wall time
    std::int32_t offset_minutes = 0;  // local offset from UTC
};

// The calendar the clocks cover, 0001-01-01T00:00:00 to 9999-12-31T23:59:59.9999999: beyond it
// the date has no four-digit year, and sums on the ticks would soon overflow.
inline constexpr std::int64_t kMinTicks = 0;
inline constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;
// Both the local time and the moment it names in UTC lie within the calendar.
bool in_calendar(const DateTime& t);

// Round-trip text with the offset, e.g. "2026-12-23T12:00:00.0000000+00:00".
std::string format_round_trip(const DateTime& t);
// Accepts an offset, "Z", or none (then offset 0); fraction of 0 to 7 digits; the date alone too.
// Returns nullopt for anything else, including out-of-range fields.
std::optional<DateTime> parse_round_trip(std::string_view text);

std::int64_t ticks_from_civil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The device's local clock; tests and the headless build use the fake one.
class Clock {
public:
    virtual ~Clock() = default;
    virtual DateTime now() const = 0;
    // Called once per frame with the unscaled frame time; only a fake clock moves with it.
    virtual void advance(double /*seconds*/) {}
};

// The real local clock of the machine.
class SystemClock : public Clock {
public:
    DateTime now() const override;
};

// Frames move it forward, and it stops at the calendar's last tick.
class FakeClock : public Clock {
public:
    explicit FakeClock(DateTime start) : now_(start) {}
    DateTime now() const override;
    void advance(double seconds) override;
    // Both refuse, returning false and leaving the clock as it was, a time outside the calendar.
    bool set(DateTime t);
    bool shift(double seconds);

private:
    // The ticks `seconds` from now, and the sub-tick remainder that goes with them.
    std::int64_t ticks_after(double seconds, double& fraction) const;

    DateTime now_;
    double fraction_ = 0.0;  // sub-tick remainder so many small frames add up exactly
};

}  // namespace tg
