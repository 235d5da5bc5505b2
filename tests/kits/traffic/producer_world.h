#pragma once
// A flat test ground for the traffic producers: a stand-in truck, a camera, the game's quota and
// a table of candidate places instead of a lane network, and small car and walker templates.
#include <string>
#include <vector>

#include "kits/traffic/traffic_places.h"
#include "kits/traffic/traffic_quota.h"
#include "support/engine_fixture.h"

namespace tgtest {

struct TestQuota : tg::TrafficQuota {
    int limits[2] = {5, 3};
    int counts[2] = {0, 0};
    std::vector<std::string> templates[2] = {{"TestCar"}, {"TestWalker"}};
    tg::Handle<tg::GameObject> centre;
    static int at(tg::TrafficKind k) { return k == tg::TrafficKind::Vehicle ? 0 : 1; }
    int traffic_limit(tg::TrafficKind k) const override { return limits[at(k)]; }
    int traffic_live(tg::TrafficKind k) const override { return counts[at(k)]; }
    void count_traffic(tg::TrafficKind k, int delta) override { counts[at(k)] += delta; }
    const std::vector<std::string>& traffic_templates(tg::TrafficKind k) const override { return templates[at(k)]; }
    tg::GameObject* traffic_centre() const override { return centre.get(); }
};

struct TablePlaces : tg::TrafficPlaces {
    std::vector<tg::TrafficSlot> cars, walks;
    std::vector<tg::TrafficSlot> slots(tg::TrafficKind k, glm::vec3, float, float) const override {
        return k == tg::TrafficKind::Vehicle ? cars : walks;
    }
};

class ProducerWorld : public EngineFixture {
public:
    // `objects` are extra JSON root objects. The truck stands at the origin facing +Z; the camera
    // is 8 m behind and 4 m above it, looking along +Z.
    explicit ProducerWorld(const std::string& objects = "");
    TestQuota quota;
    TablePlaces places;

    tg::GameObject& obj(const std::string& path) { return *engine->find(path); }
    // Every live object made from a template of the given tag.
    std::vector<tg::GameObject*> tagged(const std::string& tag) const { return engine->find_with_tag(tag); }
    void run(double seconds) {
        double end = engine->time().time + seconds;
        while (engine->time().time + dt * 0.5 < end) engine->tick(dt);
    }
    // A ring of car places at `radius` m, every `step` degrees, facing along the ring.
    static std::vector<tg::TrafficSlot> ring(float radius, float step, float from = 0.0f, float to = 360.0f);
};

}  // namespace tgtest
