/*
 * Takes the drive away while the opening shots play and gives it back once. on_enable takes the
 * camera, controls and minimap through DisableAllControls and, at level index 0, starts Wait1,
 * which cuts the view and calls EnableAllControls. took_camera_ and took_ carry what was taken
 * from one call to the other. GamePlayManager::instance must be set before this component is
 * enabled.
 */
#include "drive/cut_scene_manager.h"

#include <string>

#include "drive/gameplay_manager.h"
#include "platform/log.h"
#include "platform/render.h"

namespace tg {

namespace {
Camera* drive_camera(GamePlayManager& gm) {
    GameObject* o = gm.main_camera();
    return o ? o->get_component<Camera>() : nullptr;
}
void set_active(const std::vector<Handle<GameObject>>& list, std::size_t i, bool on) {
    if (i < list.size() && list[i]) list[i]->set_active(on);
}
}  // namespace

void CutSceneManager::on_enable() {
    DisableAllControls();
    if (GamePlayManager::instance->LevelIndex == 0) {
        log().info("Level 1");
        start_routine("Wait1", Wait1());
    }
}

std::optional<FieldProblem> CutSceneManager::check_scene_data() const {
    if (Cameras.size() < 2 || !Cameras[0] || !Cameras[1])
        return FieldProblem{"Cameras", "needs the opening shot and the second shot, got " + std::to_string(Cameras.size()) +
                                           " set"};
    return std::nullopt;
}

void CutSceneManager::DisableAllControls() {
    log().info("Disable Controls Called");
    GamePlayManager& gm = *GamePlayManager::instance;
    // Only the camera component: the traffic spawner on the same object keeps working.
    if (Camera* cam = drive_camera(gm); cam && cam->enabled()) {
        cam->set_enabled(false);
        took_camera_ = true;
    }
    GamePlayManager::DriveHold held = gm.hold_drive(GamePlayManager::HoldReason::Cutscene);
    // A second call finds the controls already hidden, so held.controls is false; or-ing keeps the
    // true from the first call, and the release still shows them.
    took_.controls = took_.controls || held.controls;
    took_.minimap = took_.minimap || held.minimap;
}

void CutSceneManager::EnableAllControls() {
    GamePlayManager* gm = GamePlayManager::instance.get();
    if (!gm) return;
    if (took_camera_)
        if (Camera* cam = drive_camera(*gm)) cam->set_enabled(true);
    gm->release_drive(took_);
    // Clearing the record makes a second call give back nothing, as when the skip button is
    // pressed after Wait1 has finished.
    took_camera_ = false;
    took_ = {};
}

Routine CutSceneManager::Wait1() {
    co_await wait_seconds(kCutSeconds);
    set_active(Cameras, 0, false);
    set_active(Cameras, 1, true);
    EnableAllControls();
}

void CutSceneManager::SkipButtonClick() {
    // The drive comes back before the cutscene goes; the camera cut it had not reached never happens.
    EnableAllControls();
    stop_all_routines();
    set_enabled(false);
    if (auto* companion = get_component<Level1Cutscene>()) companion->set_enabled(false);
    engine().destroy(game_object());
}

}  // namespace tg
