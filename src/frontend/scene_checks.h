#pragma once
// Checks of menu scene data that several controllers share: web addresses and slider ranges.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui.h"

namespace tg {

// Why `url` is not an address the game may hand to the system browser or share sheet: only
// https with a plain host, and nothing that a shell or a URL parser could read differently.
std::optional<std::string> web_address_problem(const std::string& url);

// What a slider of the menu must allow.
struct SliderRule {
    float lowest;   // its minimum may not be below this
    float highest;  // its maximum may not be above this
    std::vector<float> holds;  // values the code sets it to
};
inline constexpr float kAnyAge = 120.0f;
inline const SliderRule kAgeRange{0.0f, kAnyAge, {}};
inline const SliderRule kTrafficRange{0.0f, 50.0f, {5.0f, 8.0f, 10.0f}};

// A problem with a whole-number slider's range, naming `field`.
std::optional<FieldProblem> check_slider_range(const Handle<Slider>& slider, const std::string& field,
                                               const SliderRule& rule);

}  // namespace tg
