// The autopilot on TestTrack: it follows the road round the loop with the truck's own inputs and
// stops at its target.
#include <gtest/gtest.h>

#include <cstring>

#include "bot/autopilot.h"
#include "kits/vehicle/road_path.h"
#include "kits/vehicle/trailer.h"
#include "kits/vehicle/vehicle_controller.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

SessionConfig track_config() {
    SessionConfig c = test_config();
    c.first_scene = "TestTrack";
    return c;
}

// Ground distance from p to the nearest stretch of the road.
float off_road(const RoadPath& road, glm::vec3 p) {
    float best = 1e9f;
    for (std::size_t i = 0; i < road.points.size(); ++i) {
        glm::vec2 a{road.points[i].x, road.points[i].z}, b{road.points[road.next(i)].x, road.points[road.next(i)].z};
        glm::vec2 q{p.x, p.z}, ab = b - a;
        float t = glm::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, glm::length(q - (a + ab * t)));
    }
    return best;
}

}  // namespace

TEST(Autopilot, FollowsTheRoadRoundTheBendAndStopsAtTheTarget) {
    GameFixture f(track_config());
    f.dt = 1.0 / 60.0;
    f.frames(30);
    VehicleController* truck = VehicleController::player(f.engine());
    ASSERT_NE(truck, nullptr);
    const RoadPath& road = *f.engine().find("Yard/Road")->get_component<RoadPath>();
    // On the far straight: north along the road, round the top bend, then south.
    glm::vec3 target{80.0f, 0.0f, 60.0f};
    Autopilot pilot(f.engine(), *truck, target);
    ASSERT_GT(pilot.route().size(), 10u);
    Input& in = f.engine().input();
    in.pad_connected = true;
    float worst = 0.0f, fastest = 0.0f;
    int frames = 0;
    while (pilot.distance_left(*truck) > 3.0f && frames < 120 * 60) {
        in.pad = pilot.drive(*truck);
        f.frames(1);
        ++frames;
        worst = std::max(worst, off_road(road, truck->game_object().world_position()));
        fastest = std::max(fastest, truck->speed_kmh);
    }
    EXPECT_LE(pilot.distance_left(*truck), 3.0f);
    EXPECT_LT(frames, 100 * 60);
    EXPECT_LT(worst, 5.0f);  // the road is 10 m wide
    EXPECT_GT(fastest, 30.0f);
    // Slow on arrival: it braked for the stop, not past it.
    EXPECT_LT(truck->speed_kmh, 20.0f);
}

TEST(Autopilot, GoesStraightToATargetOffTheRoad) {
    GameFixture f(track_config());
    f.frames(30);
    VehicleController* truck = VehicleController::player(f.engine());
    glm::vec3 target{-60.0f, 0.0f, -80.0f};  // far from every road point
    Autopilot pilot(f.engine(), *truck, target);
    EXPECT_EQ(pilot.route().size(), 1u);
}

TEST(Autopilot, TheSameDriveTwiceEndsInTheSamePlaceBitForBit) {
    auto run = [] {
        GameFixture f(track_config());
        f.frames(10);
        VehicleController* truck = VehicleController::player(f.engine());
        Autopilot pilot(f.engine(), *truck, {80.0f, 0.0f, 100.0f});
        f.engine().input().pad_connected = true;
        for (int i = 0; i < 40 * 60; ++i) {
            f.engine().input().pad = pilot.drive(*truck);
            f.frames(1);
        }
        std::vector<float> state;
        for (const char* path : {"Truck", "Truck/Trailer", "Yard/Box1", "Yard/Box2"}) {
            GameObject* o = f.engine().find(path);
            glm::vec3 p = o->world_position();
            glm::quat q = o->world_rotation();
            state.insert(state.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        }
        return state;
    };
    std::vector<float> a = run(), b = run();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    EXPECT_GT(std::abs(a[0]) + std::abs(a[2]), 50.0f);  // it did get somewhere
}

TEST(TestTrack, OverTheRampAndBackOntoTheRoadByRespawn) {
    GameFixture f(track_config());
    f.dt = 0.02;
    f.frames(10);
    VehicleController* truck = VehicleController::player(f.engine());
    // Lined up with the ramp west of the road (clear of the building behind), then full throttle
    // up it, off the deck and on into the next building.
    truck->body()->teleport({-35.0f, 0.3f, 5.0f}, glm::quat(1, 0, 0, 0));
    truck->trailer()->straighten();
    float highest = 0.0f;
    for (int i = 0; i < 25 * 50; ++i) {
        truck->controls = {1.0f, 0.0f, 0.0f, false};
        f.frames(1);
        highest = std::max(highest, truck->game_object().world_position().y);
    }
    EXPECT_GT(highest, 2.0f);  // it did climb onto the deck
    truck->controls = {};
    truck->Respawn();
    f.frames(100);
    glm::vec3 p = truck->game_object().world_position();
    const RoadPath& road = *f.engine().find("Yard/Road")->get_component<RoadPath>();
    EXPECT_LT(off_road(road, p), 0.5f);
    EXPECT_GT((truck->game_object().world_rotation() * glm::vec3(0, 1, 0)).y, 0.99f);
    EXPECT_LT(std::abs(truck->speed_kmh), 1.0f);
    EXPECT_NEAR(truck->trailer()->angle_degrees, 0.0f, 1.0f);
}

// What the bot asks of the route when it looks for cars in its way: how far along the road ahead
// a place lies, and whether it lies on the way at all (a car in the next lane does not).
TEST(Autopilot, PlacesAreMeasuredAlongTheRouteAhead) {
    GameFixture f(track_config());
    f.frames(10);
    VehicleController* truck = VehicleController::player(f.engine());
    ASSERT_NE(truck, nullptr);
    glm::vec3 at = truck->game_object().world_position();
    glm::vec3 fwd = truck->game_object().world_rotation() * glm::vec3(0, 0, 1);
    fwd.y = 0.0f;
    fwd = glm::normalize(fwd);
    glm::vec3 right{fwd.z, 0.0f, -fwd.x};
    // 20 m straight on, then a right turn and 20 m more.
    glm::vec3 corner = at + fwd * 20.0f;
    Autopilot pilot(std::vector<glm::vec3>{at + fwd * 10.0f, corner, corner + right * 20.0f});
    struct Case {
        const char* name;
        glm::vec3 place;
        float along;  // -1: not on the way
    };
    const Case cases[] = {
        {"straight ahead", at + fwd * 12.0f, 12.0f},
        {"ahead, a metre off the line", at + fwd * 12.0f + right * 1.0f, 12.0f},
        {"in the next lane", at + fwd * 12.0f - right * 3.5f, -1.0f},
        {"behind the truck", at - fwd * 6.0f, -1.0f},
        {"round the corner", corner + right * 5.0f, 25.0f},
        {"beyond the horizon", corner + right * 18.0f, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        float along = pilot.along_route_to(*truck, c.place, 1.6f, 30.0f);
        if (c.along < 0.0f) {
            EXPECT_LT(along, 0.0f);
        } else {
            EXPECT_NEAR(along, c.along, 0.5f);
        }
    }
}
