// The web build reads decimal numbers with a stand-in for std::from_chars: it must give the
// standard library's answer for every text the game reads (scripts, records, options).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "platform/number_chars.h"

using namespace tg;

namespace {

template <class T>
void expect_same_as_library(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    T want = T(-7), got = T(-7);  // unchanged on failure
    std::from_chars_result a = std::from_chars(first, last, want);
    std::from_chars_result b = from_chars_by_strtod(first, last, got);
    SCOPED_TRACE("\"" + text + "\"");
    EXPECT_EQ(b.ec, a.ec);
    EXPECT_EQ(b.ptr - first, a.ptr - first);
    if (a.ec == std::errc()) {
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << want << " vs " << got;
        }
    } else {
        EXPECT_EQ(got, T(-7));
    }
}

TEST(NumberChars, MatchesTheStandardLibrary) {
    const char* texts[] = {
        "0", "-0", "1", "42", "3.25", "-3.25", ".5", "5.", "-.5", "1e3", "1E3", "1e+3", "2.5e-3", "1e", "1e+",
        "0.1", "0.30000000000000004", "123456789012345678901234567890", "1.17549435e-38", "3.4028235e38",
        "1e39", "1e400", "-1e400", "inf", "-inf", "INF", "infinity", "Infinity", "infin", "nan", "NaN", "-nan",
        "", "-", ".", "+1", " 1", "1 ", "abc", "0x10", "1.5.5", "12abc", "--1", "e5", "1,5", "7.25 rest",
    };
    for (const char* t : texts) {
        expect_same_as_library<double>(t);
        expect_same_as_library<float>(t);
    }
}

TEST(NumberChars, ReadsOnlyTheGivenRange) {
    // The texts the game hands over are not zero-terminated: a number must stop at `last`.
    const char buf[] = "12.5e3";
    double v = 0.0;
    std::from_chars_result r = from_chars_by_strtod(buf, buf + 4, v);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.ptr, buf + 4);
    EXPECT_DOUBLE_EQ(v, 12.5);
}

}  // namespace
