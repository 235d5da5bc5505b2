#pragma once
// Orbits the garage's camera rig around the shown truck: a one-finger horizontal drag turns it,
// and without one it keeps turning slowly by itself. It also draws the main camera's field of view
// back to 60 degrees, so a pinch zoom drifts back once the fingers are gone.
#include <optional>

#include "platform/component.h"

namespace tg {

class CameraMove : public Component {
    TG_COMPONENT(CameraMove)
public:
    static constexpr float kRestingFieldOfView = 60.0f;
    // The idle turn as a share of the drag speed.
    static constexpr float kIdleShare = 0.02f;

    float cameraRotateSpeed = 5.0f;  // largest turn of a drag per frame, degrees
    Handle<GameObject> vehicleRoot;  // the point orbited
    float x = 0.0f;                  // this frame's turn, degrees, eased between frames
    float y = 0.0f;                  // kept for the scenes that set it; nothing reads it

    void update() override;

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V& v) {
        v.field("cameraRotateSpeed", cameraRotateSpeed);
        v.field("vehicleRoot", vehicleRoot);
        v.field("x", x);
        v.field("y", y);
    }

private:
    void ease_view_back(float dt);
    void orbit(float degrees);
};

}  // namespace tg
