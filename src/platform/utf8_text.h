#pragma once
// Counting and cutting UTF-8 texts by whole characters (code points), as fields count their
// limits: a byte count would let half a character in, or cut a name in the middle of one.
#include <cstddef>
#include <string_view>

namespace tg {

inline bool utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The number of characters in `s`.
inline std::size_t utf8_length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        if (!utf8_continuation(c)) ++n;
    return n;
}

// The first `characters` whole characters of `s` (all of it when it is shorter).
inline std::string_view utf8_prefix(std::string_view s, std::size_t characters) {
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        if (utf8_continuation(s[i])) continue;
        if (characters == 0) break;
        --characters;
    }
    return s.substr(0, i);
}

// Where the last character of `s` starts (0 for an empty text).
inline std::size_t utf8_last_start(std::string_view s) {
    if (s.empty()) return 0;
    std::size_t n = s.size() - 1;
    while (n > 0 && utf8_continuation(s[n])) --n;
    return n;
}

}  // namespace tg
