/*
 * Draws one calendar cell from its day, reward and state, and formats countdown times. Refresh
 * must be called after those fields change, as nothing here watches them. The scene check
 * guarantees the parts that Refresh uses without testing, while the day, reward and picture
 * widgets may be absent.
 */
#include "rewards/daily_reward_ui.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/render.h"
#include "rewards/daily_rewards_interface.h"

namespace tg {

std::string time_span_text(double seconds) {
    // A time span keeps whole milliseconds; its parts are then whole hours, minutes and seconds.
    long long ms = seconds > 0.0 ? std::llround(seconds * 1000.0) : 0;
    // For example, 3661.5 s is 3661500 ms, cut to 3661 s, and reads "01:01:01". Hours are not
    // wrapped at 24.
    long long s = ms / 1000;
    return fmt::format("{:02}:{:02}:{:02}", s / 3600, (s / 60) % 60, s % 60);
}

void DailyRewardUI::Refresh() {
    if (DayTxt) DayTxt->text = fmt::format("DAY {}", day);
    if (RewardTxt) RewardTxt->text = reward.unit == "truck" ? "TRUCK 6" : fmt::format("{}", reward.reward);
    if (RewardImg) RewardImg->sprite = reward.sprite;
    bool available = state == UNCLAIMED_AVAILABLE;
    BtnGetIt->set_active(available);
    BtnClaimed->set_active(state == CLAIMED);
    SelectedOutline->set_active(available);
    if (auto* wheel = SunWheel->get_component<Animation>()) {
        if (available) wheel->play();
        else wheel->pause();
    }
    // Needs the DailyRewardsInterface instance and its panel to exist by the time a claimed cell
    // is refreshed.
    if (state == CLAIMED) DailyRewardsInterface::instance->DailyRewardPanel->set_active(false);
}

std::optional<FieldProblem> DailyRewardUI::check_scene_data() const {
    if (!BtnClaimed) return FieldProblem{"BtnClaimed", "is not set"};
    if (!BtnGetIt) return FieldProblem{"BtnGetIt", "is not set"};
    if (!SelectedOutline) return FieldProblem{"SelectedOutline", "is not set"};
    if (!SunWheel) return FieldProblem{"SunWheel", "is not set"};
    if (!SunWheel->get_component<Animation>()) return FieldProblem{"SunWheel", "needs an Animation to turn"};
    if (!TimerTxt) return FieldProblem{"TimerTxt", "is not set"};
    return std::nullopt;
}

}  // namespace tg
