#pragma once
// A small road map turned into a traffic network on a flat ground, with helpers to put cars and
// pedestrians on it and to run it at the physics rate.
#include <memory>
#include <string>

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/traffic_network.h"
#include "platform/truck_data.h"
#include "scenes/city_map.h"
#include "support/engine_fixture.h"

namespace tgtest {

// A T-junction J: a wide main road W-J-E (two lanes each way) and a narrow side road from S.
inline const char* kMainAndSide = R"({
  "nodes": {"W": [-150, 0], "J": [0, 0], "E": [150, 0], "S": [0, -150]},
  "roads": [{"from": "W", "to": "J", "lanes": [2, 2]}, {"from": "J", "to": "E", "lanes": [2, 2]},
            {"from": "S", "to": "J"}],
  "blocks": [], "yards": [], "starts": [], "routes": []
})";

// The same T-junction with three equal roads, and a bend B on the way to a dead end D.
inline const char* kEqualRoads = R"({
  "nodes": {"W": [-150, 0], "J": [0, 0], "E": [150, 0], "S": [0, -150], "B": [150, 150], "D": [0, 150]},
  "roads": [{"from": "W", "to": "J"}, {"from": "J", "to": "E"}, {"from": "S", "to": "J"},
            {"from": "E", "to": "B"}, {"from": "B", "to": "D"}],
  "blocks": [{"min": [20, 20], "max": [130, 130]}], "yards": [], "starts": [], "routes": []
})";

struct TrafficWorld : EngineFixture {
    tg::TruckCatalog catalog;  // for a player truck among the extra objects
    tg::CityMap map;
    std::shared_ptr<tg::TrafficNetwork> net;
    int made = 0;

    explicit TrafficWorld(const std::string& map_text, const std::string& extra_objects = "");
    const tg::TrafficNetwork& network() const { return *net; }

    // The lane from node `a` to node `b` (`index` 0 next to the centre line).
    int lane(const std::string& a, const std::string& b, int index = 0) const;
    // The place `before_end` metres before the lane's end.
    tg::TrafficSlot on_lane(int lane, float before_end) const;
    tg::TrafficCar& car(const tg::TrafficSlot& slot, float max_speed = 11.0f);
    tg::Pedestrian& pedestrian(const tg::TrafficSlot& slot, float cross_chance = 0.0f);
    // Whether a point lies on the asphalt of a road or a junction of the map.
    bool on_a_road(glm::vec3 p) const;
    void seconds(double s) { frames(static_cast<int>(s / dt + 0.5)); }
};

// Bumper-to-bumper gap between two cars, along the ground.
float gap_between(const tg::TrafficCar& a, const tg::TrafficCar& b);

}  // namespace tgtest
