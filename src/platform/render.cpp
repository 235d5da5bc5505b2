/*
 * Finds the enabled camera tagged as the main one, and plays spin animations: update() moves the
 * clock on, then pose() turns the object from the rotation it had when first posed.
 */
#include "platform/render.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace tg {

Camera* main_camera(const Engine& engine) {
    for (Camera* c : engine.find_objects_of_type<Camera>())
        if (c->enabled() && c->game_object().compare_tag(kMainCameraTag)) return c;
    return nullptr;
}

void Animation::update() {
    if (!playing || length <= 0.0f) return;
    time += engine().time().delta;
    if (time >= length) {
        if (loop) {
            time = std::fmod(time, length);
        } else {
            time = length;
            playing = false;
        }
    }
    pose();
}

void Animation::pose() {
    if (spin_degrees == 0.0f || glm::length(spin_axis) <= 0.0f || length <= 0.0f) return;
    Transform& t = game_object().transform();
    if (!has_rest_) {
        rest_ = t.rotation;
        has_rest_ = true;
    }
    // Measured from the rest rotation, so rounding does not build up: 360 degrees at time 0.5 of
    // length 2 gives 90.
    float turned = spin_degrees * std::clamp(time / length, 0.0f, 1.0f);
    t.rotation = rest_ * glm::angleAxis(glm::radians(turned), glm::normalize(spin_axis));
}

}  // namespace tg
