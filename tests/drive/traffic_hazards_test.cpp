// The drive's traffic hazards through the real engine: test cars (bodies tagged "IaCar") are
// pushed into the truck's hazard volume, into its body and into a no-traffic zone; the traffic
// limits come from the phone's memory.
#include <gtest/gtest.h>

#include "drive/ai_contoller.h"
#include "drive/drive_world.h"
#include "drive/traffic_hazards.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/save_store.h"
#include "scenes/scene_loader.h"
#include "state/keys.h"

using namespace tg;
using namespace tgtest;

namespace {

// Every truck carries a hazard volume a little larger than itself, with its crash sound; child 1
// is the badge shown from the sixth removed car.
const char* kHazard = R"({"name":"Hazard","transform":{"position":[0,1,0]},
    "components":[{"type":"BoxCollider","isTrigger":true,"size":[5,3,12]},{"type":"AudioSource","clip":"crash"},
                  {"type":"CollisionTraffic","sound":"Trucks/Truck{slot}/Hazard","Particle":"CrashEffect",
                   "Player":"Trucks/Truck{slot}"}],
    "children":[{"name":"Glow"},{"name":"Badge","active":false}]},
  {"name":"Tail","transform":{"position":[0,1,-14]},
   "components":[{"type":"BoxCollider","isTrigger":true,"size":[4,3,12]},{"type":"TrafficHazardPart"}]})";

const char* kScenery = R"({"name":"CrashEffect","active":false},
    {"name":"CrashSound","components":[{"type":"AudioSource","clip":"crash"}]},
    {"name":"Limits","components":[{"type":"AIContoller"}]},
    {"name":"Yard","transform":{"position":[-40,1,0]},
     "components":[{"type":"BoxCollider","isTrigger":true,"size":[10,3,10]},{"type":"DisableTraffic"}]})";

DriveWorld::Setup with_hazards(bool hazard_volume = true) {
    DriveWorld::Setup s;
    s.truck_children = hazard_volume ? kHazard : "";
    s.extra_objects = kScenery;
    s.manager_fields = R"(,"TrafficCollisionSound":"CrashSound")";
    return s;
}

struct Traffic : DriveWorld {
    explicit Traffic(Setup s = with_hazards()) : DriveWorld(std::move(s)) {}

    // A test car: a 2x1.5x4 m body beside `at`, moving with `velocity` (no gravity, so it keeps
    // its line until something stops it).
    Handle<GameObject> car(glm::vec3 at, glm::vec3 velocity, const std::string& tag = kTrafficTag,
                           bool with_crash_sound = false) {
        GameObject& o = engine->create_object("TestCar");
        o.set_tag(tag);
        o.transform().position = at;
        auto& body = o.add_component<Rigidbody>();
        body.mass = 1200.0f;
        body.use_gravity = false;
        o.add_component<BoxCollider>().size = {2.0f, 1.5f, 4.0f};
        if (with_crash_sound) o.add_component<TrafficCollision>();
        body.set_velocity(velocity);
        return Handle<GameObject>(&o);
    }
    // A car from 12 m to the truck's right, running at it sideways.
    Handle<GameObject> car_at_truck(const std::string& tag = kTrafficTag) {
        glm::vec3 p = gm().ActiveVehicle->world_position();
        return car(p + glm::vec3(12.0f, 1.2f, 0.0f), {-15.0f, 0.0f, 0.0f}, tag);
    }
    CollisionTraffic& hazard() { return *CollisionTraffic::instance; }
    GameObject& effect() { return obj("CrashEffect"); }
    int crash_plays() const { return static_cast<int>(std::count(played.begin(), played.end(), "crash")); }
};

TEST(TrafficLimitsTable, MemoryClassesAtTheirEdges) {
    struct Case {
        float mb;
        int vehicles, humans;
    } cases[] = {{1024, 5, 3}, {3072, 5, 3}, {3073, 8, 5}, {6144, 8, 5}, {6145, 15, 7}, {16384, 15, 7}};
    for (const Case& c : cases) {
        TrafficLimits l = traffic_limits_for_memory(c.mb);
        EXPECT_EQ(l.vehicles, c.vehicles) << c.mb;
        EXPECT_EQ(l.humans, c.humans) << c.mb;
    }
}

// ---- The hazard volume ---------------------------------------------------------------------------

TEST(TrafficHazard, ACarRunningIntoTheTruckIsRemovedWithEffectSoundAndCount) {
    Traffic w;
    Handle<GameObject> c = w.car_at_truck();
    glm::vec3 truck_at = w.gm().ActiveVehicle->world_position();
    for (int i = 0; i < 120 && c; ++i) w.frames(1);
    ASSERT_FALSE(c) << "the car was not removed";
    EXPECT_EQ(w.hazard().collosioncount, 1);
    EXPECT_EQ(w.crash_plays(), 1);
    EXPECT_TRUE(w.effect().active_self());
    // The effect stands where the car was when it met the volume: beside the truck.
    glm::vec3 at = w.effect().world_position();
    EXPECT_NEAR(at.z, truck_at.z, 0.5f);
    EXPECT_GT(at.x - truck_at.x, 1.5f);
    EXPECT_LT(at.x - truck_at.x, 5.0f);
    EXPECT_FALSE(w.hazard().timerCheck);
    w.run(CollisionTraffic::kEffectSeconds + 0.05);
    EXPECT_FALSE(w.effect().active_self());
    EXPECT_FALSE(w.obj("Trucks/Truck0/Hazard/Badge").active_self());
}

TEST(TrafficHazard, ASecondCarWithinTwoSecondsIsLeftAloneAndOneAfterIsRemoved) {
    Traffic w;
    Handle<GameObject> first = w.car_at_truck();
    while (first) w.frames(1);
    double hit_at = w.now();
    w.run(1.0);
    Handle<GameObject> second = w.car_at_truck();  // meets the volume about 1.5 s after the first
    w.run_until(hit_at + 1.9);
    EXPECT_TRUE(second) << "removed while the guard was closed";
    EXPECT_EQ(w.hazard().collosioncount, 1);
    EXPECT_EQ(w.crash_plays(), 1);
    w.engine->destroy(*second);
    w.run_until(hit_at + CollisionTraffic::kGuardSeconds + 0.05);
    EXPECT_TRUE(w.hazard().timerCheck);
    Handle<GameObject> third = w.car_at_truck();
    for (int i = 0; i < 120 && third; ++i) w.frames(1);
    EXPECT_FALSE(third);
    EXPECT_EQ(w.hazard().collosioncount, 2);
    EXPECT_EQ(w.crash_plays(), 2);
}

TEST(TrafficHazard, ACarStillInsideWhenTheGuardOpensIsTakenThen) {
    Traffic w;
    Handle<GameObject> first = w.car_at_truck();
    while (first) w.frames(1);
    double hit_at = w.now();
    w.run(0.5);
    // A second car stands in the volume beside the truck, as a car braking for it would; traffic
    // cars cannot be pushed, so left there it would block the truck for good.
    glm::vec3 p = w.gm().ActiveVehicle->world_position();
    Handle<GameObject> parked = w.car(p + glm::vec3(3.2f, 1.2f, 0.0f), {0, 0, 0});
    parked->get_component<Rigidbody>()->set_kinematic(true);
    w.run_until(hit_at + CollisionTraffic::kGuardSeconds - 0.1);
    EXPECT_TRUE(parked) << "taken while the guard was closed";
    EXPECT_EQ(w.hazard().collosioncount, 1);
    w.run_until(hit_at + CollisionTraffic::kGuardSeconds + 0.1);
    EXPECT_FALSE(parked);
    EXPECT_EQ(w.hazard().collosioncount, 2);
    EXPECT_EQ(w.crash_plays(), 2);
}

TEST(TrafficHazard, TheTrailersPartCountsAsTheHazardItself) {
    Traffic w;
    glm::vec3 p = w.gm().ActiveVehicle->world_position();
    // A car standing where the trailer's part comes on, as one waiting where a coupled trailer appears.
    Handle<GameObject> waiting = w.car(p + glm::vec3(0.5f, 1.2f, -16.0f), {0, 0, 0});
    waiting->get_component<Rigidbody>()->set_kinematic(true);
    for (int i = 0; i < 10 && waiting; ++i) w.frames(1);
    EXPECT_FALSE(waiting);
    EXPECT_EQ(w.hazard().collosioncount, 1);
    EXPECT_FALSE(w.hazard().timerCheck) << "one guard for the whole truck";
    Handle<GameObject> next = w.car(p + glm::vec3(12.0f, 1.2f, -14.0f), {-15.0f, 0.0f, 0.0f});
    w.run(1.0);
    EXPECT_EQ(w.hazard().collosioncount, 1) << "the guard held for the trailer too";
    w.engine->destroy(*next);
    // Without a hazard (switched off) the part does nothing and says nothing.
    w.obj("Trucks/Truck0/Hazard").set_active(false);
    w.run(2.5);
    std::size_t lines = w.log.lines().size();
    Handle<GameObject> ignored = w.car(p + glm::vec3(0.5f, 1.2f, -16.0f), {0, 0, 0});
    ignored->get_component<Rigidbody>()->set_kinematic(true);
    w.run(1.0);
    EXPECT_TRUE(ignored);
    EXPECT_EQ(w.log.lines().size(), lines);
}

TEST(TrafficHazard, TheSixthRemovedCarShowsChildOneAndTheLevelGoesOn) {
    Traffic w;
    w.gm().StartEngineClick();
    w.run(1.0);
    int coins = w.store.get_int(keys::Coin);
    for (int hit = 1; hit <= 6; ++hit) {
        Handle<GameObject> c = w.car_at_truck();
        for (int i = 0; i < 120 && c; ++i) w.frames(1);
        ASSERT_FALSE(c) << "hit " << hit;
        EXPECT_EQ(w.hazard().collosioncount, hit);
        EXPECT_EQ(w.obj("Trucks/Truck0/Hazard/Badge").active_self(), hit >= 6) << "hit " << hit;
        w.run(CollisionTraffic::kGuardSeconds + 0.1);
    }
    EXPECT_TRUE(w.obj("Trucks/Truck0/Hazard/Badge").active_self());
    EXPECT_TRUE(w.gm().isStart);
    EXPECT_FALSE(w.active("Canvas/FailPanel"));
    EXPECT_EQ(w.store.get_int(keys::Coin), coins);
}

TEST(TrafficHazard, BodiesWithOtherTagsAreIgnored) {
    for (const char* tag : {"Untagged", "Player", "iacar", "IaCar2"}) {
        Traffic w;
        Handle<GameObject> c = w.car_at_truck(tag);
        w.run(1.5);
        EXPECT_TRUE(c) << tag;
        EXPECT_EQ(w.hazard().collosioncount, 0) << tag;
        EXPECT_TRUE(w.hazard().timerCheck) << tag;
        EXPECT_EQ(w.crash_plays(), 0) << tag;
    }
}

TEST(TrafficHazard, ActivatingTheHazardStartsTheTrucksEngine) {
    Traffic w;
    VehicleController& truck = *w.gm().truck();
    truck.KillEngine();
    ASSERT_FALSE(truck.engine_running);
    GameObject& hazard = w.obj("Trucks/Truck0/Hazard");
    hazard.set_active(false);
    EXPECT_FALSE(truck.engine_running);
    hazard.set_active(true);
    EXPECT_TRUE(truck.engine_running);
    EXPECT_EQ(CollisionTraffic::instance.get(), hazard.get_component<CollisionTraffic>());
}

TEST(TrafficHazard, AHazardWithoutItsVolumeOrChildOneFailsTheLoad) {
    struct Case {
        const char* object;
        const char* says;
    } cases[] = {
        {R"({"name":"Hazard","components":[{"type":"CollisionTraffic"}],"children":[{"name":"A"},{"name":"B"}]})",
         "BoxCollider"},
        {R"({"name":"Hazard","components":[{"type":"BoxCollider","isTrigger":false},{"type":"CollisionTraffic"}],
             "children":[{"name":"A"},{"name":"B"}]})",
         "BoxCollider"},
        {R"({"name":"Hazard","components":[{"type":"BoxCollider","isTrigger":true},{"type":"CollisionTraffic"}],
             "children":[{"name":"A"}]})",
         "child 1"},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        try {
            f.load(std::string(R"({"name":"T","objects":[)") + c.object + "]}");
            ADD_FAILURE() << "loaded: " << c.object;
        } catch (const SceneError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("Hazard"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// ---- A car's body striking the truck -------------------------------------------------------------

struct Strikes : Traffic {
    Strikes() : Traffic(with_hazards(false)) {}
    // Runs a car with the crash-sound component from 10 m beside the truck into its side, then
    // takes it back out of reach.
    void strike(Handle<GameObject>& c) {
        glm::vec3 p = gm().ActiveVehicle->world_position() + glm::vec3(10.0f, 1.2f, 0.0f);
        Rigidbody& body = *c->get_component<Rigidbody>();
        body.teleport(p, glm::quat(1, 0, 0, 0));
        body.set_velocity({-12.0f, 0.0f, 0.0f});
        run(0.8);
        body.teleport(p + glm::vec3(20, 0, 0), glm::quat(1, 0, 0, 0));
        body.set_velocity({0, 0, 0});
        frames(2);
    }
    int hits_logged() const {
        int n = 0;
        for (auto& l : log.lines()) n += l.text == "Traffic hit Player";
        return n;
    }
};

TEST(TrafficStrike, SoundsOncePerThreeSecondsPerCar) {
    Strikes w;
    Handle<GameObject> c = w.car(w.gm().ActiveVehicle->world_position() + glm::vec3(40, 1.2f, 0), {0, 0, 0},
                                 kTrafficTag, true);
    w.strike(c);  // t = 0
    EXPECT_EQ(w.hits_logged(), 1);
    EXPECT_EQ(w.crash_plays(), 1);
    EXPECT_TRUE(c->get_component<TrafficCollision>()->CanCollid);
    w.strike(c);  // about 0.8 s later: still cooling down
    EXPECT_EQ(w.hits_logged(), 1);
    EXPECT_EQ(w.crash_plays(), 1);
    w.run(TrafficCollision::kCooldownSeconds);
    EXPECT_FALSE(c->get_component<TrafficCollision>()->CanCollid);
    w.strike(c);
    EXPECT_EQ(w.hits_logged(), 2);
    EXPECT_EQ(w.crash_plays(), 2);
    EXPECT_TRUE(c) << "a strike never removes the car";
}

TEST(TrafficStrike, EachCarCoolsDownOnItsOwnAndOnlyThePlayerCounts) {
    Strikes w;
    glm::vec3 far = w.gm().ActiveVehicle->world_position() + glm::vec3(60, 1.2f, 0);
    Handle<GameObject> a = w.car(far, {0, 0, 0}, kTrafficTag, true);
    Handle<GameObject> b = w.car(far + glm::vec3(0, 0, 10), {0, 0, 0}, kTrafficTag, true);
    w.strike(a);
    w.strike(b);
    EXPECT_EQ(w.hits_logged(), 2);
    // A wall that is not the player makes no sound.
    w.obj("Trucks/Truck0").set_tag("Untagged");
    Handle<GameObject> c = w.car(far + glm::vec3(0, 0, 20), {0, 0, 0}, kTrafficTag, true);
    w.strike(c);
    EXPECT_EQ(w.hits_logged(), 2);
    EXPECT_FALSE(c->get_component<TrafficCollision>()->CanCollid);
}

// ---- No-traffic zones ----------------------------------------------------------------------------

TEST(NoTrafficZone, ACarEnteringDisappearsAtOnceAndOthersStay) {
    Traffic w;
    glm::vec3 yard = w.obj("Yard").world_position();
    Handle<GameObject> c = w.car(yard + glm::vec3(0, 0, -9), {0, 0, 10});
    Handle<GameObject> walker = w.car(yard + glm::vec3(3, 0, -9), {0, 0, 10}, "Untagged");
    double entered = -1;
    for (int i = 0; i < 200 && c; ++i) {
        w.frames(1);
        if (entered < 0 && c && c->world_position().z > yard.z - 7.0f) entered = w.now();
    }
    ASSERT_FALSE(c);
    // Gone in the frame its box first overlapped the zone (3 m of zone edge + 2 m of car).
    EXPECT_LT(w.now() - entered, 0.05);
    EXPECT_TRUE(w.logged("Traffic Collided"));
    EXPECT_TRUE(walker);
    EXPECT_EQ(w.hazard().collosioncount, 0);
}

// ---- Limits from memory --------------------------------------------------------------------------

TEST(TrafficLimitsInTheDrive, SetBeforeTheFirstFrameFromTheDevice) {
    for (int mb : {3072, 3073, 6144, 6145}) {
        Traffic w;  // built at the fixture's memory
        w.device.memory_mb = mb;
        w.reload();
        AIContoller& ai = *AIContoller::manager;
        TrafficLimits want = traffic_limits_for_memory(static_cast<float>(mb));
        EXPECT_EQ(ai.DeviceMemory, static_cast<float>(mb));
        EXPECT_EQ(ai.maxVehicles, want.vehicles) << mb;
        EXPECT_EQ(ai.maxHumans, want.humans) << mb;
        EXPECT_EQ(ai.player.get(), w.gm().ActiveVehicle.get());
        // Re-applied from the stored memory, whatever the limits became meanwhile.
        ai.maxVehicles = 99;
        ai.DeviceMemory = 2048;
        ai.DefaultSettingsOnSystemMemory();
        EXPECT_EQ(ai.maxVehicles, 5);
        EXPECT_EQ(ai.maxHumans, 3);
    }
}

}  // namespace
