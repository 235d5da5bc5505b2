#pragma once
// Removes a traffic car or pedestrian once it is far from the player and no enabled camera can
// see its body, so traffic thins out behind the truck without popping in view.
#include "kits/vehicle/vehicle_controller.h"
#include "platform/component.h"
#include "platform/render.h"

namespace tg {

class Engine;

class TrafficDespawn : public Component {
    TG_COMPONENT(TrafficDespawn)
public:
    Handle<MeshRenderer> myBody;
    float distance = 180.0f;  // metres from the player
    template <class V>
    void describe(V& v) {
        v.field("myBody", myBody);
        v.field("distance", distance);
    }
    void update() override;

private:
    PlayerVehicleCache player_;
    float next_check_ = 0.0f;
};

// Whether an enabled camera, active in the hierarchy, has a sphere inside its view.
bool seen_by_any_camera(const Engine& engine, glm::vec3 center, float radius);

}  // namespace tg
