#pragma once
// On the scene's traffic object: when it starts it reads the saved traffic intensity and from then
// on keeps that many traffic cars of its own around the player, 60-150 m away, out of every
// camera's view and clear of every body. Cars it loses (despawned, removed by a hit or a zone) are
// made again elsewhere. Deactivating its object switches city traffic off.
#include <string>
#include <vector>

#include "kits/traffic/traffic_places.h"
#include "platform/component.h"

namespace tg {

class CityTrafficSystem : public Component {
    TG_COMPONENT(CityTrafficSystem)
public:
    // The saved setting it takes its number of cars from.
    std::string intensityKey = "TrafficIntensity";
    int maxCars = 0;                     // set from the saved setting at start
    std::vector<std::string> templates;  // empty: the quota's car templates
    float minDistance = 60.0f;
    float maxDistance = 150.0f;
    float interval = 0.25f;
    glm::vec3 carHalfSize{1.1f, 0.8f, 2.6f};

    template <class V>
    void describe(V& v) {
        v.field("intensityKey", intensityKey);
        v.field("maxCars", maxCars);
        v.field("templates", templates);
        v.field("minDistance", minDistance);
        v.field("maxDistance", maxDistance);
        v.field("interval", interval);
        v.field("carHalfSize", carHalfSize);
    }

    int live();  // its cars that still exist

    void start() override;
    void update() override;

    // A saved intensity beyond this is taken as this, so a corrupt save cannot flood the city.
    static constexpr int kMostCars = 40;

private:
    std::vector<Handle<GameObject>> cars_;
    float wait_ = 0.0f;
};

}  // namespace tg
