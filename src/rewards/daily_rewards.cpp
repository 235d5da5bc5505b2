/*
 * Keeps the reward calendar: it decides which day can be claimed, records claims in the store and
 * runs its own clock. The clock is set from the device at creation, at start and on return from a
 * pause, and TickTime moves it on in between. CheckRewards reads the last claim from the store and
 * derives the claimable day; ClaimPrize pays that day, saves it and checks again. Time comparisons
 * include the debug offset.
 */
#include "rewards/daily_rewards.h"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "platform/engine.h"
#include "state/keys.h"

namespace tg {

namespace {

// Claims are compared in universal time, so a change of the device's time zone or summer time
// neither unlocks a day early nor skips one.
std::int64_t universal_ticks(const DateTime& t) {
    // Noon at an offset of 120 minutes becomes 10:00 universal time.
    return t.ticks - static_cast<std::int64_t>(t.offset_minutes) * 60 * kTicksPerSecond;
}

}  // namespace

// Counts whole days since the claim. With 7 prizes and day 3 claimed last, 23 hours give {0, 3},
// 30 hours give {4, 3} and 50 hours give {1, 0}.
ClaimState claim_state_after(std::int64_t elapsed_ticks, int last, int prizes) {
    std::int64_t days = std::llabs(elapsed_ticks) / kTicksPerDay;
    if (days == 0) return {0, last};
    // A stored day past the last prize (another build's calendar) also starts a new cycle.
    if (days == 1) return last >= prizes ? ClaimState{1, 0} : ClaimState{last + 1, last};
    return {1, 0};
}

void DailyRewards::set_clock_to_device() {
    now = engine().clock().now();
    tick_fraction_ = 0.0;
}

// The clock is set at creation too, so a screen that checks before this component's start does
// not see year 1.
void DailyRewards::awake() { set_clock_to_device(); }

// The state is checked before onInitialize is raised, so its listeners find availableReward up to
// date.
void DailyRewards::start() {
    set_clock_to_device();
    CheckRewards();
    onInitialize.raise(false, "");
}

void DailyRewards::on_application_pause(bool paused) {
    if (!paused) set_clock_to_device();
    CheckRewards();
}

void DailyRewards::TickTime(double seconds) {
    double whole = 0.0;
    // Carries the part of a tick that does not fit into the next call, so short frames lose no
    // time: two steps of 10.6 ticks add 10 and then 11, leaving 0.2.
    tick_fraction_ = std::modf(tick_fraction_ + seconds * static_cast<double>(kTicksPerSecond), &whole);
    now.ticks += static_cast<std::int64_t>(whole);
}

void DailyRewards::CheckRewards() {
    std::string stored = store().get_string(keys::LastRewardTime);
    lastReward = store().get_int(keys::LastReward);
    if (stored.empty()) {
        availableReward = 1;
        return;
    }
    auto parsed = parse_round_trip(stored);
    if (!parsed) {
        // Only this calendar writes the key; anything unreadable counts as never claimed.
        if (stored != reported_bad_time_)
            log().error("LastRewardTime \"" + stored + "\" is not a date and time; the calendar starts at day 1");
        // Remembers the text so that repeated checks do not log the same error again.
        reported_bad_time_ = stored;
        availableReward = 1;
        lastReward = 0;
        return;
    }
    lastRewardTime = *parsed;
    std::int64_t elapsed = universal_ticks(claim_clock()) - universal_ticks(lastRewardTime);
    log().info(fmt::format(" Last claim was {} hours ago.", elapsed / kTicksPerHour));
    int prizes = static_cast<int>(rewards.size());
    std::int64_t days = std::llabs(elapsed) / kTicksPerDay;
    if (days == 1 && lastReward < prizes) log().info(fmt::format(" Player can claim prize {}", lastReward + 1));
    else if (days >= 2) log().info(" Prize reset ");
    ClaimState s = claim_state_after(elapsed, lastReward, prizes);
    availableReward = s.availableReward;
    lastReward = s.lastReward;
}

void DailyRewards::ClaimPrize() {
    if (availableReward >= 1) {
        // Raised before the store is written, so listeners still find the previous claim there.
        onClaimPrize.raise(availableReward);
        store().set_int(keys::LastReward, availableReward);
        // Saves the clock with the debug offset, the same clock that CheckRewards compares
        // against.
        store().set_string(keys::LastRewardTime, format_round_trip(claim_clock()));
        store().set_int(keys::DebugTime, static_cast<int>(debugTime / kTicksPerHour));
    } else {
        log().error("Error! The player is trying to claim the same reward twice.");
    }
    // With the claim just saved, no whole day has passed, so availableReward drops to 0 and a
    // second call lands in the error branch.
    CheckRewards();
}

// Days count from 1; day 0 or a day past the last prize makes at() throw.
const Reward& DailyRewards::GetReward(int day) const { return rewards.at(static_cast<std::size_t>(day - 1)); }

// A claim made 20 hours ago leaves 4 hours, in ticks.
std::int64_t DailyRewards::GetTimeDifference() const {
    return universal_ticks(lastRewardTime) + kTicksPerDay - universal_ticks(claim_clock());
}

// Clears only the store; availableReward and lastReward keep their values until the next
// CheckRewards.
void DailyRewards::Reset() {
    store().delete_key(keys::LastRewardTime);
    store().delete_key(keys::LastReward);
    store().delete_key(keys::DebugTime);
}

std::optional<FieldProblem> DailyRewards::check_scene_data() const {
    if (rewards.size() != kMaxDays)
        return FieldProblem{"rewards", fmt::format("needs {} prizes, one per day; got {}", kMaxDays, rewards.size())};
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        const Reward& r = rewards[i];
        std::string field = fmt::format("rewards[{}]", i);
        // The last day must pay the truck and the days before it coins.
        bool last = i + 1 == rewards.size();
        const char* unit = last ? "truck" : "coins";
        if (r.unit != unit)
            return FieldProblem{field + ".unit", fmt::format("day {} pays \"{}\", got \"{}\"", i + 1, unit, r.unit)};
        if (r.reward < 0) return FieldProblem{field + ".reward", "a prize amount is 0 or more"};
        if (r.sprite.empty()) return FieldProblem{field + ".sprite", "every prize needs a picture"};
    }
    return std::nullopt;
}

}  // namespace tg
