/*
 * Tops up the city's traffic by at most one car per interval. Each update drops the cars that are
 * gone, then, if there is room and the wait is over, asks spawn_agent for one around the quota's
 * centre, or around the player's vehicle when there is none.
 */
#include "kits/traffic/city_traffic_system.h"

#include <algorithm>

#include "kits/traffic/traffic_spawner.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/save_store.h"

namespace tg {

// The first car waits one interval, until the cameras have taken their places (as the spawner does).
void CityTrafficSystem::start() {
    maxCars = std::clamp(store().get_int(intensityKey), 0, kMostCars);
    wait_ = interval;
}

int CityTrafficSystem::live() {
    cars_.erase(std::remove_if(cars_.begin(), cars_.end(),
                               [](const Handle<GameObject>& h) { return !h || h->destroy_requested(); }),
                cars_.end());
    return static_cast<int>(cars_.size());
}

void CityTrafficSystem::update() {
    wait_ -= engine().time().delta;
    // live() comes first so that lost cars are pruned in every frame, even during the wait.
    if (live() >= maxCars || wait_ > 0.0f) return;
    // Reset before the attempt, so a failed spawn also waits a full interval before the next try.
    wait_ = interval;
    TrafficQuota* quota = traffic_quota(engine());
    GameObject* centre = quota ? quota->traffic_centre() : nullptr;
    if (!centre)
        if (VehicleController* v = VehicleController::player(engine())) centre = &v->game_object();
    if (!centre) return;
    const std::vector<std::string>* names = &templates;
    if (names->empty() && quota) names = &quota->traffic_templates(TrafficKind::Vehicle);
    SpawnRule rule;
    rule.min_m = minDistance;
    rule.max_m = std::max(maxDistance, minDistance);
    rule.half_extents = carHalfSize;
    // Half the box's diagonal, about 2.9 m for the default size, so the sphere encloses the car at
    // any heading.
    rule.seen_radius = glm::length(carHalfSize);
    if (GameObject* car = spawn_agent(engine(), TrafficKind::Vehicle, *names, centre->world_position(), rule))
        cars_.emplace_back(car);
}

}  // namespace tg
