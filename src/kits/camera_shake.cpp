#include "kits/camera_shake.h"

#include <algorithm>
#include <random>

#include "platform/engine.h"

namespace tg {

float CameraShake::strength() const {
    if (!shaking_ || duration <= 0.0f) return 0.0f;
    return std::clamp(1.0f - elapsed_ / duration, 0.0f, 1.0f);
}

void CameraShake::on_enable() {
    // The rest pose is where the object stands now, so a shake never drifts the view.
    rest_position_ = transform().position;
    rest_rotation_ = transform().rotation;
    elapsed_ = 0.0f;
    shaking_ = true;
}

void CameraShake::on_disable() {
    if (shaking_) settle();
}

void CameraShake::settle() {
    shaking_ = false;
    transform().position = rest_position_;
    transform().rotation = rest_rotation_;
}

void CameraShake::late_update() {
    if (!shaking_) return;
    elapsed_ += engine().time().delta;
    if (elapsed_ >= duration) {
        settle();
        set_enabled(false);
        return;
    }
    float s = strength();
    // Strength squared: a hard jolt at first that dies away smoothly.
    float amount = s * s;
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto& rng = engine().random();
    glm::vec3 jitter{unit(rng), unit(rng), unit(rng) * 0.5f};
    float roll = glm::radians(roll_degrees) * amount * unit(rng);
    transform().position = rest_position_ + jitter * (magnitude * amount);
    transform().rotation = rest_rotation_ * glm::angleAxis(roll, glm::vec3(0.0f, 0.0f, 1.0f));
}

}  // namespace tg
