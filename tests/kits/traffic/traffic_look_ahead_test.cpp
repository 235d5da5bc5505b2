// A car's look ahead asks only what can meet it: the cars listed under the paths near its way
// and the pedestrians listed under the crossings near it. These cases break when a list misses
// something on the way (beyond a junction, on a crossing of the road it turns into) or keeps
// something that has gone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/traffic_despawn.h"
#include "kits/traffic/traffic_places.h"
#include "kits/vehicle/vehicle_controller.h"
#include "support/engine_fixture.h"
#include "traffic_world.h"

namespace {

using tgtest::TrafficWorld;

float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The place `from_start` metres into a lane.
tg::TrafficSlot into_lane(const TrafficWorld& w, int lane, float from_start) {
    const auto& p = w.network().lanes()[static_cast<std::size_t>(lane)].path;
    return w.on_lane(lane, p.length() - from_start);
}

// A pedestrian at the kerb of `crossing` (side `kerb`), about to step out.
tg::Pedestrian& at_kerb(TrafficWorld& w, int crossing, int kerb, float walk_speed) {
    const auto& x = w.network().crossings()[static_cast<std::size_t>(crossing)];
    const auto& pave = w.network().walkways()[static_cast<std::size_t>(x.walkway[kerb])];
    // Walking towards the end of the pavement the crossing is at.
    bool at_start = x.walkway_along[kerb] < pave.path.length() * 0.5f;
    float along = x.walkway_along[kerb] + (at_start ? 0.05f : -0.05f);
    glm::vec3 d = pave.path.direction(along) * (at_start ? -1.0f : 1.0f);
    tg::Pedestrian& p = w.pedestrian({pave.path.point(along), glm::degrees(std::atan2(d.x, d.z)), x.walkway[kerb], along}, 1.0f);
    p.walkSpeed = walk_speed;
    return p;
}

TEST(TrafficLookAhead, ACarStopsForWhatStandsOnItsWayBeyondTheJunction) {
    struct Case {
        const char* name;
        const char* map;
        const char* from[2];  // the driving car's lane, 40 m before its end
        // What stands on the way: standing cars at (lane, metres into it), walkers on crossings.
        std::vector<std::pair<std::vector<const char*>, float>> cars;
        bool walkers_on_the_roads_it_turns_into;
    };
    const Case cases[] = {
        // A bend: the only way on is the next road, where a car stands just past the corner.
        {"a car on the next lane after a bend", tgtest::kEqualRoads, {"E", "B"}, {{{"B", "D"}, 9.0f}}, false},
        // Out of a T's stem it turns either way: a car stands on every lane it may turn into.
        {"a car on the lane it turns into at a T",
         tgtest::kMainAndSide,
         {"S", "J"},
         {{{"J", "W", "0"}, 16.0f}, {{"J", "W", "1"}, 16.0f}, {{"J", "E", "0"}, 16.0f}, {{"J", "E", "1"}, 16.0f}},
         false},
        // Pedestrians walk slowly over the crossings of both roads it may turn into.
        {"a pedestrian on the crossing of the road it turns into", tgtest::kMainAndSide, {"S", "J"}, {}, true},
    };
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            TrafficWorld w(c.map);
            w.engine->seed_random(seed);
            std::vector<tg::TrafficCar*> standing;
            for (const auto& [at, metres] : c.cars) {
                int index = at.size() > 2 ? std::stoi(at[2]) : 0;
                tg::TrafficCar& s = w.car(into_lane(w, w.lane(at[0], at[1], index), metres), 0.0f);
                standing.push_back(&s);
            }
            std::vector<tg::Pedestrian*> walkers;
            if (c.walkers_on_the_roads_it_turns_into) {
                const auto& net = w.network();
                for (const char* to : {"W", "E"}) {
                    int lane = w.lane("J", to);
                    const auto& into = net.lanes()[static_cast<std::size_t>(lane)];
                    int x = into.crossing_at_start;
                    ASSERT_GE(x, 0);
                    // From the kerb on the side the car drives on, so it steps into the car's way.
                    const auto& kerbs = net.crossings()[static_cast<std::size_t>(x)].kerb;
                    glm::vec3 lane_start = into.path.points.front();
                    int near_kerb = flat(kerbs[0], lane_start) < flat(kerbs[1], lane_start) ? 0 : 1;
                    walkers.push_back(&at_kerb(w, x, near_kerb, 0.25f));
                }
                // They are on the road before the car comes.
                w.seconds(1.0);
                for (auto* p : walkers) ASSERT_TRUE(p->on_road());
            }
            tg::TrafficCar& car = w.car(w.on_lane(w.lane(c.from[0], c.from[1]), 40.0f));
            float closest = std::numeric_limits<float>::max();
            bool stood = false;
            for (int f = 0; f < 20 * 50; ++f) {
                w.frames(1);
                glm::vec3 bumper = car.position() + car.forward() * (car.length * 0.5f);
                for (auto* s : standing) closest = std::min(closest, tgtest::gap_between(car, *s));
                for (auto* p : walkers)
                    if (p->on_road()) closest = std::min(closest, flat(bumper, p->position()));
                if (car.speed() < 0.5f && f > 50) stood = true;  // held up, from 11 m/s
            }
            EXPECT_TRUE(stood) << "drove on";
            EXPECT_GT(closest, 1.0f) << "ran into it";
        }
    }
}

// The lists follow the agents: a car is under the path it stands on and nowhere else, a pedestrian
// under its crossing only while it walks over it, and neither is anywhere once it has gone.
TEST(TrafficLookAhead, TheListsFollowTheAgentsAsTheyMoveAndGo) {
    struct Case {
        const char* name;
        std::function<void(TrafficWorld&, tg::TrafficCar&, tg::Pedestrian&)> act;
        bool car_listed, walker_listed;
    };
    const Case cases[] = {
        {"driving through the junction and walking over", [](TrafficWorld& w, tg::TrafficCar&, tg::Pedestrian&) { w.seconds(12.0); }, true, true},
        {"switched off", [](TrafficWorld& w, tg::TrafficCar& c, tg::Pedestrian& p) {
             w.seconds(6.0);
             c.set_enabled(false);
             p.set_enabled(false);
         }, false, false},
        {"switched off and on again after moving on", [](TrafficWorld& w, tg::TrafficCar& c, tg::Pedestrian& p) {
             w.seconds(6.0);
             c.game_object().set_active(false);
             p.set_enabled(false);
             w.seconds(1.0);
             c.game_object().set_active(true);
             p.set_enabled(true);
             w.seconds(5.0);
         }, true, true},
        {"destroyed", [](TrafficWorld& w, tg::TrafficCar& c, tg::Pedestrian& p) {
             w.seconds(6.0);
             w.engine->destroy(c.game_object());
             w.engine->destroy(p.game_object());
             w.frames(1);
         }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld w(tgtest::kMainAndSide);
        const tg::TrafficNetwork& net = w.network();
        int x = net.lanes()[static_cast<std::size_t>(w.lane("J", "E"))].crossing_at_start;
        tg::Pedestrian& walker = at_kerb(w, x, 0, 0.1f);
        tg::TrafficCar& car = w.car(w.on_lane(w.lane("S", "J"), 30.0f));
        const void* car_at = &car;
        const void* walker_at = &walker;
        c.act(w, car, walker);
        const auto& agents = net.agents();
        int car_times = 0, walker_times = 0;
        for (std::size_t id = 0; id < agents.cars_on_path.size(); ++id)
            for (const auto* o : agents.cars_on_path[id])
                if (o == car_at) {
                    ++car_times;
                    // Where it is listed is where it stands.
                    const tg::TrafficPath& p = net.path(static_cast<int>(id));
                    float off = std::numeric_limits<float>::max();
                    for (float s = 0.0f; s <= p.length(); s += 0.05f) off = std::min(off, flat(p.point(s), car.position()));
                    EXPECT_LT(off, 0.05f) << "listed under path " << id;
                }
        for (std::size_t id = 0; id < agents.pedestrians_on_crossing.size(); ++id)
            for (const auto* o : agents.pedestrians_on_crossing[id])
                if (o == walker_at) {
                    ++walker_times;
                    EXPECT_EQ(static_cast<int>(id), x);
                }
        EXPECT_EQ(car_times, c.car_listed ? 1 : 0);
        EXPECT_EQ(walker_times, c.walker_listed ? 1 : 0);
        if (c.car_listed) EXPECT_GT(car.speed(), 1.0f);
        if (c.walker_listed) EXPECT_TRUE(walker.on_road());
    }
}

// A car that has gone or driven off no longer holds up the one behind it.
TEST(TrafficLookAhead, ACarThatWentNoLongerHoldsUpTheOneBehind) {
    struct Case {
        const char* name;
        std::function<void(TrafficWorld&, tg::TrafficCar&)> go;
    };
    const Case cases[] = {
        {"destroyed", [](TrafficWorld& w, tg::TrafficCar& c) { w.engine->destroy(c.game_object()); }},
        {"switched off", [](TrafficWorld&, tg::TrafficCar& c) { c.set_enabled(false); }},
        {"driven off round the bend", [](TrafficWorld&, tg::TrafficCar& c) { c.maxSpeed = 14.0f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld w(tgtest::kEqualRoads);
        int lane = w.lane("E", "B");
        tg::TrafficCar& ahead = w.car(w.on_lane(lane, 20.0f), 0.0f);
        tg::TrafficCar& behind = w.car(w.on_lane(lane, 60.0f), 10.0f);
        w.seconds(20.0);
        ASSERT_LT(behind.speed(), 0.3f);
        ASSERT_NEAR(tgtest::gap_between(ahead, behind), behind.stopGap, 1.5f);
        glm::vec3 stood_at = behind.position();
        c.go(w, ahead);
        w.seconds(15.0);
        EXPECT_GT(flat(behind.position(), stood_at), 40.0f);
        EXPECT_NE(behind.lane(), lane);  // round the bend
    }
}

}  // namespace

namespace {

// Every car's and pedestrian's place in the busy city of the traffic preview, with more cars and
// pedestrians made round the avenue junction and the player's truck standing by it, each second
// for a minute: with the lists, or with every agent asking every other.
constexpr int kSeconds = 60;
std::vector<glm::vec3> busy_minute(bool ask_everyone) {
    tgtest::GameFixture g;
    g.dt = 0.02;
    tg::Engine& e = g.engine();
    e.load_scene("TrafficPreview");
    g.frames(1);
    tg::GameObject& truck = e.create_object("Truck");
    truck.set_tag("Player");
    truck.transform().position = {10.0f, 0.3f, -20.0f};
    truck.add_component<tg::VehicleController>();
    const tg::TrafficNetwork* net = tg::TrafficNetwork::of(e);
    net->agents().ask_everyone = ask_everyone;
    auto car_slots = net->car_slots({0, 0, 0}, 30.0f, 140.0f);
    for (std::size_t i = 0; i < car_slots.size() && i < 60; i += 4)
        tg::put_on(*e.instantiate(i % 8 ? "TrafficCarSedan" : "TrafficCarVan"), car_slots[i]);
    auto walk_slots = net->walk_slots({0, 0, 0}, 10.0f, 80.0f);
    for (std::size_t i = 0; i < walk_slots.size() && i < 60; i += 6) tg::put_on(*e.instantiate("Pedestrian2"), walk_slots[i]);
    for (auto* d : e.find_objects_of_type<tg::TrafficDespawn>()) d->distance = 1e9f;
    std::vector<glm::vec3> places;
    for (int second = 0; second < kSeconds; ++second) {
        g.frames(50);
        for (auto* c : e.find_objects_of_type<tg::TrafficCar>()) places.push_back(c->position());
        for (auto* p : e.find_objects_of_type<tg::Pedestrian>()) places.push_back(p->position());
    }
    return places;
}

// The lists leave out only what could not meet a car: the decisions are the same, to the bit.
TEST(TrafficLookAhead, TheListsChangeNoDecisionOfTheBusyCity) {
    std::vector<glm::vec3> listed = busy_minute(false), everyone = busy_minute(true);
    ASSERT_EQ(listed.size(), everyone.size());
    ASSERT_GT(listed.size(), static_cast<std::size_t>(kSeconds) * 20u);
    for (std::size_t i = 0; i < listed.size(); ++i)
        ASSERT_EQ(std::memcmp(&listed[i], &everyone[i], sizeof(glm::vec3)), 0)
            << "place " << i << ": " << listed[i].x << "," << listed[i].z << " against " << everyone[i].x << ","
            << everyone[i].z;
}

}  // namespace
