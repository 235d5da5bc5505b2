#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "kits/traffic/traffic_car.h"
#include "traffic_world.h"

namespace {

using tgtest::TrafficWorld;

float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

float off_path(const tg::TrafficPath& p, glm::vec3 q) {
    float best = std::numeric_limits<float>::max();
    for (float s = 0.0f; s <= p.length(); s += 0.2f) best = std::min(best, flat(p.point(s), q));
    return best;
}

// How far a point is from every lane and junction curve of the network.
float off_network(const tg::TrafficNetwork& net, glm::vec3 q) {
    float best = std::numeric_limits<float>::max();
    for (const auto& l : net.lanes()) {
        best = std::min(best, off_path(l.path, q));
        for (const auto& t : l.turns) best = std::min(best, off_path(t, q));
    }
    return best;
}

TEST(TrafficCar, FollowsItsLaneThroughAJunctionSignallingTheTurnItTakes) {
    std::set<int> turns_seen;
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TrafficWorld w(tgtest::kMainAndSide);
        w.engine->seed_random(seed);
        int in = w.lane("S", "J");
        tg::TrafficCar& car = w.car(w.on_lane(in, 40.0f));
        bool lit[2] = {false, false};
        bool entered = false;
        float worst = 0.0f;
        for (int f = 0; f < 15 * 50; ++f) {
            w.frames(1);
            if (f % 5 == 0) worst = std::max(worst, off_network(w.network(), car.position()));
            entered = entered || car.in_junction();
            if (car.indicatorLeft->active_self()) lit[0] = true;
            if (car.indicatorRight->active_self()) lit[1] = true;
        }
        EXPECT_LT(worst, 0.1f);
        ASSERT_TRUE(entered);
        const auto& now = w.network().lanes()[static_cast<std::size_t>(car.lane())];
        EXPECT_EQ(now.from, w.map.node_index("J"));
        EXPECT_FALSE(car.in_junction());
        EXPECT_GT(car.speed(), 5.0f);
        // Out of a T from its stem a car turns: left towards W, right towards E, blinking that side.
        int took = now.to == w.map.node_index("W") ? -1 : 1;
        turns_seen.insert(took);
        EXPECT_EQ(lit[0], took == -1);
        EXPECT_EQ(lit[1], took == 1);
    }
    EXPECT_EQ(turns_seen.size(), 2u);  // both ways were driven
}

TEST(TrafficCar, SignalsBeforeTheJunctionAndStopsSignallingAfterIt) {
    TrafficWorld w(tgtest::kMainAndSide);
    int in = w.lane("S", "J");
    tg::TrafficCar& car = w.car(w.on_lane(in, 60.0f));
    float first_signal_left = -1.0f;
    const auto& lane = w.network().lanes()[static_cast<std::size_t>(in)];
    for (int f = 0; f < 20 * 50 && car.lane() == in; ++f) {
        w.frames(1);
        if (first_signal_left < 0.0f && car.signal() != 0 && !car.in_junction())
            first_signal_left = flat(car.position(), lane.path.points.back());
    }
    EXPECT_GT(first_signal_left, 15.0f);
    w.seconds(6.0);
    EXPECT_EQ(car.signal(), 0);
    EXPECT_FALSE(car.indicatorLeft->active_self());
    EXPECT_FALSE(car.indicatorRight->active_self());
}

TEST(TrafficCar, KeepsItsDistanceBehindTheCarAhead) {
    struct Case {
        const char* name;
        float leader_speed;
        float expect_gap;  // bumper to bumper once settled
    };
    const tg::TrafficCar defaults;
    const Case cases[] = {
        {"stopped", 0.0f, defaults.stopGap},
        {"slow", 4.0f, defaults.stopGap + 4.0f * defaults.timeGap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld w(tgtest::kMainAndSide);
        int lane = w.lane("W", "J");
        tg::TrafficCar& lead = w.car(w.on_lane(lane, 110.0f), c.leader_speed);
        tg::TrafficCar& follow = w.car(w.on_lane(lane, 135.0f), 12.0f);
        float closest = std::numeric_limits<float>::max();
        for (int f = 0; f < 20 * 50; ++f) {
            w.frames(1);
            closest = std::min(closest, tgtest::gap_between(lead, follow));
        }
        EXPECT_GT(closest, defaults.stopGap - 0.6f);
        EXPECT_NEAR(tgtest::gap_between(lead, follow), c.expect_gap, 1.5f);
        EXPECT_NEAR(follow.speed(), c.leader_speed, 0.3f);
    }
}

TEST(TrafficCar, BrakesForThePlayersTruckOnlyWhenItStandsInTheWay) {
    struct Case {
        const char* name;
        const char* truck;  // the truck object placed in the scene
        bool blocks;
    };
    // The car drives east along W-J on the lane at z = -1.75 (the right of an east-facing car).
    const Case cases[] = {
        {"across the lane",
         R"(,{"name":"Truck","tag":"Player","transform":{"position":[-60,0,-3]},"components":[{"type":"VehicleController","truckIndex":0}]})",
         true},
        {"on the other side of the road",
         R"(,{"name":"Truck","tag":"Player","transform":{"position":[-60,0,5.25],"rotation":[0,-90,0]},"components":[{"type":"VehicleController","truckIndex":0}]})",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld w(tgtest::kMainAndSide, c.truck);
        w.frames(50);  // the truck settles on its springs
        tg::TrafficCar& car = w.car(w.on_lane(w.lane("W", "J"), 135.0f));
        float truck_back_x = -60.0f - 1.3f;  // its side facing the car (half its width and a little)
        float frontmost = -1e9f;
        for (int f = 0; f < 20 * 50; ++f) {
            w.frames(1);
            frontmost = std::max(frontmost, car.position().x + car.length * 0.5f);
        }
        if (c.blocks) {
            EXPECT_LT(frontmost, truck_back_x - 0.3f);
            EXPECT_LT(car.speed(), 0.05f);
            EXPECT_GT(frontmost, truck_back_x - 8.0f);  // it came up to the truck, not stopped far off
        } else {
            EXPECT_GT(car.position().x, -40.0f);  // drove on past it
        }
    }
}

TEST(TrafficCar, WaitsItsTurnAtAJunction) {
    struct Case {
        const char* name;
        const char* map;
        float side_before_end, main_before_end;  // where each car starts, before its lane's end
        bool side_first;
    };
    const Case cases[] = {
        // The wider road goes first though the side road's car is nearer.
        {"priority road", tgtest::kMainAndSide, 9.0f, 28.0f, false},
        // Equal roads: first come, first served.
        {"equal, side nearer", tgtest::kEqualRoads, 9.0f, 28.0f, true},
        {"equal, main nearer", tgtest::kEqualRoads, 28.0f, 9.0f, false},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 7u}) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            TrafficWorld w(c.map);
            w.engine->seed_random(seed);
            tg::TrafficCar& side = w.car(w.on_lane(w.lane("S", "J"), c.side_before_end));
            tg::TrafficCar& main = w.car(w.on_lane(w.lane("W", "J"), c.main_before_end));
            int first = 0;  // 1 side, 2 main
            bool together = false, side_through = false, main_through = false;
            auto through = [&](const tg::TrafficCar& car) {
                return !car.in_junction() && w.network().lanes()[static_cast<std::size_t>(car.lane())].from == w.map.node_index("J");
            };
            for (int f = 0; f < 25 * 50; ++f) {
                w.frames(1);
                if (!first && side.in_junction()) first = 1;
                if (!first && main.in_junction()) first = 2;
                if (side.in_junction() && main.in_junction()) together = true;
                side_through = side_through || through(side);
                main_through = main_through || through(main);
            }
            EXPECT_EQ(first, c.side_first ? 1 : 2);
            EXPECT_FALSE(together);
            EXPECT_TRUE(side_through);
            EXPECT_TRUE(main_through);
        }
    }
}

// The player's truck cannot be asked to give way: the queue it stands in goes first, and no car
// pulls into the junction while the truck is in it.
TEST(TrafficCar, GivesWayToThePlayersTruckAtAJunction) {
    // Where the side road's car waits (9 m before its lane's end), found on a world without a truck.
    glm::vec3 side_at;
    {
        TrafficWorld probe(tgtest::kMainAndSide);
        side_at = probe.on_lane(probe.lane("S", "J"), 9.0f).position;
    }
    auto truck_at = [](glm::vec3 p, float yaw) {
        return fmt::format(R"(,{{"name":"Truck","tag":"Player","transform":{{"position":[{},0,{}],"rotation":[0,{},0]}},)"
                           R"("components":[{{"type":"VehicleController","truckIndex":0}}]}})",
                           p.x, p.z, yaw);
    };
    struct Case {
        const char* name;
        std::string truck;  // the truck object, standing still
        bool side_first;    // which car enters the junction first
        bool side_waits;    // the side road's car is not let into the junction at all
    };
    const Case cases[] = {
        // The wider road goes first: the side road's car waits for the main road's.
        {"no truck", "", false, false},
        // Queued behind the side road's car (north-facing, 14 m back), the truck's queue goes first.
        {"truck queued behind the side road's car", truck_at(side_at - glm::vec3(0, 0, 14), 0.0f), true, false},
        // Standing in the junction on the far side (facing east, clear of the main road's lane):
        // the side road's car stays out of the junction while it stands there.
        {"truck standing in the junction", truck_at(glm::vec3(0, 0, 5.5f), 90.0f), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld w(tgtest::kMainAndSide, c.truck);
        w.engine->seed_random(3);
        w.frames(50);  // the truck settles on its springs
        tg::TrafficCar& side = w.car(w.on_lane(w.lane("S", "J"), 9.0f));
        tg::TrafficCar& main = w.car(w.on_lane(w.lane("W", "J"), 28.0f));
        int first = 0;  // 1 side, 2 main
        bool side_entered = false;
        for (int f = 0; f < 25 * 50; ++f) {
            w.frames(1);
            if (!first && side.in_junction()) first = 1;
            if (!first && main.in_junction()) first = 2;
            side_entered = side_entered || side.in_junction() || side.granted();
        }
        if (c.side_waits) {
            EXPECT_FALSE(side_entered);
            EXPECT_LT(side.speed(), 0.05f);
        } else {
            EXPECT_EQ(first, c.side_first ? 1 : 2);
        }
    }
}

TEST(TrafficCar, StopsForAPedestrianOnTheCrossingAndDrivesOnWhenItHasPassed) {
    TrafficWorld w(tgtest::kEqualRoads);
    const auto& net = w.network();
    int lane = w.lane("W", "J");
    int cross = net.lanes()[static_cast<std::size_t>(lane)].crossing_at_end;
    ASSERT_GE(cross, 0);
    const auto& x = net.crossings()[static_cast<std::size_t>(cross)];
    // A slow walker on the car's side (kerb 0 is left of W->J, kerb 1 right), just before the kerb.
    const auto& pave = net.walkways()[static_cast<std::size_t>(x.walkway[1])];
    float along = x.walkway_along[1] - 1.0f;
    glm::vec3 toward = pave.path.direction(along);
    tg::Pedestrian& walker = w.pedestrian({pave.path.point(along), glm::degrees(std::atan2(toward.x, toward.z)), x.walkway[1], along}, 1.0f);
    walker.walkSpeed = 0.4f;
    tg::TrafficCar& car = w.car(w.on_lane(lane, 45.0f));
    bool stopped_for_it = false, walker_crossed = false;
    float nearest = std::numeric_limits<float>::max();
    for (int f = 0; f < 40 * 50; ++f) {
        w.frames(1);
        if (walker.on_road()) {
            walker_crossed = true;
            glm::vec3 front = car.position() + car.forward() * (car.length * 0.5f);
            // Only while it is in front of the car's bumper and within its lane.
            if (std::abs(walker.position().z - car.position().z) < car.width * 0.5f + 0.3f && walker.position().x > front.x - 0.5f)
                nearest = std::min(nearest, walker.position().x - front.x);
            if (car.speed() < 0.05f && std::abs(walker.position().z - car.position().z) < 2.0f) stopped_for_it = true;
        }
    }
    EXPECT_TRUE(walker_crossed);
    EXPECT_TRUE(stopped_for_it);
    EXPECT_GT(nearest, 1.0f);
    EXPECT_GT(car.position().x, x.center.x);  // went on once the way was clear
}

}  // namespace
