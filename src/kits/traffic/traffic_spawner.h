#pragma once
// On the main camera object: adds traffic cars and pedestrians around the player while the
// game's quota allows (`TrafficQuota`), 60-150 m away, out of every camera's view and clear of
// every body. It remembers what it made and gives the count back when one is gone, whatever took
// it (despawn, a hit, a no-traffic zone). Disabling the component stops the spawning.
#include <vector>

#include "kits/traffic/traffic_places.h"
#include "platform/component.h"

namespace tg {

class TrafficSpawner : public Component {
    TG_COMPONENT(TrafficSpawner)
public:
    float minDistance = 60.0f;
    float maxDistance = 150.0f;
    float interval = 0.25f;  // seconds between tries of each kind
    glm::vec3 carHalfSize{1.1f, 0.8f, 2.6f};
    glm::vec3 walkerHalfSize{0.4f, 0.9f, 0.4f};

    template <class V>
    void describe(V& v) {
        v.field("minDistance", minDistance);
        v.field("maxDistance", maxDistance);
        v.field("interval", interval);
        v.field("carHalfSize", carHalfSize);
        v.field("walkerHalfSize", walkerHalfSize);
    }

    // What this spawner made that still lives.
    int live(TrafficKind kind) { return static_cast<int>(alive(kind).size()); }

    void awake() override;
    void start() override;
    void on_enable() override;
    void update() override;
    void on_destroy() override;

private:
    std::vector<Handle<GameObject>>& alive(TrafficKind kind) { return kind == TrafficKind::Vehicle ? cars_ : walkers_; }
    // Drops what is gone and gives its count back to the quota.
    void forget_gone(TrafficQuota* quota);
    void try_spawn(TrafficQuota& quota, TrafficKind kind);

    std::vector<Handle<GameObject>> cars_, walkers_;
    TrafficCameraList cameras_;
    float wait_[2] = {0.0f, 0.0f};
};

// The quota the engine was given, or nullptr.
TrafficQuota* traffic_quota(const Engine& engine);

}  // namespace tg
