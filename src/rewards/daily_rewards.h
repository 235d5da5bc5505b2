#pragma once
// The calendar model: the prizes, the claim state kept in the saved-state store, the model's own
// clock and two events. One prize a day: a claim 24 to 48 hours after the last one unlocks the
// next day; 48 hours or more, or the day after the last prize, start again at day 1.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/date_time.h"
#include "platform/event.h"
#include "rewards/reward.h"

namespace tg {

inline constexpr std::int64_t kTicksPerHour = 3600 * kTicksPerSecond;

// What a check of the claim state finds.
struct ClaimState {
    int availableReward = 0;  // day claimable now, 1-based; 0 = none
    int lastReward = 0;       // last claimed day, 0 when a new cycle starts
};
// The day rule: `elapsed` is the time since the last claim (taken as an absolute value, so a
// clock set back also counts); `last` the day claimed then; `prizes` the number of days.
ClaimState claim_state_after(std::int64_t elapsed_ticks, int last, int prizes);

// The calendar model: its prizes, the saved claim state and its own clock.
class DailyRewards : public Component {
    TG_COMPONENT(DailyRewards)
public:
    std::vector<Reward> rewards;  // entry d - 1 for day d
    DateTime lastRewardTime;      // year 1 until read from the store
    int availableReward = 0;
    int lastReward = 0;
    bool keepOpen = true;
    Event<int> onClaimPrize;                           // the day, before the claim is saved
    Event<bool, const std::string&> onInitialize;      // error, message
    std::int64_t debugTime = 0;                        // ticks added to the clock by the debug tools
    DateTime now;

    void awake() override;
    void start() override;
    void on_application_pause(bool paused) override;

    void CheckRewards();
    void ClaimPrize();
    const Reward& GetReward(int day) const;
    // Time left until the next prize: last claim + 24 h - (clock + debug offset); 0 or less when due.
    std::int64_t GetTimeDifference() const;
    // Forgets every claim (the debug reset).
    void Reset();
    // The screen moves the clock on by each frame's unscaled time.
    void TickTime(double seconds);

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("rewards", rewards);
        v.field("availableReward", availableReward);
        v.field("lastReward", lastReward);
        v.field("keepOpen", keepOpen);
        v.operation("CheckRewards", &DailyRewards::CheckRewards);
        v.operation("ClaimPrize", &DailyRewards::ClaimPrize);
        v.operation("Reset", &DailyRewards::Reset);
    }

    static constexpr int kMaxDays = 7;

private:
    DateTime claim_clock() const { return {now.ticks + debugTime, now.offset_minutes}; }
    void set_clock_to_device();
    double tick_fraction_ = 0.0;
    std::string reported_bad_time_;  // an unreadable claim time is reported once
};

}  // namespace tg
