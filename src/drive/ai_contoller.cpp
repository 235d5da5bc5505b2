/*
 * Publishes this component as the engine's TrafficQuota service on awake, then on start derives
 * the car and pedestrian caps from device memory. The quota methods pick the vehicle or human
 * member by kind.
 */
#include "drive/ai_contoller.h"

#include <algorithm>

#include "drive/gameplay_manager.h"
#include "platform/device.h"
#include "platform/engine.h"

namespace tg {

// Both bounds are inclusive: 3072 MB still gives 5 cars and 3 pedestrians, while 3073 gives 8 and
// 5.
TrafficLimits traffic_limits_for_memory(float memory_mb) {
    if (memory_mb <= 3072.0f) return {5, 3};
    if (memory_mb <= 6144.0f) return {8, 5};
    return {15, 7};
}

void AIContoller::awake() {
    manager = this;
    engine().provide<TrafficQuota>(this);
}

void AIContoller::on_destroy() {
    // Withdraws the service only while it is still this object, so a replacement registered
    // earlier stays in place.
    if (engine().service<TrafficQuota>() == this) engine().provide<TrafficQuota>(nullptr);
}

void AIContoller::start() {
    player = GamePlayManager::instance->ActiveVehicle;
    DeviceMemory = static_cast<float>(engine().device().memory_mb);
    // Reads DeviceMemory, so it must come after the assignment above; it overwrites any caps set
    // through describe.
    DefaultSettingsOnSystemMemory();
}

void AIContoller::DefaultSettingsOnSystemMemory() {
    TrafficLimits limits = traffic_limits_for_memory(DeviceMemory);
    maxVehicles = limits.vehicles;
    maxHumans = limits.humans;
}

int AIContoller::traffic_limit(TrafficKind kind) const {
    return kind == TrafficKind::Vehicle ? maxVehicles : maxHumans;
}

int AIContoller::traffic_live(TrafficKind kind) const {
    return kind == TrafficKind::Vehicle ? currentVehicles : currentHumans;
}

void AIContoller::count_traffic(TrafficKind kind, int delta) {
    int& n = kind == TrafficKind::Vehicle ? currentVehicles : currentHumans;
    // Writes through the reference into the chosen counter and stops at zero: 1 with delta -3
    // becomes 0.
    n = std::max(0, n + delta);
}

const std::vector<std::string>& AIContoller::traffic_templates(TrafficKind kind) const {
    return kind == TrafficKind::Vehicle ? vehiclesPrefabs : humansPrefabs;
}

}  // namespace tg
