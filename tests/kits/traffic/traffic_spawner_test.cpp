// The traffic spawner through the engine: it fills the game's quota and never passes it, gives the
// count back for whatever is removed, spawns only while enabled, only out of view and only where
// nothing solid stands.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/traffic/traffic_spawner.h"
#include "kits/traffic/producer_world.h"
#include "platform/physics.h"
#include "platform/render.h"

using namespace tg;
using namespace tgtest;

namespace {

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Places all round the truck at 100 m, behind it and in front of it alike.
struct Spawning : ProducerWorld {
    explicit Spawning(const std::string& objects = "") : ProducerWorld(objects) {
        places.cars = ring(100.0f, 10.0f);
        places.walks = ring(90.0f, 15.0f);
    }
    TrafficSpawner& spawner() { return *obj("Rig/MainCamera").get_component<TrafficSpawner>(); }
    int cars() const { return static_cast<int>(tagged("IaCar").size()); }
    int walkers() const { return static_cast<int>(tagged("Walker").size()); }
};

TEST(TrafficSpawner, FillsTheQuotaAndNeverPassesIt) {
    struct Case {
        int cars, humans;
    } cases[] = {{5, 3}, {8, 5}, {15, 7}, {0, 0}, {1, 0}};
    for (const Case& c : cases) {
        Spawning w;
        w.quota.limits[0] = c.cars;
        w.quota.limits[1] = c.humans;
        int most_cars = 0, most_walkers = 0;
        for (int i = 0; i < 30 * 50; ++i) {  // 30 s
            w.frames(1);
            most_cars = std::max(most_cars, w.cars());
            most_walkers = std::max(most_walkers, w.walkers());
        }
        EXPECT_EQ(w.cars(), c.cars) << c.cars;
        EXPECT_EQ(w.walkers(), c.humans) << c.humans;
        EXPECT_EQ(most_cars, c.cars);
        EXPECT_EQ(most_walkers, c.humans);
        EXPECT_EQ(w.quota.counts[0], c.cars);
        EXPECT_EQ(w.quota.counts[1], c.humans);
    }
}

TEST(TrafficSpawner, PutsAgentsOnlyOnUnseenPlacesInsideTheRing) {
    Spawning w;
    // Two more places: one too near, one too far; neither may be used.
    TrafficSlot near_one, far_one;
    near_one.position = {0, 0, -40};
    far_one.position = {0, 0, -170};
    w.places.cars.push_back(near_one);
    w.places.cars.push_back(far_one);
    w.quota.limits[0] = 30;
    w.run(20.0);
    ASSERT_GT(w.cars(), 5);
    Camera& cam = *w.obj("Rig/MainCamera").get_component<Camera>();
    glm::vec3 eye = cam.game_object().world_position();
    for (GameObject* car : w.tagged("IaCar")) {
        glm::vec3 p = car->world_position();
        float d = flat_distance(p, {0, 0, 0});
        EXPECT_GE(d, 60.0f);
        EXPECT_LE(d, 150.0f);
        // Ahead of the camera within its horizontal half-angle (about 52 degrees on the widest screen) is in view.
        float angle = glm::degrees(std::atan2(std::abs(p.x - eye.x), p.z - eye.z));
        EXPECT_GT(angle, 50.0f) << "a car appeared in view at " << p.x << "," << p.z;
    }
}

TEST(TrafficSpawner, NeverPutsAnAgentIntoABodyOrABuilding) {
    // A building on the place straight behind the truck, the truck itself moved onto another one.
    Spawning w(R"({"name":"Block","transform":{"position":[0,5,-100]},"components":[{"type":"BoxCollider","size":[12,10,12]}]})");
    w.places.cars = {};
    TrafficSlot behind, left, right;
    behind.position = {0, 0, -100};
    left.position = {-100, 0, -10};
    right.position = {100, 0, -10};
    w.places.cars = {behind, left, right};
    w.quota.centre = {};  // traffic around a point of its own, so the truck can stand on a place
    GameObject& centre = w.engine->create_object("Centre");
    w.quota.centre = Handle<GameObject>(&centre);
    w.obj("Truck").get_component<Rigidbody>()->teleport({100, 0, -10}, glm::quat(1, 0, 0, 0));
    w.obj("Rig").transform().position = {0, 4, -8};
    w.quota.limits[0] = 3;
    w.run(10.0);
    ASSERT_EQ(w.cars(), 1);
    EXPECT_NEAR(w.tagged("IaCar").front()->world_position().x, -100.0f, 0.01f);
    // The place freed, it is used.
    w.engine->destroy(w.obj("Block"));
    w.run(2.0);
    EXPECT_EQ(w.cars(), 2);
}

TEST(TrafficSpawner, AnotherAgentOnAPlaceKeepsItFree) {
    Spawning w;
    TrafficSlot only;
    only.position = {0, 0, -100};
    w.places.cars = {only};
    w.quota.limits[0] = 5;
    w.run(10.0);
    EXPECT_EQ(w.cars(), 1) << "two cars stacked on one place";
}

TEST(TrafficSpawner, EveryRemovalGivesItsCountBackAndTheQuotaRefills) {
    Spawning w;
    w.run(10.0);
    ASSERT_EQ(w.quota.counts[0], 5);
    ASSERT_EQ(w.quota.counts[1], 3);
    auto cars = w.tagged("IaCar");
    w.engine->destroy(*cars[0]);
    w.engine->destroy(*cars[1]);
    w.engine->destroy(*w.tagged("Walker")[0]);
    w.frames(2);  // gone at the end of the frame, forgotten on the next
    EXPECT_LE(w.quota.counts[0], 4);
    w.run(5.0);
    EXPECT_EQ(w.quota.counts[0], 5);
    EXPECT_EQ(w.quota.counts[1], 3);
    EXPECT_EQ(w.cars(), 5);
    EXPECT_EQ(w.walkers(), 3);
}

TEST(TrafficSpawner, OnlyWhileEnabledAndCountsCatchUpWhenBackOn) {
    Spawning w;
    w.spawner().set_enabled(false);
    w.run(10.0);
    EXPECT_EQ(w.cars(), 0);
    EXPECT_EQ(w.quota.counts[0], 0);
    w.spawner().set_enabled(true);
    w.run(10.0);
    ASSERT_EQ(w.cars(), 5);
    w.spawner().set_enabled(false);
    for (GameObject* car : w.tagged("IaCar")) w.engine->destroy(*car);
    w.frames(2);
    EXPECT_EQ(w.cars(), 0);
    w.spawner().set_enabled(true);
    EXPECT_EQ(w.quota.counts[0], 0) << "coming back on, the spawner forgets what is gone before anything else";
    w.run(10.0);
    EXPECT_EQ(w.quota.counts[0], 5);
}

TEST(TrafficSpawner, NothingWithoutQuotaPlacesOrTemplates) {
    {
        Spawning w;
        w.engine->provide<TrafficQuota>(nullptr);
        w.run(5.0);
        EXPECT_EQ(w.cars() + w.walkers(), 0);
    }
    {
        Spawning w;
        w.engine->provide<TrafficPlaces>(nullptr);
        w.run(5.0);
        EXPECT_EQ(w.cars() + w.walkers(), 0);
        EXPECT_EQ(w.quota.counts[0] + w.quota.counts[1], 0);
    }
    {
        Spawning w;
        w.quota.templates[0] = {"NoSuchCar"};
        w.quota.templates[1] = {};
        w.run(5.0);
        EXPECT_EQ(w.quota.counts[0] + w.quota.counts[1], 0);
    }
}

// ---- The view and body checks on their own ---------------------------------------------------------

TEST(TrafficViewCheck, SeenInFrontHiddenBehindBuildingsOrOutOfTheFrustum) {
    ProducerWorld w(R"({"name":"Wall","transform":{"position":[30,5,60]},"components":[{"type":"BoxCollider","size":[20,10,1]}]})");
    struct Case {
        glm::vec3 at;
        bool seen;
        const char* what;
    } cases[] = {
        {{0, 1, 100}, true, "straight ahead"},
        {{0, 1, -100}, false, "behind"},
        {{-100, 1, 0}, false, "to the side"},
        {{30, 1, 90}, false, "behind the wall"},
        {{0, 1, 1200}, false, "beyond the far plane"},
        {{0, 60, 30}, false, "high above the view"},
    };
    w.frames(1);  // the world's boxes take their places in the first physics step
    for (const Case& c : cases) EXPECT_EQ(could_be_seen(*w.engine, c.at, 1.5f), c.seen) << c.what;
    // A disabled camera sees nothing; a second camera looking back sees what is behind.
    GameObject& back = w.engine->create_object("BackCam");
    back.transform().position = {0, 4, 8};
    back.transform().rotation = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    back.add_component<Camera>();
    // A camera made during the drive counts within half a second; one switched on or off (a
    // mirror, the main camera during the coupling) counts at once.
    w.frames(static_cast<int>(TrafficCameraList::kRefreshFrames));
    EXPECT_TRUE(could_be_seen(*w.engine, {0, 1, -100}, 1.5f));
    back.get_component<Camera>()->set_enabled(false);
    EXPECT_FALSE(could_be_seen(*w.engine, {0, 1, -100}, 1.5f));
    back.get_component<Camera>()->set_enabled(true);
    EXPECT_TRUE(could_be_seen(*w.engine, {0, 1, -100}, 1.5f));
    back.set_active(false);
    EXPECT_FALSE(could_be_seen(*w.engine, {0, 1, -100}, 1.5f));
    back.set_active(true);
    EXPECT_TRUE(could_be_seen(*w.engine, {0, 1, -100}, 1.5f));
    back.get_component<Camera>()->set_enabled(false);
    w.obj("Rig/MainCamera").get_component<Camera>()->set_enabled(false);
    EXPECT_FALSE(could_be_seen(*w.engine, {0, 1, 100}, 1.5f));
}

TEST(TrafficViewCheck, AMapCameraSeesWhatIsBelowItEvenBehindBuildings) {
    ProducerWorld w(R"({"name":"Map","transform":{"position":[0,150,0],"rotation":[90,0,0]},
        "components":[{"type":"Camera","orthographic":true,"orthographicSize":60,"viewport":[0.8,0.7,0.2,0.3]}]},
      {"name":"Roof","transform":{"position":[-30,20,-30]},"components":[{"type":"BoxCollider","size":[10,1,10]}]})");
    w.obj("Rig/MainCamera").get_component<Camera>()->set_enabled(false);
    w.frames(1);
    EXPECT_TRUE(could_be_seen(*w.engine, {-30, 1, -30}, 1.5f));
    EXPECT_FALSE(could_be_seen(*w.engine, {0, 1, -100}, 1.5f));
}

TEST(TrafficBodyCheck, RoomOnlyWhereNoSolidStands) {
    ProducerWorld w(R"({"name":"House","transform":{"position":[20,4,0],"rotation":[0,45,0]},
                        "components":[{"type":"BoxCollider","size":[8,8,8]}]},
                      {"name":"Zone","transform":{"position":[-20,2,0]},"components":[{"type":"BoxCollider","size":[10,4,10],"isTrigger":true}]})");
    struct Case {
        glm::vec3 at;
        float heading;
        bool room;
        const char* what;
    } cases[] = {
        {{0, 0, 0}, 0, false, "on the truck"},
        {{20, 0, 0}, 0, false, "in the house"},
        // Inside the house's axis-aligned bounds but clear of the turned walls.
        {{20 + 6.5f, 0, 6.5f}, 45, true, "beside the house's corner"},
        {{-20, 0, 0}, 0, true, "in a trigger zone (takes no room)"},
        {{0, 0, 40}, 90, true, "on the open road"},
    };
    w.frames(1);
    for (const Case& c : cases) {
        TrafficSlot s;
        s.position = c.at;
        s.heading = c.heading;
        EXPECT_EQ(room_for(*w.engine, s, {1.1f, 0.8f, 2.6f}), c.room) << c.what;
    }
}

}  // namespace
