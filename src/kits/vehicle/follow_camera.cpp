#include "kits/vehicle/follow_camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace tg {

namespace {
glm::vec3 flat_forward(const GameObject& o) {
    glm::vec3 f = o.world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    f.y = 0.0f;
    return glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0.0f, 0.0f, 1.0f);
}
}  // namespace

glm::quat look_rotation(glm::vec3 dir, glm::vec3 up) {
    glm::vec3 f = glm::normalize(dir);
    glm::vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-5f) r = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), f);
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

GameObject* FollowCamera::followed() {
    if (GameObject* t = target.get()) return t;
    VehicleController* v = player_.get(engine());
    return v ? &v->game_object() : nullptr;
}

glm::vec3 FollowCamera::chase_point(glm::vec3 pos, glm::vec3 fwd) const {
    glm::vec3 right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), fwd);
    return pos - fwd * distance + glm::vec3(0.0f, height, 0.0f) + right * offset.x + glm::vec3(0.0f, offset.y, 0.0f) +
           fwd * offset.z;
}

void FollowCamera::late_update() {
    GameObject* t = followed();
    if (!t) return;
    Engine& e = engine();
    float dt = e.time().delta;
    glm::vec3 pos = t->world_position();
    glm::vec3 fwd = flat_forward(*t);
    auto* vc = t->get_component<VehicleController>();
    CameraView v = camera_view();

    if (v == CameraView::FirstPerson) {
        GameObject* eye = vc ? vc->driver_eye() : nullptr;
        transform().position = eye ? eye->world_position() : pos + glm::vec3(0.0f, 2.5f, 1.5f);
        transform().rotation = t->world_rotation();
        snap_ = true;  // back to a chase view without a swoop from the cab
        return;
    }
    if (v == CameraView::TopView) {
        transform().position = pos + glm::vec3(0.0f, top_height, 0.0f);
        transform().rotation = look_rotation(glm::vec3(0.0f, -1.0f, 0.0f), fwd);
        snap_ = true;
        return;
    }

    if (v == CameraView::ThirdPersonOrbit) {
        // A finger dragged over the world (not over a control) turns the view round the truck.
        for (const Touch& touch : e.input().touches)
            if (touch.phase == TouchPhase::Moved && !hit_test(e, touch.position).widget) orbit_degrees += touch.delta.x * 0.3f;
    } else {
        orbit_degrees = 0.0f;
    }
    glm::vec3 dir = glm::angleAxis(glm::radians(orbit_degrees), glm::vec3(0.0f, 1.0f, 0.0f)) * fwd;
    glm::vec3 wanted = chase_point(pos, dir);
    float k = snap_ || lag_seconds <= 0.0f ? 1.0f : 1.0f - std::exp(-dt / lag_seconds);
    smoothed_ = snap_ ? wanted : smoothed_ + (wanted - smoothed_) * k;
    snap_ = false;
    glm::vec3 look = pos + dir * 4.0f + glm::vec3(0.0f, 1.5f, 0.0f);
    glm::vec3 place = smoothed_;
    // Never inside a building: pull in along the ray from the truck to the camera.
    glm::vec3 ray = place - look;
    float len = glm::length(ray);
    if (len > 0.01f) {
        Rigidbody* skip = vc ? vc->body() : nullptr;
        glm::vec3 dir = ray / len;
        // Scenery that turns see-through does not stop the ray: it goes on from just inside it (a
        // ray meets a box only from outside), a few times at most.
        float from = 0.0f;
        for (int pass = 0; pass < 8 && from < len; ++pass) {
            auto hit = e.physics().raycast(look + dir * from, ray, len - from, skip);
            if (!hit) break;
            if (hit->collider->camera_sees_through) {
                from += hit->distance + 0.01f;
                continue;
            }
            bool own = false;
            for (GameObject* o = &hit->collider->game_object(); o; o = o->parent()) own = own || o == t;
            if (!own) place = look + dir * std::max(0.5f, from + hit->distance - 0.5f);
            break;
        }
    }
    transform().position = place;
    transform().rotation = look_rotation(look - place);
}

void MirrorCamera::late_update() {
    GameObject* t = target.get();
    if (!t)
        if (VehicleController* v = player_.get(engine())) t = &v->game_object();
    if (!t) return;
    glm::vec3 m = mount;
    if (!right_side) m.x = -m.x;
    glm::quat r = t->world_rotation();
    transform().position = t->world_position() + r * m;
    // Back along the truck's side, turned a little outwards.
    glm::vec3 back = r * glm::normalize(glm::vec3(right_side ? 0.15f : -0.15f, -0.05f, -1.0f));
    transform().rotation = look_rotation(back);
}

}  // namespace tg
