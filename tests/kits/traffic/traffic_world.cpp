/*
 * Builds a small drivable world from a city map text, so that tests can put cars and pedestrians
 * at exact places on its road network. The constructor must finish first, because the lane lookups
 * and slots read the network it fetches, while the road test works from the map alone. A test
 * usually turns node names into a lane, the lane into a slot, and the slot into an agent.
 */
#include "traffic_world.h"

#include <algorithm>
#include <stdexcept>

#include "platform/physics.h"
#include "platform/render.h"
#include "scenes/city_traffic.h"
#include "session/session_config.h"

namespace tgtest {

TrafficWorld::TrafficWorld(const std::string& map_text, const std::string& extra_objects) {
    dt = 0.02;
    catalog.trucks = tg::load_truck_data(tg::assets_dir() / "trucks.json");
    engine->provide<tg::TruckCatalog>(&catalog);
    map = tg::parse_city_map(map_text, "test.json");
    // The ground box is 1 m thick and centred at -0.5, so its top lies at height 0. Extra objects
    // are pasted right after Roads, so a non-empty text must begin with a comma.
    load(R"({"name":"GamePlay","objects":[
        {"name":"Ground","transform":{"position":[0,-0.5,0]},"components":[{"type":"BoxCollider","size":[2000,1,2000]}]},
        {"name":"Roads"})" + extra_objects + "]}");
    tg::add_city_traffic(*engine->find("Roads"), map);
    net = tg::TrafficNetwork::shared_of(*engine);
}

int TrafficWorld::lane(const std::string& a, const std::string& b, int index) const {
    int na = map.node_index(a), nb = map.node_index(b);
    const auto& lanes = net->lanes();
    int k = 0;
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        if (lanes[i].from != na || lanes[i].to != nb) continue;
        // Counts only lanes that match both ends, so index 1 is the second such lane in network
        // order.
        if (k++ == index) return static_cast<int>(i);
    }
    throw std::runtime_error("no lane " + a + "->" + b);
}

tg::TrafficSlot TrafficWorld::on_lane(int lane, float before_end) const {
    const auto& p = net->lanes()[static_cast<std::size_t>(lane)].path;
    // On a 100 m lane, 60 before the end gives 40 along.
    float s = p.length() - before_end;
    return {p.point(s), 0.0f, lane, s};
}

tg::TrafficCar& TrafficWorld::car(const tg::TrafficSlot& slot, float max_speed) {
    auto& o = engine->create_object("Car" + std::to_string(made++));
    o.set_tag("IaCar");
    auto& body = o.add_component<tg::Rigidbody>();
    body.use_gravity = false;
    body.set_kinematic(true);
    auto& box = o.add_component<tg::BoxCollider>();
    box.size = {1.8f, 1.4f, 4.4f};
    box.center = {0.0f, 0.75f, 0.0f};
    auto& c = o.add_component<tg::TrafficCar>();
    c.maxSpeed = max_speed;
    for (int side = 0; side < 2; ++side) {
        auto& lamp = engine->create_object(side == 0 ? "IndicatorLeft" : "IndicatorRight", &o);
        lamp.add_component<tg::MeshRenderer>().color = {1.0f, 0.6f, 0.0f, 1.0f};
        (side == 0 ? c.indicatorLeft : c.indicatorRight) = tg::Handle<tg::GameObject>(lamp);
    }
    c.place(slot);
    return c;
}

tg::Pedestrian& TrafficWorld::pedestrian(const tg::TrafficSlot& slot, float cross_chance) {
    auto& o = engine->create_object("Walker" + std::to_string(made++));
    auto& w = o.add_component<tg::Pedestrian>();
    w.crossChance = cross_chance;
    w.place(slot);
    return w;
}

bool TrafficWorld::on_a_road(glm::vec3 p) const {
    glm::vec2 q{p.x, p.z};
    for (const auto& r : map.roads) {
        glm::vec3 a3 = map.nodes[static_cast<std::size_t>(r.from)].position, b3 = map.nodes[static_cast<std::size_t>(r.to)].position;
        glm::vec2 a{a3.x, a3.z}, b{b3.x, b3.z};
        glm::vec2 ab = b - a;
        // Clamping keeps the nearest point on the segment, which rounds off the road's ends.
        float t = std::clamp(glm::dot(q - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
        // A 7 m road counts up to 3.45 m from its middle, so points on the kerb line are off it.
        if (glm::length(q - (a + ab * t)) < map.road_width(r) * 0.5f - 0.05f) return true;
    }
    return false;
}

float gap_between(const tg::TrafficCar& a, const tg::TrafficCar& b) {
    glm::vec3 d = a.position() - b.position();
    // Centres 10 m apart with lengths of 4.4 leave 5.6; overlap gives a negative gap. This holds
    // for cars in line, as headings are ignored.
    return glm::length(glm::vec2(d.x, d.z)) - (a.length + b.length) * 0.5f;
}

}  // namespace tgtest
