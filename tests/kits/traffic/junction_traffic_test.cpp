#include <gtest/gtest.h>

#include <map>

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_car.h"
#include "support/engine_fixture.h"

namespace {

// The shipped city with the hand-placed traffic of the preview: nobody gets stuck for good at the
// busy junction, and no two cars ever stand in each other.
TEST(JunctionTraffic, TheBusyJunctionKeepsFlowingWithoutCarsRunningIntoEachOther) {
    tgtest::GameFixture g;
    g.dt = 0.02;
    g.engine().load_scene("TrafficPreview");
    g.frames(2);
    auto cars = g.engine().find_objects_of_type<tg::TrafficCar>();
    ASSERT_GE(cars.size(), 10u);
    for (auto* c : cars) ASSERT_TRUE(c->placed()) << c->game_object().name();
    std::map<const tg::TrafficCar*, float> travelled;
    std::map<const tg::TrafficCar*, glm::vec3> last;
    for (auto* c : cars) last[c] = c->position();
    float overlap = 0.0f;
    for (int f = 0; f < 90 * 50; ++f) {
        g.frames(1);
        for (auto* c : cars) {
            travelled[c] += glm::length(c->position() - last[c]);
            last[c] = c->position();
        }
        if (f % 10 != 0) continue;
        for (std::size_t i = 0; i < cars.size(); ++i)
            for (std::size_t j = i + 1; j < cars.size(); ++j) {
                glm::vec3 d = cars[i]->position() - cars[j]->position();
                // Two cars closer than a car's width, centre to centre, stand in each other.
                overlap = std::max(overlap, 1.8f - glm::length(glm::vec2(d.x, d.z)));
            }
    }
    EXPECT_LE(overlap, 0.0f);
    for (auto* c : cars) EXPECT_GT(travelled[c], 200.0f) << c->game_object().name() << " is stuck";
}

}  // namespace
