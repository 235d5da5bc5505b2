#pragma once
// The daily reward calendar's screen: seven day cells, the claim, the coin and truck prize
// pop-ups, and the countdowns. The calendar model sits on the same object. The main menu opens the
// panel through `instance`, `isRewardAvailableNow` and `DailyRewardPanel`.
#include <array>
#include <vector>

#include "platform/audio.h"
#include "platform/component.h"
#include "platform/ui.h"
#include "rewards/daily_reward_ui.h"
#include "rewards/daily_rewards.h"

namespace tg {

// The calendar screen: its day cells, the claim, the prize pop-ups and the countdowns.
class DailyRewardsInterface : public Component {
    TG_COMPONENT(DailyRewardsInterface)
public:
    static inline Handle<DailyRewardsInterface> instance;

    Handle<AudioSource> RewardSound;  // no operation plays it
    Handle<GameObject> DailyRewardPanel;
    Handle<GameObject> SettingPanel;
    int dayNum = 0;  // the day claimable now, 0 = none
    bool isDebug = false;
    Handle<GameObject> panelDebug;
    Handle<Button> buttonAdvanceDay;
    Handle<Button> buttonAdvanceHour;
    Handle<Button> buttonReset;
    Handle<Button> buttonReloadScene;
    Handle<GameObject> panelReward;
    Handle<Text> textReward;
    Handle<Text> dayText;
    Handle<Button> buttonCloseReward;
    Handle<Image> RewardPrizeImage;
    Handle<GameObject> panelRewardCar;
    Handle<Text> textRewardCar;
    Handle<Text> dayTextCar;
    Handle<Image> DayPrizeImage;
    Handle<Text> textTimeDue;                        // no operation uses it
    std::vector<Handle<Text>> totalDaytextTimeDue;   // no operation uses it
    bool readyToClaim = false;
    std::vector<Handle<DailyRewardUI>> dailyRewardsUI;  // the day cells in day order
    Handle<DailyRewards> dailyRewards;
    // Seconds left in each cell's countdown; doubles, since a float a week long loses the 0.02 s steps.
    std::array<double, DailyRewards::kMaxDays> TimerUI{};
    bool vehicleRewardcheck = false;  // no operation uses it
    bool isRewardAvailableNow = false;
    int VSAdChecker = 0;              // no operation uses it

    void on_enable() override;
    void on_disable() override;
    void start() override;
    void update() override;
    void fixed_update() override;
    void on_application_pause(bool paused) override;
    void on_destroy() override;

    void ButtonClaimFunc();
    void BackBtn();
    void SettingBtn();
    void SnapToReward();
    void UpdateUI();
    void CheckUI();
    void OnInitialize(bool error, const std::string& message);
    void OnClaimPrize(int day);
    void VehicleReward();
    Routine rewardpaneloff();
    Routine Carrewardpaneloff();

    // Debug tools.
    void AdvanceDay();
    void AdvanceHour();
    void ResetCalendar();
    void ReloadScene();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("RewardSound", RewardSound);
        v.field("DailyRewardPanel", DailyRewardPanel);
        v.field("SettingPanel", SettingPanel);
        v.field("dayNum", dayNum);
        v.field("isDebug", isDebug);
        v.field("panelDebug", panelDebug);
        v.field("buttonAdvanceDay", buttonAdvanceDay);
        v.field("buttonAdvanceHour", buttonAdvanceHour);
        v.field("buttonReset", buttonReset);
        v.field("buttonReloadScene", buttonReloadScene);
        v.field("panelReward", panelReward);
        v.field("textReward", textReward);
        v.field("dayText", dayText);
        v.field("buttonCloseReward", buttonCloseReward);
        v.field("RewardPrizeImage", RewardPrizeImage);
        v.field("panelRewardCar", panelRewardCar);
        v.field("textRewardCar", textRewardCar);
        v.field("dayTextCar", dayTextCar);
        v.field("DayPrizeImage", DayPrizeImage);
        v.field("textTimeDue", textTimeDue);
        v.field("totalDaytextTimeDue", totalDaytextTimeDue);
        v.field("readyToClaim", readyToClaim);
        v.field("dailyRewardsUI", dailyRewardsUI);
        v.field("vehicleRewardcheck", vehicleRewardcheck);
        v.field("isRewardAvailableNow", isRewardAvailableNow);
        v.field("VSAdChecker", VSAdChecker);
        v.operation("ButtonClaimFunc", &DailyRewardsInterface::ButtonClaimFunc);
        v.operation("BackBtn", &DailyRewardsInterface::BackBtn);
        v.operation("SettingBtn", &DailyRewardsInterface::SettingBtn);
        v.operation("SnapToReward", &DailyRewardsInterface::SnapToReward);
        v.operation("UpdateUI", &DailyRewardsInterface::UpdateUI);
        v.operation("VehicleReward", &DailyRewardsInterface::VehicleReward);
    }

private:
    void set_cell_states();
    void set_countdowns();
    void unlock_truck_now();
    Event<int>::Id claim_listener_ = 0;
    Event<bool, const std::string&>::Id init_listener_ = 0;
    bool truck_reward_pending_ = false;
};

}  // namespace tg
