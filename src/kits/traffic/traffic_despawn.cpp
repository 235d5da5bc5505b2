/*
 * Takes traffic out of the world without the player noticing. Four times a second at most, update
 * measures the flat distance to the player's vehicle, and past the limit it wraps the body in a
 * sphere and asks the camera test whether a view touches it. Being far and out of sight are both
 * needed before the object is destroyed.
 */
#include "kits/traffic/traffic_despawn.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "kits/traffic/traffic_places.h"
#include "platform/engine.h"

namespace tg {

bool seen_by_any_camera(const Engine& engine, glm::vec3 center, float radius) {
    const float draw = engine.quality().current().draw_distance;
    for (const Camera* cam : frame_cameras(engine)) {
        const GameObject& o = cam->game_object();
        // The inverse rotation brings the centre into the camera's own axes: x sideways, y up, z
        // the depth ahead.
        glm::vec3 l = glm::conjugate(o.world_rotation()) * (center - o.world_position());
        // The widest phone screen, so nothing is taken away at the edge of a wide view.
        float aspect = 2.2f * (cam->viewport.w > 0.0f ? cam->viewport.z / cam->viewport.w : 1.0f);
        float far_clip = cam->orthographic ? cam->far_clip : std::min(cam->far_clip, draw);
        if (l.z < cam->near_clip - radius || l.z > far_clip + radius) continue;
        if (cam->orthographic) {
            float s = cam->orthographic_size;
            if (std::abs(l.y) <= s + radius && std::abs(l.x) <= s * aspect + radius) return true;
            continue;
        }
        float ty = std::tan(glm::radians(std::clamp(cam->field_of_view, 1.0f, 179.0f)) * 0.5f);
        float tx = ty * aspect;
        // A sphere touches the view when it is within its radius of each side plane.
        float z = std::max(l.z, 0.0f);
        // Slanted side planes need more than the plain radius: at a 90 degree field of view ty is
        // 1, so a 3 m sphere still counts up to 4.24 m beyond the edge.
        if (std::abs(l.y) <= z * ty + radius * std::sqrt(1.0f + ty * ty) &&
            std::abs(l.x) <= z * tx + radius * std::sqrt(1.0f + tx * tx))
            return true;
    }
    return false;
}

void TrafficDespawn::update() {
    float now = static_cast<float>(engine().time().time);
    if (now < next_check_) return;
    next_check_ = now + 0.25f;
    VehicleController* player = player_.get(engine());
    if (!player) return;
    glm::vec3 me = game_object().world_position();
    glm::vec3 p = player->game_object().world_position();
    if (glm::length(glm::vec2(me.x - p.x, me.z - p.z)) <= distance) return;
    glm::vec3 center = me;
    float radius = 3.0f;
    if (MeshRenderer* body = myBody.get()) {
        const GameObject& b = body->game_object();
        glm::mat4 m = b.world_matrix();
        // The matrix columns' lengths are the world scale, so the radius is half the scaled box's
        // diagonal and the sphere holds the box at any rotation.
        glm::vec3 scale{glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
        center = b.world_position();
        radius = 0.5f * glm::length(body->size * scale);
    }
    if (seen_by_any_camera(engine(), center, radius)) return;
    engine().destroy(game_object());
}

}  // namespace tg
