#pragma once
// std::from_chars for float and double where the standard library lacks it (libc++ before 17,
// the web compiler's): the same grammar (an optional '-', decimal digits with an optional
// point and exponent, or inf / infinity / nan, no leading space or '+'), read by strtod in the
// "C" locale. Elsewhere it is std::from_chars itself.
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

namespace tg {

namespace number_chars_detail {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the longest number at `first` ends (first itself when there is none).
inline const char* number_end(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    auto word = [&](const char* w) {
        const char* q = p;
        for (; *w; ++w, ++q)
            if (q == last || lower(*q) != *w) return static_cast<const char*>(nullptr);
        return q;
    };
    if (const char* q = word("infinity")) return q;
    if (const char* q = word("inf")) return q;
    if (const char* q = word("nan")) {
        // nan(chars) as strtod reads it
        if (q != last && *q == '(') {
            const char* r = q + 1;
            while (r != last && (is_digit(*r) || (lower(*r) >= 'a' && lower(*r) <= 'z') || *r == '_')) ++r;
            if (r != last && *r == ')') return r + 1;
        }
        return q;
    }
    const char* digits = p;
    while (p != last && is_digit(*p)) ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* frac = ++p;
        while (p != last && is_digit(*p)) ++p;
        any = any || p != frac;
    }
    if (!any) return first;
    if (p != last && lower(*p) == 'e') {
        const char* e = p + 1;
        if (e != last && (*e == '+' || *e == '-')) ++e;
        const char* exp_digits = e;
        while (e != last && is_digit(*e)) ++e;
        if (e != exp_digits) p = e;
    }
    return p;
}

}  // namespace number_chars_detail

// The stand-in, built everywhere so its tests hold it to the standard library's answers.
template <class T>
std::from_chars_result from_chars_by_strtod(const char* first, const char* last, T& value) {
    const char* end = number_chars_detail::number_end(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &stop))
                                     : static_cast<T>(std::strtod(text.c_str(), &stop));
    if (errno == ERANGE) return {end, std::errc::result_out_of_range};
    value = v;
    return {first + (stop - text.c_str()), std::errc()};
}

template <class T>
std::from_chars_result from_chars_real(const char* first, const char* last, T& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 17000
    return from_chars_by_strtod(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace tg
