#pragma once
// The opening cutscene of the first delivery level: the drive's controls, main camera and minimap
// go while the cutscene cameras show the way; after 10 s the view cuts to the second shot and the
// drive comes back. The skip button ends it early and gives the drive back the same way.
#include <optional>
#include <vector>

#include "drive/gameplay_manager.h"
#include "platform/component.h"

namespace tg {

class CutSceneManager : public Component {
    TG_COMPONENT(CutSceneManager)
public:
    std::vector<Handle<GameObject>> Cameras;  // 0: the opening shot, 1: the second shot

    void on_enable() override;
    std::optional<FieldProblem> check_scene_data() const override;

    void DisableAllControls();
    // Gives back exactly what DisableAllControls took, once.
    void EnableAllControls();
    void SkipButtonClick();
    Routine Wait1();

    static constexpr double kCutSeconds = 10.0;

    template <class V>
    void describe(V& v) {
        v.field("Cameras", Cameras);
        v.operation("DisableAllControls", &CutSceneManager::DisableAllControls);
        v.operation("EnableAllControls", &CutSceneManager::EnableAllControls);
        v.operation("SkipButtonClick", &CutSceneManager::SkipButtonClick);
    }

private:
    bool took_camera_ = false;
    GamePlayManager::DriveHold took_;  // what the drive gave up to the cutscene
};

// The cutscene's companion; the skip button switches it off with the manager.
class Level1Cutscene : public Component {
    TG_COMPONENT(Level1Cutscene)
public:
    template <class V>
    void describe(V&) {}
};

}  // namespace tg
