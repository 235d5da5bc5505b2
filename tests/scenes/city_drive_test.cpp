// The truck on the city's mountain road: the slopes are solid, so it climbs to the ridge and
// down again on its own wheels.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "bot/autopilot.h"
#include "kits/vehicle/vehicle_controller.h"
#include "scenes/city_map.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

TEST(CityDrive, TheTruckClimbsOverTheMountainRoad) {
    SessionConfig c = test_config();
    c.first_scene = "CityPreview";
    CityMap map = load_city_map(c.assets_dir / "maps" / "city.json");
    const CityRoute* route = nullptr;
    for (const auto& r : map.routes)
        if (r.name == "Level4Way2") route = &r;
    ASSERT_NE(route, nullptr);
    auto points = city_route_points(map, *route);
    // From the foot of the mountain (just past the city's north-east corner) to the road back in.
    std::size_t first = 0;
    while (first < points.size() && !(points[first].x > 262.0f && points[first].z > 200.0f)) ++first;
    ASSERT_LT(first + 30, points.size());

    GameFixture f(c);
    GameObject* t = f.engine().find("Truck");
    ASSERT_NE(t, nullptr);
    t->transform().position = points[first];
    t->transform().rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    f.frames(30);
    VehicleController* truck = VehicleController::player(f.engine());
    ASSERT_NE(truck, nullptr);
    ASSERT_LT(glm::length(truck->game_object().world_position() - points[first]), 3.0f);

    Input& in = f.engine().input();
    in.pad_connected = true;
    float highest = 0.0f;
    std::size_t last = first;
    for (std::size_t i = first + 3; i < points.size() && points[i].x > 300.0f; i += 3) {
        Autopilot pilot(f.engine(), *truck, points[i]);
        for (int n = 0; n < 60 * 60 && pilot.distance_left(*truck) > 3.0f; ++n) {
            in.pad = pilot.drive(*truck);
            f.frames(1);
            highest = std::max(highest, truck->game_object().world_position().y);
        }
        ASSERT_LE(pilot.distance_left(*truck), 3.0f) << "stuck before route point " << i;
        // Never below the road: the deck holds the wheels up.
        EXPECT_GT(truck->game_object().world_position().y, points[i].y - 1.5f) << i;
        last = i;
    }
    EXPECT_GT(highest, 12.0f);  // over the ridge, 14 m up
    EXPECT_LT(points[last].y, 9.0f);  // and down the far side
}
