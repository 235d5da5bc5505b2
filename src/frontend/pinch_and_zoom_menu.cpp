/*
 * Turns wheel movement or a two-finger pinch into a change of the camera's field of view, once per
 * frame. The camera found in start is used by every later step, and check_scene_data reports an
 * object without one.
 */
#include "frontend/pinch_and_zoom_menu.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "platform/engine.h"

namespace tg {

void PinchAndZoomMenu::start() { cam = get_component<Camera>(); }

void PinchAndZoomMenu::update() {
    const Input& in = engine().input();
    if (!engine().device().touch_supported) {
        Zoom(in.axis("Mouse ScrollWheel"), MouseZoomSpeed);
    } else if (in.touches.size() == 2) {
        const Touch& a = in.touches[0];
        const Touch& b = in.touches[1];
        // Taking each finger's delta off its position gives the previous distance. Fingers going
        // from 100 to 150 pixels apart yield -50, which at speed 0.1 narrows the view by 5
        // degrees.
        float before = glm::length((a.position - a.delta) - (b.position - b.delta));
        float now = glm::length(a.position - b.position);
        // Fingers moving apart give a negative amount: the view narrows, the truck grows.
        Zoom(before - now, TouchZoomSpeed);
    }
    keep_in_bounds();
}

void PinchAndZoomMenu::Zoom(float amount, float speed) {
    cam->field_of_view = std::clamp(cam->field_of_view + amount * speed, ZoomMinBound, ZoomMaxBound);
}

// Every frame, zoom or not: another component may have moved the view past a bound.
void PinchAndZoomMenu::keep_in_bounds() {
    float& fov = cam->field_of_view;
    if (fov < ZoomMinBound) fov = ZoomMinBound;
    else if (fov > ZoomMaxBound) fov = ZoomMaxBound;
}

std::optional<FieldProblem> PinchAndZoomMenu::check_scene_data() const {
    if (!get_component<Camera>()) return FieldProblem{"cam", "needs a Camera on the same object"};
    // Written as a negated comparison so that NaN fails as well.
    if (!(ZoomMinBound > 0.0f)) return FieldProblem{"ZoomMinBound", "must be above 0 degrees"};
    if (!(ZoomMaxBound < 180.0f)) return FieldProblem{"ZoomMaxBound", "must be below 180 degrees"};
    // Equal bounds are allowed and fix the view; reversed ones would break what std::clamp
    // requires.
    if (ZoomMinBound > ZoomMaxBound)
        return FieldProblem{"ZoomMinBound", "must not be above ZoomMaxBound"};
    return std::nullopt;
}

}  // namespace tg
