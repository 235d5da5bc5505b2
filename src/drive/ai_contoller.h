#pragma once
// The drive's traffic limits: how many traffic cars and pedestrians may be alive at once, chosen
// from the phone's memory before the first frame. The traffic kit's spawner reads the limits and
// the templates here, through `manager`, and keeps the live counts in this component.
#include <string>
#include <vector>

#include "kits/traffic/traffic_quota.h"
#include "platform/component.h"
#include "platform/render.h"

namespace tg {

// Most traffic cars and pedestrians for a phone with `memory_mb` megabytes.
struct TrafficLimits {
    int vehicles = 5;
    int humans = 8;
};
TrafficLimits traffic_limits_for_memory(float memory_mb);

class AIContoller : public Component, public TrafficQuota {
    TG_COMPONENT(AIContoller)
public:
    static inline Handle<AIContoller> manager;

    bool showStatus = true;
    int maxVehicles = 5;
    int maxHumans = 8;
    Handle<Camera> vehicleCamera, playerCamera;
    std::vector<std::string> vehiclesPrefabs;  // resource names of the car templates
    std::vector<std::string> humansPrefabs;
    int currentVehicles = 0;
    int currentHumans = 0;
    Handle<GameObject> player;
    int frameCount = 0;
    float dt = 0.0f;
    float fps = 0.0f;
    float updateRate = 10.0f;
    float DeviceMemory = 0.0f;

    void awake() override;
    void start() override;
    void on_destroy() override;
    void DefaultSettingsOnSystemMemory();

    // What the traffic kit reads and counts.
    int traffic_limit(TrafficKind kind) const override;
    int traffic_live(TrafficKind kind) const override;
    void count_traffic(TrafficKind kind, int delta) override;
    const std::vector<std::string>& traffic_templates(TrafficKind kind) const override;
    GameObject* traffic_centre() const override { return player.get(); }

    template <class V>
    void describe(V& v) {
        v.field("showStatus", showStatus);
        v.field("maxVehicles", maxVehicles);
        v.field("maxHumans", maxHumans);
        v.field("vehicleCamera", vehicleCamera);
        v.field("playerCamera", playerCamera);
        v.field("vehiclesPrefabs", vehiclesPrefabs);
        v.field("humansPrefabs", humansPrefabs);
        v.field("currentVehicles", currentVehicles);
        v.field("currentHumans", currentHumans);
        v.field("player", player);
        v.field("frameCount", frameCount);
        v.field("dt", dt);
        v.field("fps", fps);
        v.field("updateRate", updateRate);
        v.field("DeviceMemory", DeviceMemory);
        v.operation("DefaultSettingsOnSystemMemory", &AIContoller::DefaultSettingsOnSystemMemory);
    }
};

}  // namespace tg
