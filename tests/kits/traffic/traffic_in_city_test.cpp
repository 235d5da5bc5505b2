// The producers in the real city (the CityPreview scene, its lane network and the shipped car and
// pedestrian templates): at the most traffic every new agent appears on the ring round the truck,
// out of every camera's view and clear of every body; the counts reach the limits and never pass
// them; driving away lets the far cars despawn and the counts come back.
#include <gtest/gtest.h>

#include <set>

#include "kits/traffic/city_traffic_system.h"
#include "kits/traffic/pedestrian.h"
#include "kits/traffic/producer_world.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/traffic_despawn.h"
#include "kits/traffic/traffic_spawner.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/save_store.h"

using namespace tg;
using namespace tgtest;

namespace {

// The city with both producers running: the spawner works to the quota set here, the city system
// to the stored traffic intensity. Their cars share the tag IaCar, so a search by tag returns both
// kinds.
struct CityTraffic {
    explicit CityTraffic(int city_cars) : f(config()) {
        quota.limits[0] = 15;
        quota.limits[1] = 7;
        quota.templates[0] = {"TrafficCarSedan", "TrafficCarHatch", "TrafficCarVan", "TrafficCarPickup"};
        quota.templates[1] = {"Pedestrian1", "Pedestrian2"};
        quota.centre = Handle<GameObject>(f.engine().find("Truck"));
        f.engine().provide<TrafficQuota>(&quota);
        // Stored before the city system is created, so the value is there whenever the system
        // reads it.
        f.store().set_int("TrafficIntensity", city_cars);
        f.engine().find("DrvCam/Pivot/Main Camera")->add_component<TrafficSpawner>();
        f.engine().create_object("TraficSystem").add_component<CityTrafficSystem>();
    }
    // Static because it runs in the initializer list, before f exists. Starting in CityPreview is
    // what lets the constructor find the truck and the camera.
    static SessionConfig config() {
        SessionConfig c = test_config();
        c.first_scene = "CityPreview";
        return c;
    }
    // Declared before f so that it is destroyed after it: the engine holds a pointer to this quota
    // for as long as it lives.
    TestQuota quota;
    GameFixture f;
    GameObject& truck() { return *f.engine().find("Truck"); }

    // Every agent new since the last call, checked where it first appears.
    void check_new_agents(std::set<std::uint64_t>& seen, int& checked) {
        // Cars are found by tag, pedestrians by component, and both go through the same checks.
        std::vector<GameObject*> all = f.engine().find_with_tag("IaCar");
        for (auto* w : f.engine().find_objects_of_type<Pedestrian>()) all.push_back(&w->game_object());
        glm::vec3 me = truck().world_position();
        for (GameObject* a : all) {
            // An id already in the set was checked on an earlier call. Callers that want the place
            // of appearance must call this after every frame, or the agent will have moved on.
            if (!seen.insert(a->instance_id()).second) continue;
            ++checked;
            glm::vec3 p = a->world_position();
            float d = glm::length(glm::vec2(p.x - me.x, p.z - me.z));
            // Distance on the ground, with a metre of slack on both sides of the 60 to 150 m ring.
            EXPECT_GE(d, 59.0f) << a->name();
            EXPECT_LE(d, 151.0f) << a->name();
            EXPECT_FALSE(could_be_seen(f.engine(), p + glm::vec3(0, 1.4f, 0), 1.0f)) << a->name() << " appeared in view at t=" << f.engine().time().time << " at " << p.x << "," << p.z;
            auto* body = a->get_component<Rigidbody>();
            glm::vec3 half = a->get_component<TrafficCar>() ? glm::vec3(0.9f, 0.6f, 2.1f) : glm::vec3(0.25f, 0.8f, 0.25f);
            // The box starts 0.7 m above the agent's position, so lower things do not count as
            // hits; for a car it spans 0.7 to 1.9 m. The agent's own body is passed along so that
            // it is not reported as an obstacle to itself.
            auto hits = f.engine().physics().overlap_box(p + glm::vec3(0, 0.7f + half.y, 0), half, a->world_rotation(), body);
            // The message is built only when the check fails, so front() is never called on an
            // empty list.
            EXPECT_TRUE(hits.empty()) << a->name() << " appeared inside " << hits.front()->game_object().path();
        }
    }
};

TEST(TrafficInCity, AtTheMostTrafficEveryAgentAppearsUnseenAndClearAndTheLimitsHold) {
    CityTraffic t(20);
    std::set<std::uint64_t> seen;
    int checked = 0, most_cars = 0, most_walkers = 0, most_city = 0;
    // Stays negative until all three counts stand at their limits in the same frame; the separate
    // peaks below could each be reached at different times.
    double full_at = -1;
    CityTrafficSystem* city = t.f.engine().find_object_of_type<CityTrafficSystem>();
    for (int i = 0; i < 30 * 60; ++i) {
        t.f.frames(1);
        t.check_new_agents(seen, checked);
        most_cars = std::max(most_cars, t.quota.counts[0]);
        most_walkers = std::max(most_walkers, t.quota.counts[1]);
        most_city = std::max(most_city, city->live());
        if (full_at < 0 && t.quota.counts[0] == 15 && t.quota.counts[1] == 7 && city->live() == 20)
            full_at = t.f.engine().time().time;
    }
    EXPECT_GE(full_at, 0.0) << "cars " << t.quota.counts[0] << ", walkers " << t.quota.counts[1] << ", city "
                            << city->live();
    // Equality covers both directions: a lower peak means the limit was not reached, a higher one
    // that it was passed.
    EXPECT_EQ(most_cars, 15);
    EXPECT_EQ(most_walkers, 7);
    EXPECT_EQ(most_city, 20);
    // 15 cars, 7 walkers and 20 city cars make 42 agents; replacements for despawned ones can only
    // raise the number.
    EXPECT_GE(checked, 42);
    // Counts the objects in the scene instead of trusting the producers' own counts: 15 + 20 cars.
    EXPECT_EQ(static_cast<int>(t.f.engine().find_with_tag("IaCar").size()), 35);
}

TEST(TrafficInCity, DrivingAwayDespawnsTheFarCarsAndTheCountsComeBack) {
    // No city cars here, so every IaCar belongs to the quota and can be compared with counts[0].
    CityTraffic t(0);
    t.f.frames(20 * 60);
    ASSERT_EQ(t.quota.counts[0], 15);
    std::set<std::uint64_t> first;
    // Ids, not pointers, because many of these cars will be destroyed before the second look.
    for (GameObject* c : t.f.engine().find_with_tag("IaCar")) first.insert(c->instance_id());
    // The truck moves to the far side of the city; the cars left behind are beyond 180 m.
    t.truck().get_component<Rigidbody>()->teleport({239, 0.5f, 200}, glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0)));
    t.f.frames(20 * 60);
    int old_ones = 0;
    glm::vec3 me = t.truck().world_position();
    for (GameObject* c : t.f.engine().find_with_tag("IaCar")) {
        // Cars spawned since the move are skipped; only those from the first batch say anything
        // about despawning.
        if (!first.count(c->instance_id())) continue;
        ++old_ones;
        glm::vec3 p = c->world_position();
        bool near = glm::length(glm::vec2(p.x - me.x, p.z - me.z)) <= 180.0f;
        // A car from the first batch may remain for either reason: it is within 180 m of the
        // truck's new place, or a camera still sees it.
        EXPECT_TRUE(near || seen_by_any_camera(t.f.engine(), p, 3.0f)) << "a far, unseen car stayed at " << p.x << "," << p.z;
    }
    // At most 7 of the 15 may remain, so at least 8 must have gone.
    EXPECT_LT(old_ones, 8) << "most cars left behind are gone";
    EXPECT_EQ(t.quota.counts[0], 15);
    // Count and scene must agree: a removal not given back would leave fewer cars than the count
    // claims.
    EXPECT_EQ(static_cast<int>(t.f.engine().find_with_tag("IaCar").size()), 15);
    EXPECT_EQ(t.quota.counts[1], 7);
}

}  // namespace
