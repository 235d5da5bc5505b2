#include "drive/ai_contoller.h"

#include "drive/gameplay_manager.h"
#include "platform/device.h"
#include "platform/engine.h"

namespace tg {

TrafficLimits traffic_limits_for_memory(float memory_mb) {
    if (memory_mb <= 3072.0f) return {5, 3};
    if (memory_mb <= 6144.0f) return {8, 5};
    return {15, 7};
}

void AIContoller::awake() { manager = this; }

void AIContoller::start() {
    player = GamePlayManager::instance->ActiveVehicle;
    DeviceMemory = static_cast<float>(engine().device().memory_mb);
    DefaultSettingsOnSystemMemory();
}

void AIContoller::DefaultSettingsOnSystemMemory() {
    TrafficLimits limits = traffic_limits_for_memory(DeviceMemory);
    maxVehicles = limits.vehicles;
    maxHumans = limits.humans;
}

}  // namespace tg
