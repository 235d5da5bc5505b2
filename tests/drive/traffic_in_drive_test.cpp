// Traffic in the drive: the game's limits from memory reach the spawner on the main camera, the
// city system follows the saved intensity, the coupling and delivery switch the spawner off and
// on, and removed cars give their count back. Places come from a table around the start.
#include <gtest/gtest.h>

#include <cmath>

#include "drive/ai_contoller.h"
#include "drive/drive_world.h"
#include "drive/traffic_hazards.h"
#include "kits/traffic/city_traffic_system.h"
#include "kits/traffic/traffic_places.h"
#include "kits/traffic/traffic_spawner.h"
#include "platform/physics.h"
#include "platform/save_store.h"
#include "state/keys.h"

using namespace tg;
using namespace tgtest;

namespace {

// Runs the drive with a chosen memory size and traffic intensity and checks the live traffic
// against the limits. RingPlaces answers with the same pattern whatever kind or distances are
// asked for: 48 points on each of three rings of 80, 110 and 140 m, so 144 slots. DriveTraffic
// loads the world first, then provides these places and adds the spawner and the city system. The
// tests compare the manager's own counters with a count of tagged objects, so a counter that
// drifts away from the real cars shows up.
struct RingPlaces : TrafficPlaces {
    std::vector<TrafficSlot> slots(TrafficKind, glm::vec3 around, float, float) const override {
        std::vector<TrafficSlot> out;
        for (float r : {80.0f, 110.0f, 140.0f})
            for (float a = 0; a < 360.0f; a += 7.5f) {
                TrafficSlot s;
                s.position = around + glm::vec3(r * std::sin(glm::radians(a)), 0, r * std::cos(glm::radians(a)));
                s.position.y = 0.0f;
                s.heading = a;
                out.push_back(s);
            }
        return out;
    }
};

const char* kHazard = R"({"name":"Hazard","transform":{"position":[0,1,0]},
    "components":[{"type":"BoxCollider","isTrigger":true,"size":[5,3,12]},{"type":"AudioSource","clip":"crash"},
                  {"type":"CollisionTraffic","sound":"Trucks/Truck{slot}/Hazard","Particle":"CrashEffect",
                   "Player":"Trucks/Truck{slot}"}],
    "children":[{"name":"Glow"},{"name":"Badge","active":false}]})";

DriveWorld::Setup traffic_setup(int intensity) {
    DriveWorld::Setup s;
    s.traffic = intensity;
    s.truck_children = kHazard;
    // The Limits object carries the component that ai() reaches through AIContoller::manager. Its
    // prefab names have to match the resource keys TestCar and TestWalker, and CrashEffect is the
    // name the hazard's Particle field refers to.
    s.extra_objects = R"({"name":"CrashEffect","active":false,"components":[{"type":"CrashEffect"}]},
        {"name":"Limits","components":[{"type":"AIContoller","vehiclesPrefabs":["TestCar"],"humansPrefabs":["TestWalker"]}]})";
    return s;
}

// The drive's fixture with traffic: the memory and intensity are set before the drive loads.
struct DriveTraffic {
    explicit DriveTraffic(int memory_mb, int intensity = 6) : w(setup(memory_mb, intensity)) {
        w.engine->provide<TrafficPlaces>(&places);
        w.obj("Rig/Pivot/MainCamera").add_component<TrafficSpawner>();
        w.obj("Traffic").add_component<CityTrafficSystem>();
    }
    static DriveWorld::Setup setup(int memory_mb, int intensity) {
        DriveWorld::Setup s = traffic_setup(intensity);
        s.memory_mb = memory_mb;
        s.resources = {{"TestCar", R"({"name":"TestCar","tag":"IaCar","components":[
                {"type":"Rigidbody","isKinematic":true,"mass":1200},{"type":"BoxCollider","size":[2,1.5,4.5],"center":[0,0.75,0]}]})"},
                       {"TestWalker", R"({"name":"TestWalker","tag":"Walker","components":[
                {"type":"Rigidbody","isKinematic":true,"mass":70},{"type":"BoxCollider","size":[0.6,1.8,0.6],"center":[0,0.9,0]}]})"}};
        return s;
    }
    // Declared before w on purpose: the engine is given a pointer to it, and members are destroyed
    // in reverse order, so the places outlive the world that uses them.
    RingPlaces places;
    DriveWorld w;

    AIContoller& ai() { return *AIContoller::manager; }
    TrafficSpawner& spawner() { return *w.obj("Rig/Pivot/MainCamera").get_component<TrafficSpawner>(); }
    // Counts by tag, so cars from the spawner and from the city system are both included;
    // currentVehicles covers the spawner's share alone.
    int cars() { return static_cast<int>(w.engine->find_with_tag(kTrafficTag).size()); }
    int walkers() { return static_cast<int>(w.engine->find_with_tag("Walker").size()); }
};

TEST(TrafficInDrive, EachMemoryClassFillsItsLimitsWithin30sAndNeverPassesThem) {
    for (int mb : {3072, 3073, 6144, 6145, 8192}) {
        DriveTraffic t(mb, 0);  // no city traffic: every car is the spawner's
        t.w.gm().StartEngineClick();
        double start = t.w.now();
        int most_cars = 0, most_walkers = 0;
        // Stays at -1 until cars and walkers are both at their limits in the same frame, which is
        // how the check below tells "never filled" from a fill time.
        double full_at = -1;
        while (t.w.now() < start + 30.0) {
            t.w.frames(1);
            // The peak is taken after each frame, because a count that passes the limit for a
            // moment and drops back would not show at the end.
            most_cars = std::max(most_cars, t.ai().currentVehicles);
            most_walkers = std::max(most_walkers, t.ai().currentHumans);
            if (full_at < 0 && t.ai().currentVehicles == t.ai().maxVehicles && t.ai().currentHumans == t.ai().maxHumans)
                full_at = t.w.now() - start;
        }
        // The expected numbers come from the limits function itself, so this checks that they
        // reach the manager and the spawner, not what they are. The next test pins one of them: 5
        // vehicles at 3072 MB.
        TrafficLimits want = traffic_limits_for_memory(static_cast<float>(mb));
        EXPECT_EQ(t.ai().maxVehicles, want.vehicles) << mb;
        EXPECT_GE(full_at, 0.0) << mb << " MB never filled";
        EXPECT_EQ(most_cars, want.vehicles) << mb;
        EXPECT_EQ(most_walkers, want.humans) << mb;
        EXPECT_EQ(t.cars(), want.vehicles) << mb;
        EXPECT_EQ(t.walkers(), want.humans) << mb;
    }
}

TEST(TrafficInDrive, IntensityZeroStopsTheCitySystemButNotTheSpawner) {
    struct Case {
        int intensity;
        int city_cars;
    } cases[] = {{0, 0}, {4, 4}, {20, 20}};
    for (const Case& c : cases) {
        DriveTraffic t(3072, c.intensity);
        t.w.run(30.0);
        EXPECT_EQ(t.w.active("Traffic"), c.intensity != 0);
        EXPECT_EQ(t.w.obj("Traffic").get_component<CityTrafficSystem>()->live(), c.city_cars) << c.intensity;
        EXPECT_EQ(t.ai().currentVehicles, 5) << c.intensity;
        // The two sources add up instead of sharing one limit: at intensity 20 there are 5 + 20 =
        // 25 cars while maxVehicles stays 5.
        EXPECT_EQ(t.cars(), 5 + c.city_cars) << c.intensity;
        EXPECT_EQ(t.ai().maxVehicles, 5) << "the intensity never changes the limits";
    }
}

TEST(TrafficInDrive, ACarRemovedByTheTruckGivesItsCountBack) {
    DriveTraffic t(3072, 0);
    t.w.run(20.0);
    ASSERT_EQ(t.ai().currentVehicles, 5);
    // One of the spawner's cars is put against the truck's side: the hazard takes it.
    GameObject* car = t.w.engine->find_with_tag(kTrafficTag).front();
    Handle<GameObject> h(car);
    glm::vec3 truck = t.w.gm().ActiveVehicle->world_position();
    // Across x the hazard box reaches 2.5 m from its middle and the car at least 1 m from its own,
    // so at 3.2 m the car's near side is at 2.2 m and the two overlap.
    car->set_world_position(truck + glm::vec3(3.2f, 0.0f, 0.0f));
    // The handle turns false once the car is destroyed; the raw pointer must not be used after
    // this loop.
    for (int i = 0; i < 10 && h; ++i) t.w.frames(1);
    ASSERT_FALSE(h);
    EXPECT_EQ(CollisionTraffic::instance->collosioncount, 1);
    t.w.frames(1);
    // At most 5, not exactly 4, because a replacement may already have been spawned.
    EXPECT_LE(t.ai().currentVehicles, 5);
    t.w.run(5.0);
    EXPECT_EQ(t.ai().currentVehicles, 5);
    // If the removed car had kept its place in the count, currentVehicles would still read 5 but
    // only 4 cars would be found here.
    EXPECT_EQ(t.cars(), 5);
    EXPECT_FALSE(t.w.active("Canvas/FailPanel"));
}

TEST(TrafficInDrive, CouplingAndDeliverySwitchTheSpawnerOff) {
    DriveTraffic t(3072, 0);
    t.w.gm().StartEngineClick();
    t.w.run(1.0);
    t.w.touch("Cargo");
    EXPECT_FALSE(t.spawner().enabled());
    int during = t.cars();
    t.w.run(8.0);
    EXPECT_FALSE(t.spawner().enabled());
    EXPECT_EQ(t.cars(), during) << "nothing spawned during the coupling";
    // Still off 8 s after the touch and on again by 9.5 s, so the coupling ends somewhere between
    // the two.
    t.w.run(1.5);
    EXPECT_TRUE(t.spawner().enabled());
    t.w.run(1.0);
    t.w.touch("Finish");
    EXPECT_FALSE(t.spawner().enabled());
    t.w.run(PlayerScript::kDeliverySeconds + 0.5);
    // Unlike the coupling, a delivery does not switch the spawner back on when its time has
    // passed.
    EXPECT_FALSE(t.spawner().enabled());
    EXPECT_TRUE(t.w.active("Canvas/CompletePanel")) << "traffic never stops a delivery";
}

}  // namespace
