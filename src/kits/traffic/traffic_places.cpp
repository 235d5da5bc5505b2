/*
 * Finds a spot for a new agent and sets it there. spawn_agent asks places_for for candidate slots
 * around a point, draws them at random and takes the first that lies within the distance limits,
 * that could_be_seen rejects for the cameras now on, and that room_for finds empty. Only then is a
 * template copied and handed to put_on. The camera list is an engine service, so frame_cameras
 * refreshes shared state even though it takes a const engine.
 */
#include "kits/traffic/traffic_places.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_car.h"
#include "platform/engine.h"
#include "platform/game_object.h"
#include "platform/physics.h"
#include "platform/quality.h"
#include "platform/render.h"

namespace tg {

namespace {

constexpr float kLift = 0.6f;  // the body check starts above the road, so a sloped deck is not "in the way"
// Views are judged at the widest phone screen (as the despawn does), so nothing appears at the
// edge of a wide view; headless runs have no window to ask.
constexpr float kScreenAspect = 2.2f;

glm::quat heading_rotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Here `p` is in the camera's own space, with z as depth along the view. A sphere that only
// touches the frustum counts as inside.
bool in_frustum(const Camera& cam, float far_clip, glm::vec3 p, float r) {
    // The viewport's width-to-height ratio scales the screen's: a view half as wide as the screen
    // and full height gets 2.2 * 0.5 = 1.1.
    float aspect = kScreenAspect * (cam.viewport.w > 0.0f ? cam.viewport.z / cam.viewport.w : 1.0f);
    if (p.z < cam.near_clip - r || p.z > far_clip + r) return false;
    if (cam.orthographic) {
        float s = cam.orthographic_size;
        return std::abs(p.y) <= s + r && std::abs(p.x) <= s * aspect + r;
    }
    float ty = std::tan(glm::radians(std::clamp(cam.field_of_view, 1.0f, 179.0f)) * 0.5f);
    float tx = ty * aspect;
    // Distance of the point outside each side plane, against the radius.
    auto outside = [r](float lateral, float depth, float t) {
        // Dividing by sqrt(1 + t * t) turns the sideways overshoot into distance from the slanted
        // plane. With a 90 degree view t is 1, so a point 12 up at depth 10 is 2 / 1.41 = 1.41
        // outside: a radius of 1.5 still shows, a radius of 1 does not.
        return (std::abs(lateral) - depth * t) / std::sqrt(1.0f + t * t) > r;
    };
    return !outside(p.x, p.z, tx) && !outside(p.y, p.z, ty);
}

// Whether the static world stands between the eye and the point.
bool hidden_behind_world(PhysicsWorld& physics, glm::vec3 eye, glm::vec3 target, float radius) {
    glm::vec3 d = target - eye;
    float len = glm::length(d);
    if (len <= radius + 0.5f) return false;
    // The ray stops `radius` short of the target, so what touches the far part of the sphere is
    // not taken for cover. A hit on something with a rigidbody does not hide the point, since it
    // may move away.
    auto hit = physics.raycast(eye, d, len - radius);
    return hit && hit->collider && !hit->collider->attached_rigidbody();
}

}  // namespace

// The scene's lane network as a source of places.
class NetworkPlaces : public TrafficPlaces {
public:
    explicit NetworkPlaces(const TrafficNetwork& n) : n_(n) {}
    std::vector<TrafficSlot> slots(TrafficKind kind, glm::vec3 around, float min_m, float max_m) const override {
        return kind == TrafficKind::Vehicle ? n_.car_slots(around, min_m, max_m) : n_.walk_slots(around, min_m, max_m);
    }

private:
    const TrafficNetwork& n_;
};

std::vector<TrafficSlot> places_for(const Engine& engine, TrafficKind kind, glm::vec3 around, float min_m, float max_m) {
    // A provided source replaces the network entirely: if it returns no slots, the network is not
    // asked.
    if (const TrafficPlaces* given = traffic_places(engine)) return given->slots(kind, around, min_m, max_m);
    if (const TrafficNetwork* n = TrafficNetwork::of(engine)) return NetworkPlaces(*n).slots(kind, around, min_m, max_m);
    return {};
}

const TrafficPlaces* traffic_places(const Engine& engine) { return engine.service<TrafficPlaces>(); }

std::vector<Camera*> frame_cameras(const Engine& engine) {
    std::vector<Camera*> out;
    TrafficCameraList* list = engine.service<TrafficCameraList>();
    if (!list) {
        for (Camera* c : engine.find_objects_of_type<Camera>())
            if (c->enabled()) out.push_back(c);
        return out;
    }
    // Every camera of the scene, on or off, found again twice a second (a scene seldom makes
    // cameras); whether each is on is asked at every call.
    std::uint64_t now = engine.time().frame_count;
    bool lost = std::any_of(list->cameras.begin(), list->cameras.end(), [](const Handle<Camera>& h) { return !h; });
    // The unset mark needs its own test because the subtraction wraps: at frame 0, 0 minus the
    // largest value is 1, which is below 30 and would look fresh. A handle whose camera is gone
    // also forces a new search.
    if (lost || list->frame == ~std::uint64_t(0) || now - list->frame >= TrafficCameraList::kRefreshFrames) {
        list->frame = now;
        list->cameras.clear();
        for (Camera* c : engine.find_objects_of_type<Camera>(true)) list->cameras.emplace_back(c);
    }
    for (auto& h : list->cameras)
        if (Camera* c = h.get(); c && c->is_active_and_enabled()) out.push_back(c);
    return out;
}

bool could_be_seen(Engine& engine, glm::vec3 center, float radius) {
    for (Camera* cam : frame_cameras(engine)) {
        const GameObject& o = cam->game_object();
        glm::vec3 eye = o.world_position();
        glm::vec3 local = glm::inverse(o.world_rotation()) * (center - eye);
        float far_clip = cam->far_clip;
        // The quality setting's draw distance shortens perspective views only; an orthographic
        // camera keeps its full far clip.
        if (!cam->orthographic) far_clip = std::min(far_clip, engine.quality().current().draw_distance);
        if (!in_frustum(*cam, far_clip, local, radius)) continue;
        // A map camera looks down on everything; buildings hide nothing from it.
        if (cam->orthographic) return true;
        // Both the middle and the top must be covered to count as hidden, so an agent whose top
        // shows over a low wall is still seen.
        glm::vec3 top = center + glm::vec3(0, radius, 0);
        if (!hidden_behind_world(engine.physics(), eye, center, radius) ||
            !hidden_behind_world(engine.physics(), eye, top, 0.0f))
            return true;
    }
    return false;
}

bool room_for(Engine& engine, const TrafficSlot& slot, glm::vec3 half) {
    glm::quat rot = heading_rotation(slot.heading);
    // The box starts kLift above the slot and reaches kLift + 2 * half.y: with a half height of
    // 0.8 it spans 0.6 to 2.2 above the road.
    glm::vec3 center = slot.position + glm::vec3(0, kLift + half.y, 0);
    return engine.physics().overlap_box(center, half, rot).empty();
}

// The object already stands on the slot when `place` runs, so the component's set-up can rely on
// its transform.
void put_on(GameObject& agent, const TrafficSlot& slot) {
    agent.transform().rotation = heading_rotation(slot.heading);
    agent.set_world_position(slot.position);
    if (auto* car = agent.get_component<TrafficCar>()) car->place(slot);
    if (auto* walker = agent.get_component<Pedestrian>()) walker->place(slot);
}

GameObject* spawn_agent(Engine& engine, TrafficKind kind, const std::vector<std::string>& templates, glm::vec3 around,
                        const SpawnRule& rule) {
    if (templates.empty()) return nullptr;
    std::vector<TrafficSlot> slots = places_for(engine, kind, around, rule.min_m, rule.max_m);
    auto& rng = engine.random();
    // Each drawn slot costs a try, whatever rejects it, which bounds the camera and physics checks
    // per call.
    for (int t = 0; t < rule.tries && !slots.empty(); ++t) {
        std::size_t pick = std::uniform_int_distribution<std::size_t>(0, slots.size() - 1)(rng);
        TrafficSlot slot = slots[pick];
        // The last slot fills the gap, so removal is cheap and no slot is drawn twice; order is
        // irrelevant as picks are random.
        slots[pick] = slots.back();
        slots.pop_back();
        glm::vec2 flat(slot.position.x - around.x, slot.position.z - around.z);
        float dist = glm::length(flat);
        // The limits are checked again on the ground plane because a provided source need not
        // respect them.
        if (dist < rule.min_m || dist > rule.max_m) continue;
        glm::vec3 middle = slot.position + glm::vec3(0, rule.half_extents.y + kLift, 0);
        if (could_be_seen(engine, middle, rule.seen_radius)) continue;
        if (!room_for(engine, slot, rule.half_extents)) continue;
        const std::string& name =
            templates[std::uniform_int_distribution<std::size_t>(0, templates.size() - 1)(rng)];
        GameObject* agent = engine.instantiate(name);
        // A template that fails to load ends the attempt; the remaining slots are not tried with
        // another.
        if (!agent) return nullptr;
        put_on(*agent, slot);
        return agent;
    }
    return nullptr;
}

}  // namespace tg
