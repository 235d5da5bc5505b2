#include "frontend/camera_move.h"

#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine.h"
#include "platform/render.h"

namespace tg {

namespace {

float ease(float from, float to, float fraction) { return from + (to - from) * std::clamp(fraction, 0.0f, 1.0f); }

}  // namespace

void CameraMove::update() {
    const auto& touches = engine().input().touches;
    float dt = engine().time().delta;
    if (touches.size() == 1) {
        const Touch& finger = touches.front();
        // A finger that rests keeps the turn it gave; only a moving one steers.
        if (finger.phase == TouchPhase::Moved) {
            x = ease(x, std::clamp(finger.delta.x, -1.0f, 1.0f) * cameraRotateSpeed, dt * 3.0f);
            if (Camera* main = main_camera(engine())) main->field_of_view = kRestingFieldOfView;
            ease_view_back(dt);
        }
    } else {
        x = ease(x, cameraRotateSpeed * kIdleShare, dt * 3.0f);
        ease_view_back(dt);
    }
    orbit(x);
}

void CameraMove::ease_view_back(float dt) {
    // A scene without a main camera only loses the pull back; the rig still turns.
    if (Camera* main = main_camera(engine())) main->field_of_view = ease(main->field_of_view, kRestingFieldOfView, dt);
}

// Turns this object about the world's vertical axis through the truck: position and facing both,
// so a camera that looks at the truck keeps looking at it.
void CameraMove::orbit(float degrees) {
    GameObject& self = game_object();
    glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f));
    glm::vec3 pivot = vehicleRoot->world_position();
    glm::vec3 moved = pivot + turn * (self.world_position() - pivot);
    glm::quat facing = turn * self.world_rotation();
    glm::quat parent = self.parent() ? self.parent()->world_rotation() : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    self.transform().rotation = glm::normalize(glm::inverse(parent) * facing);
    self.set_world_position(moved);
}

std::optional<FieldProblem> CameraMove::check_scene_data() const {
    if (!vehicleRoot.get()) return FieldProblem{"vehicleRoot", "is not set: the rig needs the point it turns around"};
    if (vehicleRoot.get() == &game_object()) return FieldProblem{"vehicleRoot", "cannot be the rig itself"};
    return std::nullopt;
}

}  // namespace tg
