#include "rewards/truck_cooldowns.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "platform/engine.h"
#include "state/keys.h"

namespace tg {

namespace {
constexpr std::uint64_t kTicksPerMs = 10000;
}

std::string cooldown_text(float seconds_left) {
    // Whole seconds first, so a rounded-up 59.6 s reads as the next minute, not ": 60".
    auto total = static_cast<long long>(std::llround(std::max(seconds_left, 0.0f)));
    long long h = total / 3600, m = total % 3600 / 60, s = total % 60;
    return fmt::format("{}:{:02}: {:02}", h, m, s);
}

std::optional<std::uint64_t> parse_click_ticks(const std::string& text) {
    std::uint64_t v = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end) return std::nullopt;
    return v;
}

std::uint64_t TruckCooldown::now_ticks() const {
    return static_cast<std::uint64_t>(engine().clock().now().ticks);
}

void TruckCooldown::save_click_time() {
    store().set_string(keys::indexed(keys::LastTimeClicked, number_), std::to_string(lastTimeClicked));
}

void TruckCooldown::start() {
    if (store().get_int(keys::indexed(keys::FirstTime, number_)) == 0) {
        save_click_time();
        store().set_int(keys::indexed(keys::FirstTime, number_), 1);
    }
    std::string key = keys::indexed(keys::LastTimeClicked, number_);
    std::string saved = store().get_string(key);
    if (auto ticks = parse_click_ticks(saved)) {
        lastTimeClicked = *ticks;
    } else {
        // Only digits are ever written; anything else counts as never granted, and stays as found.
        log().error(fmt::format("{}: {} holds \"{}\", not a time; the advert is ready", type_name(), key, saved));
        lastTimeClicked = 0;
    }
}

float TruckCooldown::seconds_left() {
    std::uint64_t now = now_ticks();
    if (now < lastTimeClicked) {
        // The clock was set back past the last grant: the wait starts again from now, so turning
        // the clock back neither skips the wait nor makes it longer than one full wait.
        lastTimeClicked = now;
        save_click_time();
    }
    std::uint64_t elapsed_ms = (now - lastTimeClicked) / kTicksPerMs;
    return (msToWait - static_cast<float>(elapsed_ms)) / 1000.0f;
}

bool TruckCooldown::ready() {
    if (seconds_left() < 0.0f) {
        checkunlockreward = true;
        return true;
    }
    return false;
}

void TruckCooldown::click() {
    lastTimeClicked = now_ticks();
    save_click_time();
}

void TruckCooldown::update() {
    if (ready()) {
        TimerVS->text.assign(1, kReadyText);
        return;
    }
    std::string t = cooldown_text(seconds_left());
    TimerVS->text = t;
    RewardStatusText->text = fmt::format("{}{}", kStatusLead, t);
}

}  // namespace tg
