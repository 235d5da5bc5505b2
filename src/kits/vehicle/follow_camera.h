#pragma once
// The follow camera rig of the vehicle kit. It sits on the rig object (the camera itself on the
// rig or below it) and follows the active player vehicle, or `target`:
//   third person  behind and above the truck (distance, height, a sideways offset), looking a
//                 little ahead, with a lag; pulled in along its view ray so it never sits inside
//                 a building;
//   orbit         the same, turned round the truck by dragging a finger over the world;
//   first person  in the cab at the driver's eye;
//   top view      straight down from high above, the truck's heading up the screen.
#include <glm/glm.hpp>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/component.h"

namespace tg {

enum class CameraView { ThirdPerson = 0, ThirdPersonOrbit = 1, FirstPerson = 2, TopView = 3 };

// Keeps the camera rig on the truck in the chosen view.
class FollowCamera : public Component {
    TG_COMPONENT(FollowCamera)
public:
    Handle<GameObject> target;  // empty: the active player vehicle
    int view = 0;               // a CameraView
    float distance = 16.0f;
    float height = 6.0f;
    glm::vec3 offset{0.0f};     // sideways, up, along the truck, added to the third-person place
    float lag_seconds = 0.25f;
    float top_height = 40.0f;
    float orbit_degrees = 0.0f;  // round the truck, in the orbit view
    template <class V>
    void describe(V& v) {
        v.field("target", target);
        v.field("view", view);
        v.field("distance", distance);
        v.field("height", height);
        v.field("offset", offset);
        v.field("lagSeconds", lag_seconds);
        v.field("topHeight", top_height);
        v.field("orbitDegrees", orbit_degrees);
        v.operation("NextView", &FollowCamera::NextView);
    }
    // Third person, orbit, first person, top view, and round again.
    void NextView() { view = (view + 1) % 4; }
    void set_view(CameraView v) { view = static_cast<int>(v); }
    CameraView camera_view() const { return static_cast<CameraView>(view); }
    // Jumps to the wanted place at once (a level start, a respawn).
    void snap() { snap_ = true; }
    void late_update() override;

    // Where the third-person camera wants to be for a truck at `pos` heading along `fwd`.
    glm::vec3 chase_point(glm::vec3 pos, glm::vec3 fwd) const;

private:
    GameObject* followed();
    PlayerVehicleCache player_;
    bool snap_ = true;
    glm::vec3 smoothed_{0.0f};
};

// A side mirror: a camera that looks back along one side of the truck into its own viewport.
class MirrorCamera : public Component {
    TG_COMPONENT(MirrorCamera)
public:
    Handle<GameObject> target;  // empty: the active player vehicle
    bool right_side = true;
    glm::vec3 mount{1.4f, 2.4f, 2.0f};  // on the truck, as for the right mirror (mirrored for the left)
    template <class V>
    void describe(V& v) {
        v.field("target", target);
        v.field("rightSide", right_side);
        v.field("mount", mount);
    }
    void late_update() override;

private:
    PlayerVehicleCache player_;
};

// A rotation whose +Z (where a camera looks) points along `dir`, with `up` kept up.
glm::quat look_rotation(glm::vec3 dir, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

}  // namespace tg
