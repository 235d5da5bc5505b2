#pragma once
// The truck garage: six trucks to browse, each with its name, price or ownership and four stat
// bars; a locked truck is bought with coins or unlocked by a rewarded advert (gated by that truck's
// cooldown timer); Next stores the chosen truck and moves on to mode selection behind the loading
// panel. The advert reward routing and the calendar's truck prize reach it through `instance`.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace tg {

struct RewardedRequest;

class VehicleSelection : public Component {
    TG_COMPONENT(VehicleSelection)
public:
    static inline Handle<VehicleSelection> instance;

    AsyncHandle async;  // no operation loads a scene
    std::string click;  // no operation plays it; the click is SoundManager's
    Handle<Camera> mainCamera;
    bool isLocked = false;
    Handle<Text> TotalEarningTxt;
    Handle<Text> vehiclepricetxt;
    glm::vec3 cameraOffset{0.0f};  // no operation uses it
    int activeObjectIdx = 0;
    Handle<GameObject> rightButton;
    Handle<GameObject> leftButton;
    std::vector<Handle<Button>> ChooseTruckBtns;  // first child of each: its selection marker
    std::vector<Handle<GameObject>> vehicleList;
    std::vector<Handle<GameObject>> vehicles;      // the models on the stage
    Handle<Text> TruckNumberTxt;
    // Prices, stats and names: scene values where the scene gives them, else the truck file's.
    std::vector<int> vehicleprice;  // shown
    int Vehicle2Price = 0;          // charged
    int Vehicle3Price = 0;
    int Vehicle4Price = 0;
    int Vehicle5Price = 0;
    int Vehicle6Price = 0;
    std::vector<int> speed;
    std::vector<int> handling;
    std::vector<int> grip;
    std::vector<int> brake;
    std::vector<std::string> truckNames;
    Handle<Image> Speedfill;
    Handle<Image> handlingfill;
    Handle<Image> Gripfill;
    Handle<Image> Brakefill;
    Handle<GameObject> unlockDialog;
    Handle<GameObject> insuficientCash;
    Handle<GameObject> internetPanel;
    Handle<GameObject> adnotavailpanel;
    Handle<GameObject> rewardstatuspanel;  // no operation shows or hides it
    Handle<GameObject> vehcicleselectionPanel;
    Handle<GameObject> vehicleSelectionScript;  // no operation uses it
    Handle<GameObject> mainMenuPanel;
    Handle<GameObject> MainMenuScript;
    Handle<GameObject> ModePanel;
    Handle<GameObject> ModeSelectionScript;
    Handle<GameObject> buyBtn;
    Handle<GameObject> SelectBtn;  // no operation uses it
    Handle<GameObject> AdBtn1, AdBtn2, AdBtn3, AdBtn4, AdBtn5;
    Handle<GameObject> RemainingTimebar1, RemainingTimebar2, RemainingTimebar3, RemainingTimebar4, RemainingTimebar5;
    Handle<GameObject> backbutton;  // no operation uses it
    Handle<GameObject> StartPos;
    Handle<GameObject> Mcam;
    Handle<GameObject> Vcam;
    int i = 0;  // no operation uses it
    bool RewardCheck = false;
    Handle<GameObject> LoadingPanel;
    Handle<Slider> slider;
    Handle<Text> LoadingText;

    void awake() override;
    void on_enable() override;
    void update() override;
    void on_destroy() override;

    void Truck1();
    void Truck2();
    void Truck3();
    void Truck4();
    void Truck5();
    void Truck6();
    void RightFun();
    void LeftFun();
    void NextBtnFun();
    void BackButtonFun();
    void UnlockYesFun();
    void UnlockNoBtn();
    void CashOKBtnFun();
    void OnVsReward1();
    void OnVsReward2();
    void OnVsReward3();
    void OnVsReward4();
    void OnVsReward5();
    void Reward();
    void AdNotAvailable();
    void GiveReward();
    void GiveTruckRewardOnDailyReward();

    void setLocks();
    void showDialogs();
    void unlockFunction();
    Routine LoadingProgress(float maxLoadingTime);
    Routine loadloading();
    Routine OffDialog();
    Routine OffDialog1();

    // The charged price of truck `index` (1 to 5); truck 1 is never sold.
    int charged_price(int index) const;
    bool owned(int index) const;

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("mainCamera", mainCamera);
        v.field("isLocked", isLocked);
        v.field("TotalEarningTxt", TotalEarningTxt);
        v.field("vehiclepricetxt", vehiclepricetxt);
        v.field("cameraOffset", cameraOffset);
        v.field("activeObjectIdx", activeObjectIdx);
        v.field("rightButton", rightButton);
        v.field("leftButton", leftButton);
        v.field("ChooseTruckBtns", ChooseTruckBtns);
        v.field("vehicleList", vehicleList);
        v.field("vehicles", vehicles);
        v.field("TruckNumberTxt", TruckNumberTxt);
        v.field("vehicleprice", vehicleprice);
        v.field("Vehicle2Price", Vehicle2Price);
        v.field("Vehicle3Price", Vehicle3Price);
        v.field("Vehicle4Price", Vehicle4Price);
        v.field("Vehicle5Price", Vehicle5Price);
        v.field("Vehicle6Price", Vehicle6Price);
        v.field("speed", speed);
        v.field("handling", handling);
        v.field("grip", grip);
        v.field("brake", brake);
        v.field("truckNames", truckNames);
        v.field("Speedfill", Speedfill);
        v.field("handlingfill", handlingfill);
        v.field("Gripfill", Gripfill);
        v.field("Brakefill", Brakefill);
        v.field("unlockDialog", unlockDialog);
        v.field("insuficientCash", insuficientCash);
        v.field("internetPanel", internetPanel);
        v.field("adnotavailpanel", adnotavailpanel);
        v.field("rewardstatuspanel", rewardstatuspanel);
        v.field("vehcicleselectionPanel", vehcicleselectionPanel);
        v.field("vehicleSelectionScript", vehicleSelectionScript);
        v.field("mainMenuPanel", mainMenuPanel);
        v.field("MainMenuScript", MainMenuScript);
        v.field("ModePanel", ModePanel);
        v.field("ModeSelectionScript", ModeSelectionScript);
        v.field("buyBtn", buyBtn);
        v.field("SelectBtn", SelectBtn);
        v.field("AdBtn1", AdBtn1);
        v.field("AdBtn2", AdBtn2);
        v.field("AdBtn3", AdBtn3);
        v.field("AdBtn4", AdBtn4);
        v.field("AdBtn5", AdBtn5);
        v.field("RemainingTimebar1", RemainingTimebar1);
        v.field("RemainingTimebar2", RemainingTimebar2);
        v.field("RemainingTimebar3", RemainingTimebar3);
        v.field("RemainingTimebar4", RemainingTimebar4);
        v.field("RemainingTimebar5", RemainingTimebar5);
        v.field("backbutton", backbutton);
        v.field("StartPos", StartPos);
        v.field("Mcam", Mcam);
        v.field("Vcam", Vcam);
        v.field("i", i);
        v.field("RewardCheck", RewardCheck);
        v.field("LoadingPanel", LoadingPanel);
        v.field("slider", slider);
        v.field("LoadingText", LoadingText);

        v.operation("Truck1", &VehicleSelection::Truck1);
        v.operation("Truck2", &VehicleSelection::Truck2);
        v.operation("Truck3", &VehicleSelection::Truck3);
        v.operation("Truck4", &VehicleSelection::Truck4);
        v.operation("Truck5", &VehicleSelection::Truck5);
        v.operation("Truck6", &VehicleSelection::Truck6);
        v.operation("RightFun", &VehicleSelection::RightFun);
        v.operation("LeftFun", &VehicleSelection::LeftFun);
        v.operation("NextBtnFun", &VehicleSelection::NextBtnFun);
        v.operation("BackButtonFun", &VehicleSelection::BackButtonFun);
        v.operation("UnlockYesFun", &VehicleSelection::UnlockYesFun);
        v.operation("UnlockNoBtn", &VehicleSelection::UnlockNoBtn);
        v.operation("CashOKBtnFun", &VehicleSelection::CashOKBtnFun);
        v.operation("OnVsReward1", &VehicleSelection::OnVsReward1);
        v.operation("OnVsReward2", &VehicleSelection::OnVsReward2);
        v.operation("OnVsReward3", &VehicleSelection::OnVsReward3);
        v.operation("OnVsReward4", &VehicleSelection::OnVsReward4);
        v.operation("OnVsReward5", &VehicleSelection::OnVsReward5);
        v.operation("Reward", &VehicleSelection::Reward);
        v.operation("GiveReward", &VehicleSelection::GiveReward);
        v.operation("GiveTruckRewardOnDailyReward", &VehicleSelection::GiveTruckRewardOnDailyReward);
    }

    static constexpr int kTrucks = 6;
    static constexpr float kLoadingTime = 4.0f;
    static constexpr float kDialogTime = 2.0f;
    static constexpr float kNoticeTime = 2.5f;
    static constexpr float kBarSpeed = 3.0f;  // stat bars close this fraction of the gap per second
    static constexpr const char* kOwn = "Own";
    static constexpr const char* kPurchased = "Purchased";

private:
    // This screen's notices, their time and its flag, for the rewarded advert request.
    RewardedRequest advert_request();
    // Shows model n alone (the step shared by choosing and browsing).
    void show_truck(int n);
    // The choose step of Truck1..Truck6 and of the arrows, also used when the garage is shown again.
    void choose(int n);
    std::string price_text(int n) const;
    void move_stat_bars();
    void fill_from_truck_data();
    std::array<Handle<GameObject>*, 5> advert_buttons();
    std::array<Handle<GameObject>*, 5> time_bars();
    bool ready_to_unlock(int n);  // the cooldown timer of truck n (1 to 5) lets its advert run
    void after_advert_granted(int n);
};

}  // namespace tg
