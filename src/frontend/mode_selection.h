#pragma once
// The mode screen between the garage and the level screen: one playable mode, "Cargo Delivery",
// the way back to the garage, the coin balance and a link to another game of the maker. In the
// missions build the numbered level screen stands where the delivery one stands.
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

class ModeSelection : public Component {
    TG_COMPONENT(ModeSelection)
public:
    AsyncHandle async;  // wired in the game's original scenes; never used
    Handle<Text> TotalEarningTxt;
    Handle<GameObject> VehicleSelecionPanel;
    Handle<GameObject> ModeSelectionPanel;
    Handle<GameObject> LevelSelectionPanel;
    Handle<GameObject> Vehicleselectionscript;  // wired, not used
    Handle<GameObject> Modeselectionscript;
    Handle<GameObject> Levelselectionscript;
    int SelectedMode = 0;
    std::string SelectedModeName;

    // The numbered level screen, which the missions build opens instead.
    Handle<GameObject> MissionsLevelSelectionPanel;
    Handle<GameObject> MissionsLevelselectionscript;
    // The store page of the maker's other game.
    std::string OtherGameUrl;

    void awake() override;
    void start() override;
    void on_enable() override;

    void SelectMode(int ModeIndex);
    void BackBtn();
    void inhouseadd();

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("TotalEarningTxt", TotalEarningTxt);
        v.field("VehicleSelecionPanel", VehicleSelecionPanel);
        v.field("ModeSelectionPanel", ModeSelectionPanel);
        v.field("LevelSelectionPanel", LevelSelectionPanel);
        v.field("Vehicleselectionscript", Vehicleselectionscript);
        v.field("Modeselectionscript", Modeselectionscript);
        v.field("Levelselectionscript", Levelselectionscript);
        v.field("SelectedMode", SelectedMode);
        v.field("SelectedModeName", SelectedModeName);
        v.field("MissionsLevelSelectionPanel", MissionsLevelSelectionPanel);
        v.field("MissionsLevelselectionscript", MissionsLevelselectionscript);
        v.field("OtherGameUrl", OtherGameUrl);
        v.operation("SelectMode", &ModeSelection::SelectMode);
        v.operation("BackBtn", &ModeSelection::BackBtn);
        v.operation("inhouseadd", &ModeSelection::inhouseadd);
    }

    static constexpr int kCargoDelivery = 1;
    static constexpr const char* kCargoDeliveryName = "Cargo Delivery";
};

}  // namespace tg
