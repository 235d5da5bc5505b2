#include "kits/traffic/crash_effect.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/engine.h"
#include "platform/physics.h"

namespace tg {

// The burst starts wherever the object stands when it comes on (the hazard moves it first, then
// shows it, and moves it again on the next hit), so it is laid out on the first frame it updates.
void CrashEffect::on_enable() {
    live_.clear();
    burst_pending_ = true;
}

void CrashEffect::update() {
    float dt = engine().time().delta;
    if (burst_pending_) {
        burst_pending_ = false;
        auto& rng = engine().random();
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        glm::vec3 at = game_object().world_position();
        for (int i = 0; i < std::max(pieces, 0); ++i) {
            // Mostly outwards and upwards: a cone about the vertical, 70 degrees wide.
            float yaw = unit(rng) * 6.2831853f;
            float tilt = unit(rng) * 1.2f;
            glm::vec3 dir(std::sin(tilt) * std::cos(yaw), std::cos(tilt), std::sin(tilt) * std::sin(yaw));
            live_.push_back({at + glm::vec3(0, 0.5f, 0), dir * speed * (0.5f + 0.5f * unit(rng)), 0.0f});
        }
        return;
    }
    glm::vec3 g = engine().physics().gravity();
    float floor = game_object().world_position().y;
    for (CrashPiece& p : live_) {
        p.age += dt;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        if (p.position.y < floor) {  // pieces settle on the road instead of sinking through it
            p.position.y = floor;
            p.velocity = glm::vec3(0.0f);
        }
    }
    // Spent pieces go; the next burst comes when the object comes on again.
    live_.erase(std::remove_if(live_.begin(), live_.end(), [this](const CrashPiece& p) { return p.age >= lifetime; }),
                live_.end());
}

glm::vec4 CrashEffect::piece_color(const CrashPiece& p) const {
    float left = lifetime > 0.0f ? std::clamp(1.0f - p.age / lifetime, 0.0f, 1.0f) : 0.0f;
    return {color.r, color.g, color.b, color.a * left};
}

}  // namespace tg
