#include "drive/player_script.h"

#include <algorithm>

#include "drive/gameplay_manager.h"
#include "kits/minimap/minimap.h"
#include "kits/traffic/traffic_spawner.h"
#include "kits/vehicle/follow_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace tg {

namespace {
// Accepts null, so an absent child or an unset handle is skipped.
void set_active(GameObject* o, bool on) {
    if (o) o->set_active(on);
}
// The clamp lets a caller overshoot t = 1 and still land exactly on b.
float lerp01(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

// The script that woke last is the one found through instance.
void PlayerScript::awake() { instance = this; }

void PlayerScript::on_trigger_enter(Collider& other) {
    // Each contact runs on its own; the retagging at its first step keeps two from sharing one.
    start_routine("Contact", Contact(Handle<GameObject>(&other.game_object())));
}

// The main camera, and the traffic spawner on the same object, go off and on together.
void PlayerScript::spawner_and_camera(bool on) {
    GameObject* cam = GamePlayManager::instance->main_camera();
    if (!cam) return;
    if (auto* c = cam->get_component<Camera>()) c->set_enabled(on);
    if (auto* spawner = cam->get_component<TrafficSpawner>()) spawner->set_enabled(on);
}

Routine PlayerScript::Contact(Handle<GameObject> other) {
    GamePlayManager& gm = *GamePlayManager::instance;
    if (other->compare_tag("Container")) {
        log().info("Container Attached");
        ContainerAttached = true;
        other->set_tag("Untagged");
        gm.ReverseSound->stop();
        gm.AttachTrailer->play();
        // The cargo's collider goes before the truck freezes: the physics world keeps that order.
        if (auto* box = other->get_component<BoxCollider>()) box->set_enabled(false);
        GamePlayManager::DriveHold held = gm.hold_drive(GamePlayManager::HoldReason::Coupling);
        MinimapIcon::remove_from(engine(), *other);
        spawner_and_camera(false);
        set_active(other->child(1), true);
        set_active(other->child(2), false);
        set_active(other->child(3), false);
        co_await wait_seconds(kLegsLeadIn);
        gm.PullTrailerLegs->play();
        if (GameObject* legs = other->child(0))
            if (auto* anim = legs->get_component<Animation>()) anim->set_enabled(true);
        co_await wait_seconds(kLegsSeconds);
        gm.PullTrailerLegs->stop();
        other->set_active(false);
        if (gm.LevelIndex >= 0 && gm.LevelIndex <= 6 && static_cast<std::size_t>(gm.LevelIndex) < BackTrailers.size())
            set_active(BackTrailers[static_cast<std::size_t>(gm.LevelIndex)].get(), true);
        // The truck moves again as soon as the legs are up; the rest comes back once the gear is set.
        gm.unfreeze_truck();
        held.truck = false;
        spawner_and_camera(true);
        set_active(other->child(1), false);
        if (VehicleController* v = VehicleController::player(engine())) v->change_gear(0);
        gm.show_forward_gear();
        // A level that ended meanwhile (the time ran out) keeps its end: no controls, no countdown.
        if (!gm.level_over()) {
            gm.release_drive(held);
            gm.Dashboard->set_active(true);
        }
        if (GamePlayManager::Levels* level = gm.current_level()) {
            set_active(level->FinishPoint.get(), true);
            set_active(level->Way1.get(), false);
            set_active(level->Way2.get(), true);
        }
        co_await wait_seconds(0.1);
        if (ContainerAttached) {
            switch (gm.LevelIndex) {
                case 0: log().info("Level1 Zoom"); start_routine("CameraZoomOut0", CameraZoomOut0()); break;
                case 1: log().info("Level2 Zoom"); start_routine("CameraZoomOut1", CameraZoomOut1()); break;
                case 2: log().info("Level3 Zoom"); start_routine("CameraZoomOut2", CameraZoomOut2()); break;
                case 3: log().info("Level4 Zoom"); start_routine("CameraZoomOut3", CameraZoomOut3()); break;
                case 4: log().info("Level5 Zoom"); start_routine("CameraZoomOut4", CameraZoomOut4()); break;
                default: break;
            }
        }
    }
    // A delivery point reached after the level ended (the time ran out) pays nothing.
    if (other->compare_tag("Finish") && gm.begin_delivery()) {
        other->set_tag("Untagged");
        MinimapIcon::remove_from(engine(), *other);
        spawner_and_camera(false);
        set_active(game_object().child(0), true);
        if (auto* box = other->get_component<BoxCollider>()) box->set_enabled(false);
        if (auto* mesh = other->get_component<MeshRenderer>()) mesh->set_enabled(false);
        gm.hold_drive(GamePlayManager::HoldReason::Delivery);
        co_await wait_seconds(kDeliverySeconds);
        gm.LevelCompleted();
    }
}

// The pull-back after coupling: about 0.83 s from the close chase view to a wide one behind the trailer.
Routine PlayerScript::zoom_out() {
    FollowCamera* cam = GamePlayManager::instance->follow_camera();
    float t = 0.0f;
    bool first = true;
    while (first || t <= 1.0f) {
        first = false;
        // At 1.2 per second t passes 1 after 1 / 1.2 = 0.83 s, independent of frame rate. The
        // frame that passes 1 still writes the clamped end values, so the view ends at distance 20
        // and height 8.
        t += engine().time().delta * 1.2f;
        cam->distance = lerp01(15.0f, 20.0f, t);
        cam->height = lerp01(6.0f, 8.0f, t);
        cam->offset.z = lerp01(0.35f, -6.0f, t);
        co_await next_frame();
    }
}

Routine PlayerScript::CameraZoomOut0() { return zoom_out(); }
Routine PlayerScript::CameraZoomOut1() { return zoom_out(); }
Routine PlayerScript::CameraZoomOut2() { return zoom_out(); }
Routine PlayerScript::CameraZoomOut3() { return zoom_out(); }
Routine PlayerScript::CameraZoomOut4() { return zoom_out(); }
Routine PlayerScript::CameraZoomOut5() { return zoom_out(); }

// Each call makes one step of a cycle of three. From index 0 the right mirror and its camera come
// on, then the left pair is added, then all four go off and the index is back at 0.
void PlayerScript::SideMirrors() {
    int m = SideMirrorIndex;
    SideMirrorIndex = m + 1;
    if (m == -1) {
        set_active(RightSideMirror.get(), false);
        set_active(LeftSideMirror.get(), false);
        set_active(RightSideMirrorCam.get(), false);
        set_active(LeftSideMirrorCam.get(), false);
    } else if (m == 0) {
        set_active(RightSideMirror.get(), true);
        set_active(RightSideMirrorCam.get(), true);
    } else if (m == 1) {
        set_active(LeftSideMirror.get(), true);
        set_active(LeftSideMirrorCam.get(), true);
        // Overrides the increment above, so the next call takes the branch that switches
        // everything off.
        SideMirrorIndex = -1;
    }
}

}  // namespace tg
