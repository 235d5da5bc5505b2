/*
 * Drives the calendar screen from the model on the same object. It moves the model's clock on each
 * frame, listens to its two events, and turns availableReward and lastReward into cell states,
 * countdowns and an open or closed panel. UpdateUI has the model check the claim state first,
 * while CheckUI shows the state as it stands; both set the cell states and dayNum before the
 * countdowns, which read them. A claim runs from ButtonClaimFunc through the model's event to
 * OnClaimPrize, which pays coins at once and a truck after a short delay. Until that truck is
 * given, truck_reward_pending_ lets a pause or the object's end hand it over early.
 */
#include "rewards/daily_rewards_interface.h"

#include <algorithm>

#include <fmt/format.h>

#include "frontend/main_menu_script.h"
#include "platform/engine.h"
#include "rewards/truck_prize.h"
#include "services/transitions.h"
#include "state/progress.h"

namespace tg {

namespace {

constexpr double kDaySeconds = 86400.0;
constexpr float kPopupSeconds = 3.0f;
constexpr float kTruckRewardDelay = 1.0f;

// The calendar opens by itself only over the main menu. A scene without a main menu (a test
// bench, a later screen) simply has none showing.
bool main_menu_showing() {
    MainMenuScript* menu = MainMenuScript::instance.get();
    return menu && menu->MainmenuPanel && menu->MainmenuPanel->active_in_hierarchy();
}

}  // namespace

// The listener ids are kept for on_disable. Without that removal, enabling the object a second
// time would leave two listeners, and one claim would pay its coins twice.
void DailyRewardsInterface::on_enable() {
    instance = this;
    dailyRewards = get_component<DailyRewards>();
    if (!dailyRewards) return;
    Handle<DailyRewardsInterface> self(this);
    claim_listener_ = dailyRewards->onClaimPrize.add([self](int day) { self->OnClaimPrize(day); });
    init_listener_ = dailyRewards->onInitialize.add(
        [self](bool error, const std::string& message) { self->OnInitialize(error, message); });
}

void DailyRewardsInterface::on_disable() {
    if (!dailyRewards) return;
    dailyRewards->onClaimPrize.remove(claim_listener_);
    dailyRewards->onInitialize.remove(init_listener_);
}

void DailyRewardsInterface::start() {
    // Cells and prizes are paired by position: cell 0 becomes day 1. check_scene_data asks for
    // equal counts; with fewer cells, at() throws.
    for (std::size_t i = 0; i < dailyRewards->rewards.size(); ++i) {
        DailyRewardUI& cell = *dailyRewardsUI.at(i);
        cell.day = static_cast<int>(i) + 1;
        cell.reward = dailyRewards->GetReward(cell.day);
    }
    if (panelDebug) panelDebug->set_active(isDebug);
    Handle<DailyRewardsInterface> self(this);
    // The close button is used untested because check_scene_data requires it; the debug buttons
    // may be absent.
    buttonCloseReward->add_listener([self] { self->panelReward->set_active(false); });
    if (buttonAdvanceDay) buttonAdvanceDay->add_listener([self] { self->AdvanceDay(); });
    if (buttonAdvanceHour) buttonAdvanceHour->add_listener([self] { self->AdvanceHour(); });
    if (buttonReset) buttonReset->add_listener([self] { self->ResetCalendar(); });
    if (buttonReloadScene) buttonReloadScene->add_listener([self] { self->ReloadScene(); });
    // Comes after the loop above, since the cell states are worked out from each cell's day.
    UpdateUI();
}

void DailyRewardsInterface::update() {
    // Unscaled time keeps the model's clock running when the game's time scale is slowed or
    // stopped.
    dailyRewards->TickTime(engine().time().unscaled_delta);
    // While readyToClaim holds, a due prize is not checked again on each frame. UpdateUI then sets
    // the flag from what the model's check found.
    if (!readyToClaim && dailyRewards->GetTimeDifference() <= 0) {
        readyToClaim = true;
        UpdateUI();
    }
}

// Between refreshes the waiting cells count down on TimerUI alone, stopping at 0; set_countdowns
// bases them on the model's clock again.
void DailyRewardsInterface::fixed_update() {
    for (std::size_t i = 0; i < dailyRewardsUI.size() && i < TimerUI.size(); ++i) {
        DailyRewardUI& cell = *dailyRewardsUI[i];
        if (cell.state != DailyRewardUI::UNCLAIMED_UNAVAILABLE) continue;
        TimerUI[i] = std::max(0.0, TimerUI[i] - kFixedStep);
        cell.TimerTxt->text = time_span_text(TimerUI[i]);
    }
}

// A truck won a moment before the game goes away is still given.
void DailyRewardsInterface::on_application_pause(bool paused) {
    if (paused && truck_reward_pending_) {
        // The delayed call is cancelled first, or it would give the truck a second time.
        cancel_invoke("VehicleReward");
        VehicleReward();
    }
}

void DailyRewardsInterface::on_destroy() {
    if (truck_reward_pending_) VehicleReward();
}

void DailyRewardsInterface::set_cell_states() {
    isRewardAvailableNow = false;
    for (auto& h : dailyRewardsUI) {
        DailyRewardUI& cell = *h;
        // The claimable day is tested first because it also lies above lastReward. With lastReward
        // 2 and availableReward 3, days 1 and 2 are claimed, 3 is available and 4 onwards wait. An
        // availableReward of 0 matches no cell, as days start at 1.
        if (cell.day == dailyRewards->availableReward) {
            cell.state = DailyRewardUI::UNCLAIMED_AVAILABLE;
            isRewardAvailableNow = true;
        } else if (dailyRewards->lastReward < cell.day) {
            cell.state = DailyRewardUI::UNCLAIMED_UNAVAILABLE;
        } else {
            cell.state = DailyRewardUI::CLAIMED;
        }
        cell.Refresh();
    }
}

// Each waiting day counts down to the moment it can be claimed: with a day claimable now, one
// more day per cell; with none, from the next prize's time on.
void DailyRewardsInterface::set_countdowns() {
    // Ticks become seconds, and an overdue prize counts as 0 rather than a negative wait.
    double next = std::max(0.0, static_cast<double>(dailyRewards->GetTimeDifference()) / kTicksPerSecond);
    for (std::size_t i = 0; i < dailyRewardsUI.size() && i < TimerUI.size(); ++i) {
        DailyRewardUI& cell = *dailyRewardsUI[i];
        switch (cell.state) {
            case DailyRewardUI::UNCLAIMED_AVAILABLE:
                TimerUI[i] = 0.0;
                cell.TimerTxt->text.clear();
                break;
            case DailyRewardUI::CLAIMED:
                TimerUI[i] = 0.0;
                cell.TimerTxt->text = "CLAIMED";
                break;
            default:
                // With day 3 claimable, day 4 shows 24:00:00 and day 5 48:00:00. With none
                // claimable, lastReward 2 and an hour to go, day 3 shows 01:00:00 (3600 + 86400 *
                // 0) and day 4 25:00:00.
                TimerUI[i] = dayNum > 0 ? kDaySeconds * (cell.day - dayNum)
                                        : next + kDaySeconds * (cell.day - dailyRewards->lastReward - 1);
                cell.TimerTxt->text = time_span_text(TimerUI[i]);
        }
    }
}

void DailyRewardsInterface::UpdateUI() {
    dailyRewards->CheckRewards();
    set_cell_states();
    // Must follow set_cell_states: refreshing a claimed cell closes the panel, which would undo an
    // earlier opening.
    if (isRewardAvailableNow && main_menu_showing()) DailyRewardPanel->set_active(true);
    readyToClaim = isRewardAvailableNow;
    dayNum = dailyRewards->availableReward;
    set_countdowns();
}

// Used after a claim: unlike UpdateUI it neither runs the model's check nor opens the panel.
void DailyRewardsInterface::CheckUI() {
    set_cell_states();
    readyToClaim = isRewardAvailableNow;
    dayNum = dailyRewards->availableReward;
    set_countdowns();
}

void DailyRewardsInterface::OnInitialize(bool error, const std::string&) {
    if (error) return;
    UpdateUI();
    // Overrides UpdateUI's choice whether or not the main menu is showing: the panel stays open
    // for a claimable prize or when keepOpen is set.
    DailyRewardPanel->set_active(dailyRewards->availableReward > 0 || dailyRewards->keepOpen);
    if (!readyToClaim && dailyRewards->GetTimeDifference() <= 0) {
        readyToClaim = true;
        UpdateUI();
    }
}

void DailyRewardsInterface::ButtonClaimFunc() {
    dailyRewards->ClaimPrize();
    readyToClaim = false;
    CheckUI();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
    const Reward& r = dailyRewards->GetReward(day);
    // The day number, not the prize's unit, selects the truck. The early return means the amount
    // shown for that day is never added as coins.
    if (day == DailyRewards::kMaxDays) {
        DayPrizeImage->sprite = r.sprite;
        panelRewardCar->set_active(true);
        start_routine("Carrewardpaneloff", Carrewardpaneloff());
        textRewardCar->text = "ENJOY YOUR REWARD  " + std::to_string(r.reward);
        dayTextCar->text = "DAY " + std::to_string(day);
        truck_reward_pending_ = true;
        invoke(&DailyRewardsInterface::VehicleReward, kTruckRewardDelay, "VehicleReward");
        return;
    }
    RewardPrizeImage->sprite = r.sprite;
    panelReward->set_active(true);
    start_routine("rewardpaneloff", rewardpaneloff());
    if (r.reward > 0) {
        textReward->text = "YOU GOT NOW  " + std::to_string(r.reward);
        dayText->text = "DAY " + std::to_string(day);
        Progress(store()).earn(r.reward);
    }
}

void DailyRewardsInterface::VehicleReward() {
    // Cleared before the prize is given, so a later pause or destroy does not give it again.
    truck_reward_pending_ = false;
    log().info("DaiyReward Called");
    give_daily_truck_prize(store(), log());
}

Routine DailyRewardsInterface::rewardpaneloff() { return timed_hide(panelReward, kPopupSeconds); }
Routine DailyRewardsInterface::Carrewardpaneloff() { return timed_hide(panelRewardCar, kPopupSeconds); }

void DailyRewardsInterface::BackBtn() { DailyRewardPanel->set_active(false); }

void DailyRewardsInterface::SettingBtn() {
    DailyRewardPanel->set_active(false);
    SettingPanel->set_active(true);
}

// Only logs a 0-based cell index, capped at the last cell: with seven cells, lastReward 2 logs 2
// and lastReward 7 logs 6.
void DailyRewardsInterface::SnapToReward() {
    int last_cell = static_cast<int>(dailyRewardsUI.size()) - 1;
    log().info(fmt::format("Last Reward id is={}", std::min(dailyRewards->lastReward, last_cell)));
}

// Shifts the debug offset, not the clock itself. With 5 hours left, one press makes 43 hours since
// the last claim, so the next day unlocks; a second makes 67, past the 48-hour limit, and the
// cycle starts again at day 1.
void DailyRewardsInterface::AdvanceDay() {
    dailyRewards->debugTime += kTicksPerDay;
    UpdateUI();
}

void DailyRewardsInterface::AdvanceHour() {
    dailyRewards->debugTime += kTicksPerHour;
    UpdateUI();
}

// Leaves the redraw to the next update(): with the last claim back in year 1 the time difference
// is far below 0, and with readyToClaim false that triggers UpdateUI.
void DailyRewardsInterface::ResetCalendar() {
    dailyRewards->Reset();
    dailyRewards->debugTime = 0;
    dailyRewards->lastRewardTime = DateTime{};
    readyToClaim = false;
}

void DailyRewardsInterface::ReloadScene() { engine().load_scene_async(engine().active_scene_name()); }

// Returns the first problem found, or nothing when the scene is usable. The model is looked up
// here because dailyRewards is filled only in on_enable.
std::optional<FieldProblem> DailyRewardsInterface::check_scene_data() const {
    const DailyRewards* model = game_object().get_component<DailyRewards>();
    if (!model) return FieldProblem{"dailyRewards", "the calendar needs a DailyRewards on its own object"};
    struct Wired {
        const char* field;
        bool set;
    };
    // These handles are used elsewhere without a test, so each must be set.
    for (const Wired& w : {Wired{"DailyRewardPanel", bool(DailyRewardPanel)}, Wired{"panelReward", bool(panelReward)},
                           Wired{"textReward", bool(textReward)}, Wired{"dayText", bool(dayText)},
                           Wired{"buttonCloseReward", bool(buttonCloseReward)},
                           Wired{"RewardPrizeImage", bool(RewardPrizeImage)},
                           Wired{"panelRewardCar", bool(panelRewardCar)}, Wired{"textRewardCar", bool(textRewardCar)},
                           Wired{"dayTextCar", bool(dayTextCar)}, Wired{"DayPrizeImage", bool(DayPrizeImage)}})
        if (!w.set) return FieldProblem{w.field, "is not set"};
    if (isDebug && !panelDebug) return FieldProblem{"panelDebug", "the debug tools are on but have no panel"};
    // Prizes the model cannot use are its own to report.
    if (model->check_scene_data()) return std::nullopt;
    if (dailyRewardsUI.size() != model->rewards.size())
        return FieldProblem{"dailyRewardsUI", fmt::format("needs one day cell per prize ({}), got {}",
                                                          model->rewards.size(), dailyRewardsUI.size())};
    for (std::size_t i = 0; i < dailyRewardsUI.size(); ++i) {
        if (!dailyRewardsUI[i]) return FieldProblem{fmt::format("dailyRewardsUI[{}]", i), "is not set"};
        // Compares each cell with those before it. A cell shared by days 2 and 5 would end up as
        // day 5 in start(), leaving day 2 with no cell.
        for (std::size_t j = 0; j < i; ++j)
            if (dailyRewardsUI[j] == dailyRewardsUI[i])
                return FieldProblem{fmt::format("dailyRewardsUI[{}]", i), "names a cell that an earlier day has"};
    }
    return std::nullopt;
}

}  // namespace tg
