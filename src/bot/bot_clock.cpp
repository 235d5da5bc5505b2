/*
 * Reads the countdown text as whole seconds, trying the "Sec" ending first and the colon form
 * second. Both go through one strict digit parser, so a text that fits neither gives nothing
 * instead of a wrong number.
 */
#include "bot/bot_clock.h"

#include <charconv>

#include "platform/ui.h"

namespace tg {

namespace {

std::optional<int> whole_number(std::string_view digits) {
    int n = 0;
    // The front check turns away "-5", which from_chars would accept. Six digits at most keep
    // minutes * 60 far inside an int.
    if (digits.empty() || digits.size() > 6 || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (err != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<int> countdown_seconds(std::string_view shown) {
    constexpr std::string_view kSec = "Sec";
    if (shown.size() > kSec.size() && shown.substr(shown.size() - kSec.size()) == kSec)
        return whole_number(shown.substr(0, shown.size() - kSec.size()));
    std::size_t colon = shown.find(':');
    // Exactly two characters must follow the colon: "3:50" gives 4 - 1 = 3 and passes, "3:5" gives
    // 2 and does not.
    if (colon == std::string_view::npos || shown.size() - colon != 3) return std::nullopt;
    std::optional<int> minutes = whole_number(shown.substr(0, colon));
    std::optional<int> seconds = whole_number(shown.substr(colon + 1));
    if (!minutes || !seconds || *seconds > 59) return std::nullopt;
    return *minutes * 60 + *seconds;
}

std::optional<int> countdown_on_screen(const Handle<Text>& text) {
    if (!text || !text->is_active_and_enabled()) return std::nullopt;
    return countdown_seconds(text->text);
}

}  // namespace tg
