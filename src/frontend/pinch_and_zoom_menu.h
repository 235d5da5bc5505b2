#pragma once
// Zooms the menu's 3D view by the field of view of the camera on the same object: two fingers
// pinch on a touch device, the mouse wheel zooms where there is no touch input.
#include <optional>

#include "platform/component.h"
#include "platform/render.h"

namespace tg {

class PinchAndZoomMenu : public Component {
    TG_COMPONENT(PinchAndZoomMenu)
public:
    float MouseZoomSpeed = 15.0f;  // degrees per unit of the "Mouse ScrollWheel" axis
    float TouchZoomSpeed = 0.1f;   // degrees per pixel of change in the fingers' distance
    float ZoomMinBound = 0.1f;     // degrees
    float ZoomMaxBound = 179.9f;   // degrees
    Handle<Camera> cam;            // the camera on this object, taken at the first frame

    void start() override;
    void update() override;
    // Widens the view by `amount` times `speed` degrees (negative narrows it), within the bounds.
    void Zoom(float amount, float speed);

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("MouseZoomSpeed", MouseZoomSpeed);
        v.field("TouchZoomSpeed", TouchZoomSpeed);
        v.field("ZoomMinBound", ZoomMinBound);
        v.field("ZoomMaxBound", ZoomMaxBound);
        v.field("cam", cam);
    }

private:
    void keep_in_bounds();
};

}  // namespace tg
