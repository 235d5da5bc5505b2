/*
 * Moves the player from the mode screen to a level screen or back to the garage. awake settles
 * which pair of level screen objects the two general fields hold, and SelectMode later opens
 * whatever they hold, so awake has to run first. A panel and its script object are separate and
 * are switched separately.
 */
#include "frontend/mode_selection.h"

#include "frontend/scene_checks.h"
#include "services/game_variant.h"
#include "services/sound_manager.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

void ModeSelection::awake() {
    // The build decides once which level screen follows; everything after goes through the two
    // fields the screens have always used.
    auto* settings = engine().service<GameSettings>();
    // With no settings service, or with another variant, the pair wired in the scene stays in
    // place.
    if (settings && settings->variant == GameVariant::Missions) {
        LevelSelectionPanel = MissionsLevelSelectionPanel;
        Levelselectionscript = MissionsLevelselectionscript;
    }
}

void ModeSelection::start() { log().info(store().get_string(keys::ModeName)); }

// The balance is read at each enabling, so coins gained or spent elsewhere show on return; nothing
// here refreshes it while the screen stays open.
void ModeSelection::on_enable() { TotalEarningTxt->text = coin_label_spaced(Progress(store()).coins()); }

void ModeSelection::SelectMode(int ModeIndex) {
    SoundManager::instance->ButtonClick();
    SelectedMode = ModeIndex;
    // SelectedMode keeps any number, but only 1 goes on; for the others the screen stays open and
    // the stored mode name is unchanged.
    if (ModeIndex != kCargoDelivery) return;
    SelectedModeName = kCargoDeliveryName;
    ModeSelectionPanel->set_active(false);
    Modeselectionscript->set_active(false);
    LevelSelectionPanel->set_active(true);
    // The level screen's opening runs here, before the mode is stored.
    Levelselectionscript->set_active(true);
    store().set_string(keys::ModeName, kCargoDeliveryName);
}

void ModeSelection::BackBtn() {
    SoundManager::instance->ButtonClick();
    ModeSelectionPanel->set_active(false);
    Modeselectionscript->set_active(false);
    VehicleSelecionPanel->set_active(true);
}

void ModeSelection::inhouseadd() {
    SoundManager::instance->ButtonClick();
    engine().device().open_url(OtherGameUrl);
}

std::optional<FieldProblem> ModeSelection::check_scene_data() const {
    for (auto [field, ref] : {std::pair{"MissionsLevelSelectionPanel", &MissionsLevelSelectionPanel},
                              {"MissionsLevelselectionscript", &MissionsLevelselectionscript}}) {
        // Both missions objects are required whatever the variant, so one scene can serve either
        // build. The first problem found is the one returned.
        if (!ref->get()) return FieldProblem{field, "is not set; the missions build opens it from this screen"};
    }
    if (auto why = web_address_problem(OtherGameUrl)) return FieldProblem{"OtherGameUrl", *why};
    return std::nullopt;
}

}  // namespace tg
