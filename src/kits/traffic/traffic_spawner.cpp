/*
 * Keeps the number of live agents up to the quota, one try per kind at each interval. Every agent
 * made is held as a handle and counted once; forget_gone later drops the handle and returns the
 * count, so the two must change together. The camera list is lent to the engine from awake until
 * on_destroy.
 */
#include "kits/traffic/traffic_spawner.h"

#include <algorithm>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"

namespace tg {

TrafficQuota* traffic_quota(const Engine& engine) { return engine.service<TrafficQuota>(); }

namespace {
glm::vec3 centre_of(const Engine& engine, const TrafficQuota& quota, bool& found) {
    found = true;
    if (GameObject* c = quota.traffic_centre()) return c->world_position();
    if (VehicleController* v = VehicleController::player(engine)) return v->game_object().world_position();
    found = false;
    return glm::vec3(0.0f);
}
}  // namespace

void TrafficSpawner::awake() { engine().provide<TrafficCameraList>(&cameras_); }

// The first try waits one interval: the cameras take their places after the first frame's
// updates, and a view judged before that would let a car appear in front of the player.
void TrafficSpawner::start() { wait_[0] = wait_[1] = interval; }

// Updates may have been missed while disabled, so agents lost meanwhile are settled first.
void TrafficSpawner::on_enable() { forget_gone(traffic_quota(engine())); }

void TrafficSpawner::on_destroy() {
    // The engine holds a pointer into this component, so it is withdrawn, but only if another list
    // has not replaced it.
    if (engine().service<TrafficCameraList>() == &cameras_) engine().provide<TrafficCameraList>(nullptr);
    // The scene is going (or the spawner with it): what it made no longer counts against the quota.
    TrafficQuota* quota = traffic_quota(engine());
    // Lost agents are settled before the rest: of 5 handles with 2 gone, this returns 2 and the
    // loop below 3.
    forget_gone(quota);
    if (!quota) return;
    for (TrafficKind kind : {TrafficKind::Vehicle, TrafficKind::Human}) {
        quota->count_traffic(kind, -live(kind));
        alive(kind).clear();
    }
}

void TrafficSpawner::forget_gone(TrafficQuota* quota) {
    for (TrafficKind kind : {TrafficKind::Vehicle, TrafficKind::Human}) {
        auto& list = alive(kind);
        auto gone = std::remove_if(list.begin(), list.end(), [](const Handle<GameObject>& h) {
            return !h || h->destroy_requested();
        });
        int lost = static_cast<int>(list.end() - gone);
        list.erase(gone, list.end());
        if (quota && lost > 0) quota->count_traffic(kind, -lost);
    }
}

void TrafficSpawner::update() {
    TrafficQuota* quota = traffic_quota(engine());
    forget_gone(quota);
    if (!quota) return;
    float dt = engine().time().delta;
    for (TrafficKind kind : {TrafficKind::Vehicle, TrafficKind::Human}) {
        float& wait = wait_[kind == TrafficKind::Vehicle ? 0 : 1];
        wait -= dt;
        if (wait > 0.0f) continue;
        // Overshoot is dropped, so a long frame still gives one try per kind.
        wait = interval;
        try_spawn(*quota, kind);
    }
}

void TrafficSpawner::try_spawn(TrafficQuota& quota, TrafficKind kind) {
    if (quota.traffic_live(kind) >= quota.traffic_limit(kind)) return;
    bool found = false;
    glm::vec3 around = centre_of(engine(), quota, found);
    if (!found) return;
    SpawnRule rule;
    rule.min_m = minDistance;
    rule.max_m = std::max(maxDistance, minDistance);
    rule.half_extents = kind == TrafficKind::Vehicle ? carHalfSize : walkerHalfSize;
    // Half the box's diagonal encloses it at any heading: about 2.93 for the default car size.
    rule.seen_radius = glm::length(rule.half_extents);
    GameObject* agent = spawn_agent(engine(), kind, quota.traffic_templates(kind), around, rule);
    if (!agent) return;
    alive(kind).emplace_back(agent);
    quota.count_traffic(kind, +1);
}

}  // namespace tg
