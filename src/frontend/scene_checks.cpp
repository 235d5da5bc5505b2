/*
 * Checks web addresses and slider ranges that come from scene data. Both functions stop at the
 * first problem and return it; an empty optional means the value passed. Neither keeps any state.
 */
#include "frontend/scene_checks.h"

#include <fmt/format.h>

namespace tg {

std::optional<std::string> web_address_problem(const std::string& url) {
    const std::string scheme = "https://";
    if (url.rfind(scheme, 0) != 0) return "expected an https:// address, got \"" + url + "\"";
    // With no slash after the scheme, the rest is the host. A slash at index 19 gives 19 - 8 = 11
    // characters.
    std::size_t host_end = url.find('/', scheme.size());
    std::string host = url.substr(scheme.size(), host_end == std::string::npos ? std::string::npos : host_end - scheme.size());
    // The allowed set has no colon or at sign, so a port or user name is refused too.
    if (host.empty() || host.front() == '.' || host.front() == '-' || host.find("..") != std::string::npos ||
        host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-") != std::string::npos)
        return "\"" + url + "\" needs a plain lower-case host name";
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '\'' || c == '\\' || c == '<' || c == '>' || c == '`')
            return "\"" + url + "\" holds a character that addresses do not carry unescaped";
    }
    return std::nullopt;
}

std::optional<FieldProblem> check_slider_range(const Handle<Slider>& slider, const std::string& field,
                                               const SliderRule& rule) {
    Slider* s = slider.get();
    if (!s) return FieldProblem{field, "is not set"};
    if (!s->whole_numbers) return FieldProblem{field, "the slider must take whole numbers (\"wholeNumbers\": true)"};
    // The negated comparison also refuses equal ends and NaN.
    if (!(s->min_value < s->max_value) || s->min_value < rule.lowest || s->max_value > rule.highest)
        return FieldProblem{field, fmt::format("range {} to {} is not within {} to {}", s->min_value, s->max_value,
                                               rule.lowest, rule.highest)};
    // Both ends count as inside: 5 to 10 holds 5, 8 and 10, while 6 to 20 fails at 5.
    for (float v : rule.holds)
        if (v < s->min_value || v > s->max_value)
            return FieldProblem{field, fmt::format("range {} to {} must hold {}", s->min_value, s->max_value, v)};
    return std::nullopt;
}

}  // namespace tg
