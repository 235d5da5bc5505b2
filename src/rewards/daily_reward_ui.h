#pragma once
// One day of the calendar: its claim button, its claimed mark, the highlight and turning sun of
// the day that can be claimed now, and the countdown to the day.
#include "platform/component.h"
#include "platform/ui.h"
#include "rewards/reward.h"

namespace tg {

// One day cell of the calendar: its claim button, claimed mark, highlight and countdown.
class DailyRewardUI : public Component {
    TG_COMPONENT(DailyRewardUI)
public:
    enum DailyRewardState { UNCLAIMED_AVAILABLE = 0, UNCLAIMED_UNAVAILABLE = 1, CLAIMED = 2 };

    Handle<GameObject> BtnClaimed;
    Handle<GameObject> BtnGetIt;
    Handle<GameObject> SelectedOutline;
    Handle<GameObject> SunWheel;  // carries the Animation that plays on the day to claim
    Handle<Text> TimerTxt;
    // What the cell shows of its prize; each may be absent.
    Handle<Text> DayTxt;
    Handle<Text> RewardTxt;
    Handle<Image> RewardImg;
    int day = 0;  // 1-based, given by the calendar
    Reward reward;
    int state = UNCLAIMED_UNAVAILABLE;

    // Shows the cell's state; a claimed cell also closes the calendar panel.
    void Refresh();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("BtnClaimed", BtnClaimed);
        v.field("BtnGetIt", BtnGetIt);
        v.field("SelectedOutline", SelectedOutline);
        v.field("SunWheel", SunWheel);
        v.field("TimerTxt", TimerTxt);
        v.field("DayTxt", DayTxt);
        v.field("RewardTxt", RewardTxt);
        v.field("RewardImg", RewardImg);
        v.field("day", day);
        v.field("reward", reward);
        v.field("state", state);
        v.operation("Refresh", &DailyRewardUI::Refresh);
    }
};

// The text of a countdown: total hours, minutes and seconds, each of two digits at least
// (86400 s is "24:00:00", a week "168:00:00"); below 0 it reads as 0.
std::string time_span_text(double seconds);

}  // namespace tg
