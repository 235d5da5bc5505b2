#pragma once
// Shakes the object it sits on (a camera) for a moment each time the component is enabled: a
// jitter of position and roll that fades out over `duration` seconds of game time, after which
// the object is back where it was and the component switches itself off, ready for the next time.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"

namespace tg {

class CameraShake : public Component {
    TG_COMPONENT(CameraShake)
public:
    float duration = 1.5f;      // seconds until the view has settled
    float magnitude = 0.5f;     // metres of jitter at the start
    float roll_degrees = 3.0f;  // tilt of the view at the start

    bool shaking() const { return shaking_; }
    // 1 when the shake starts, falling to 0 when it has settled.
    float strength() const;

    template <class V>
    void describe(V& v) {
        v.field("duration", duration);
        v.field("magnitude", magnitude);
        v.field("rollDegrees", roll_degrees);
    }

    void on_enable() override;
    void on_disable() override;
    void late_update() override;

private:
    void settle();
    bool shaking_ = false;
    float elapsed_ = 0.0f;
    glm::vec3 rest_position_{0.0f};
    glm::quat rest_rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace tg
