#include "platform/date_time.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace tg {
namespace {

constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int kMaxOffsetMinutes = 14 * 60;
constexpr int kFractionDigits = 7;

// Days from 0000-03-01 to 0001-01-01: the arithmetic below counts from a March
// start so the leap day falls at the end of each computed year.
constexpr std::int64_t kMarchZeroToYearOne = 306;
constexpr std::int64_t kDaysPer400Years = 146'097;

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

constexpr bool is_leap(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

constexpr int days_in_month(int year, int month) {
    constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// Days since 0001-01-01 for a valid date (month 1..12).
constexpr std::int64_t days_from_civil(std::int64_t year, int month, int day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;  // Jan and Feb belong to the previous March year
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t year_of_era = y - era * 400;                        // 0..399
    const int march_month = month > 2 ? month - 3 : month + 9;             // Mar = 0 .. Feb = 11
    const std::int64_t day_of_year = (153 * march_month + 2) / 5 + day - 1;  // 0..365
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * kDaysPer400Years + day_of_era - kMarchZeroToYearOne;
}

struct Civil {
    std::int64_t year;
    int month;
    int day;
};

constexpr Civil civil_from_days(std::int64_t days) {
    const std::int64_t z = days + kMarchZeroToYearOne;
    const std::int64_t era = floor_div(z, kDaysPer400Years);
    const std::int64_t day_of_era = z - era * kDaysPer400Years;  // 0..146096
    // Undo the leap days so a plain division by 365 lands in the right year.
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / (kDaysPer400Years - 1)) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int march_month = static_cast<int>((5 * day_of_year + 2) / 153);
    const int day = static_cast<int>(day_of_year - (153 * march_month + 2) / 5 + 1);
    const int month = march_month < 10 ? march_month + 3 : march_month - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {year, month, day};
}

// Writes value as exactly `width` digits (value must fit).
void put_digits(std::string& out, std::int64_t value, int width) {
    const std::size_t at = out.size();
    out.append(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// A cursor over the text; every read either consumes exactly what it asked for or fails.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool done() const { return pos_ == text_.size(); }
    char peek() const { return done() ? '\0' : text_[pos_]; }

    bool literal(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    // Exactly `count` ASCII digits; std::isdigit would depend on the locale.
    bool digits(int count, int& value) {
        if (text_.size() - pos_ < static_cast<std::size_t>(count)) return false;
        int v = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[pos_ + static_cast<std::size_t>(i)];
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        pos_ += static_cast<std::size_t>(count);
        value = v;
        return true;
    }

    // Up to `max_count` digits, scaled as if padded with zeros to max_count.
    bool fraction(int max_count, std::int64_t& value) {
        std::int64_t v = 0;
        int n = 0;
        while (peek() >= '0' && peek() <= '9') {
            if (n == max_count) return false;
            v = v * 10 + (text_[pos_] - '0');
            ++pos_;
            ++n;
        }
        for (; n < max_count; ++n) v *= 10;
        value = v;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace

std::int64_t ticks_from_civil(int year, int month, int day, int hour, int minute, int second) {
    return days_from_civil(year, month, day) * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
           second * kTicksPerSecond;
}

std::string format_round_trip(const DateTime& t) {
    const std::int64_t days = floor_div(t.ticks, kTicksPerDay);
    std::int64_t rest = t.ticks - days * kTicksPerDay;
    const Civil date = civil_from_days(days);

    std::string out;
    out.reserve(33);
    if (date.year < 0) out.push_back('-');  // only for ticks outside the supported range
    put_digits(out, std::abs(date.year), date.year > 9999 || date.year < -9999 ? 5 : 4);
    out.push_back('-');
    put_digits(out, date.month, 2);
    out.push_back('-');
    put_digits(out, date.day, 2);
    out.push_back('T');
    put_digits(out, rest / kTicksPerHour, 2);
    rest %= kTicksPerHour;
    out.push_back(':');
    put_digits(out, rest / kTicksPerMinute, 2);
    rest %= kTicksPerMinute;
    out.push_back(':');
    put_digits(out, rest / kTicksPerSecond, 2);
    out.push_back('.');
    put_digits(out, rest % kTicksPerSecond, kFractionDigits);

    const std::int64_t offset = t.offset_minutes;
    out.push_back(offset < 0 ? '-' : '+');
    const std::int64_t magnitude = offset < 0 ? -offset : offset;
    put_digits(out, magnitude / 60, 2);
    out.push_back(':');
    put_digits(out, magnitude % 60, 2);
    return out;
}

std::optional<DateTime> parse_round_trip(std::string_view text) {
    Reader in(text);
    int year = 0, month = 0, day = 0;
    if (!in.digits(4, year) || !in.literal('-') || !in.digits(2, month) || !in.literal('-') ||
        !in.digits(2, day))
        return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;

    DateTime result;
    if (in.done()) {
        result.ticks = ticks_from_civil(year, month, day);
        return result;
    }

    int hour = 0, minute = 0, second = 0;
    if (!in.literal('T') || !in.digits(2, hour) || !in.literal(':') || !in.digits(2, minute) || !in.literal(':') ||
        !in.digits(2, second))
        return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;

    std::int64_t fraction = 0;
    if (in.literal('.') && !in.fraction(kFractionDigits, fraction)) return std::nullopt;

    if (in.literal('Z')) {
        // offset stays 0
    } else if (in.peek() == '+' || in.peek() == '-') {
        const bool negative = in.peek() == '-';
        in.literal(in.peek());
        int off_hours = 0, off_minutes = 0;
        if (!in.digits(2, off_hours) || !in.literal(':') || !in.digits(2, off_minutes)) return std::nullopt;
        if (off_minutes > 59) return std::nullopt;
        const int total = off_hours * 60 + off_minutes;
        if (total > kMaxOffsetMinutes) return std::nullopt;
        result.offset_minutes = negative ? -total : total;
    }
    if (!in.done()) return std::nullopt;

    result.ticks = ticks_from_civil(year, month, day, hour, minute, second) + fraction;
    return result;
}

DateTime SystemClock::now() const {
    using namespace std::chrono;
    using Ticks = duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
    const auto since_epoch = floor<Ticks>(system_clock::now().time_since_epoch()).count();

    const std::time_t whole_seconds = static_cast<std::time_t>(floor_div(since_epoch, kTicksPerSecond));
    std::tm local{};
    long gmtoff = 0;
    if (localtime_r(&whole_seconds, &local) != nullptr) gmtoff = local.tm_gmtoff;

    // Wall time is UTC plus the zone's offset; adding it to the tick count keeps the
    // sub-second part and sidesteps tm_sec quirks.
    static constexpr std::int64_t kUnixEpoch = days_from_civil(1970, 1, 1) * kTicksPerDay;
    DateTime t;
    t.ticks = kUnixEpoch + since_epoch + static_cast<std::int64_t>(gmtoff) * kTicksPerSecond;
    t.offset_minutes = static_cast<std::int32_t>(gmtoff / 60);
    return t;
}

bool in_calendar(const DateTime& t) {
    if (t.ticks < kMinTicks || t.ticks > kMaxTicks) return false;
    const std::int64_t utc = t.ticks - static_cast<std::int64_t>(t.offset_minutes) * kTicksPerMinute;
    return utc >= kMinTicks && utc <= kMaxTicks;
}

DateTime FakeClock::now() const { return now_; }

std::int64_t FakeClock::ticks_after(double seconds, double& fraction) const {
    // Far beyond the whole calendar; keeps the integer maths below from overflowing.
    constexpr double kMaxSeconds = 4e11;
    if (seconds > kMaxSeconds) seconds = kMaxSeconds;
    if (seconds < -kMaxSeconds) seconds = -kMaxSeconds;

    // Whole seconds go through integers so long shifts lose nothing to double precision.
    const double whole_seconds = std::trunc(seconds);
    const double ticks = (seconds - whole_seconds) * static_cast<double>(kTicksPerSecond) + fraction_;

    // Frame times like 0.01 s are not exact in binary; snap sums that are a hair off a
    // whole tick so the error does not pile up into a lost tick.
    constexpr double kSnap = 1e-6;
    double step = std::floor(ticks);
    const double nearest = std::round(ticks);
    if (std::abs(ticks - nearest) < kSnap) {
        step = nearest;
        fraction = 0.0;
    } else {
        fraction = ticks - step;
    }
    return now_.ticks + static_cast<std::int64_t>(whole_seconds) * kTicksPerSecond + static_cast<std::int64_t>(step);
}

void FakeClock::advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    double fraction = 0.0;
    DateTime next{ticks_after(seconds, fraction), now_.offset_minutes};
    if (!in_calendar(next)) return;  // the end of the calendar: the clock stands still there
    now_ = next;
    fraction_ = fraction;
}

bool FakeClock::set(DateTime t) {
    if (!in_calendar(t)) return false;
    now_ = t;
    fraction_ = 0.0;
    return true;
}

bool FakeClock::shift(double seconds) {
    if (!std::isfinite(seconds)) return false;
    double fraction = 0.0;
    DateTime next{ticks_after(seconds, fraction), now_.offset_minutes};
    if (!in_calendar(next)) return false;
    now_ = next;
    fraction_ = fraction;
    return true;
}

}  // namespace tg
