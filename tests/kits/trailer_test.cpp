// A hitched semi-trailer: it cuts inside the truck's path in a turn, folds no further than its
// limit when backing up, slows the truck and follows a respawn.
#include <gtest/gtest.h>

#include "kits/vehicle_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

Trailer& hitch(VehicleFixture& f) {
    GameObject* t = f.engine->instantiate("Trailer", &f.truck_object());
    t->set_name("Trailer");
    f.frames(10);
    return *t->get_component<Trailer>();
}

float ground_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

TEST(Trailer, CutsInsideTheTrucksPathInATurn) {
    VehicleFixture f;
    Trailer& t = hitch(f);
    EXPECT_NEAR(t.angle_degrees, 0.0f, 0.01f);
    for (int i = 0; i < 1500; ++i) {  // 30 s, slow and at full lock to the left
        f.truck().controls = {f.truck().speed_kmh < 8.0f ? 0.6f : 0.0f, 0.0f, -1.0f, false};
        f.frames(1);
    }
    VehicleController& v = f.truck();
    float omega = v.body()->angular_velocity().y;
    ASSERT_GT(std::abs(omega), 0.05f);
    glm::quat rot = f.truck_object().world_rotation();
    glm::vec3 rear_axle = f.truck_object().world_position() + rot * glm::vec3(0, 0, -1.4f);
    float radius = v.speed() / omega;
    glm::vec3 centre = rear_axle + rot * glm::vec3(1, 0, 0) * radius;  // +X is the truck's right
    float truck_r = ground_distance(rear_axle, centre);
    float trailer_r = ground_distance(t.axle_position(), centre);
    EXPECT_LT(trailer_r, truck_r - 1.0f) << "truck " << truck_r << " trailer " << trailer_r;
    EXPECT_LT(t.angle_degrees, -10.0f);  // the truck heads further left than its trailer
    EXPECT_GE(t.angle_degrees, -t.max_angle);
    // Its collider went with it.
    auto hit = f.engine->physics().raycast(t.axle_position() + glm::vec3(0, 10, 0), {0, -1, 0}, 20.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->game_object().name(), "Box");
}

TEST(Trailer, BackingUpFoldsItOnlyToItsLimit) {
    VehicleFixture f;
    Trailer& t = hitch(f);
    f.drive(0, 1, 0, 1.0);  // into reverse
    ASSERT_EQ(f.truck().current_gear, -1);
    float most = 0.0f;
    for (int i = 0; i < 1500; ++i) {
        f.drive(0, 1, 1, f.dt);
        most = std::max(most, std::abs(t.angle_degrees));
    }
    EXPECT_NEAR(most, t.max_angle, 0.01f);
    f.truck().Respawn();
    f.frames(1);
    EXPECT_NEAR(t.angle_degrees, 0.0f, 0.5f);
}

TEST(Trailer, MakesTheTruckSlowerToSpeedAndAFifthSlowerAtTheTop) {
    VehicleFixture f;
    hitch(f);
    EXPECT_FLOAT_EQ(f.truck().body()->mass, f.truck().mass_kg + 4500.0f);
    double to50 = -1.0;
    for (double s = 0.0; s < 30.0 && to50 < 0.0; s += f.dt) {
        f.drive(1, 0, 0, f.dt);
        if (f.truck().speed_kmh >= 50.0f) to50 = s;
    }
    EXPECT_GE(to50, 9.0);
    EXPECT_LE(to50, 15.0);
    float most = 0.0f;
    for (int i = 0; i < 6000; ++i) {
        f.drive(1, 0, 0, f.dt);
        most = std::max(most, f.truck().speed_kmh);
    }
    float limit = f.truck().top_speed_kmh * 0.8f;
    EXPECT_FLOAT_EQ(f.truck().effective_top_speed_kmh(), limit);
    EXPECT_GT(most, limit - 2.0f);
    EXPECT_LE(most, limit + 0.5f);
    // Unhitched, it is the truck alone again.
    f.engine->find("Truck/Trailer")->set_active(false);
    f.frames(2);
    EXPECT_FLOAT_EQ(f.truck().body()->mass, f.truck().mass_kg);
    EXPECT_FLOAT_EQ(f.truck().effective_top_speed_kmh(), f.truck().top_speed_kmh);
}

TEST(Trailer, ATruckCanHitchOneFromTheStart) {
    VehicleFixture f("", R"(,"trailer":"Trailer")");
    ASSERT_NE(f.truck().trailer(), nullptr);
    EXPECT_EQ(f.truck().trailer()->game_object().path(), "Truck/Trailer");
    // Kingpin on the hitch, lined up behind the truck.
    EXPECT_LT(glm::length(f.truck().trailer()->game_object().world_position() - f.truck().hitch()->world_position()), 0.01f);
    EXPECT_NEAR(f.truck().trailer()->angle_degrees, 0.0f, 0.01f);
}

TEST(Trailer, IsSolidToTheWorld) {
    // A wall across the yard just behind the trailer's tail.
    VehicleFixture f(R"(,{"name":"Wall","transform":{"position":[0,2,-18]},"components":[{"type":"BoxCollider","size":[30,4,1]}]})",
                     R"(,"trailer":"Trailer")");
    Trailer& t = *f.truck().trailer();
    f.drive(0, 1, 0, 1.0);  // into reverse
    ASSERT_EQ(f.truck().current_gear, -1);
    f.drive(0, 1, 0, 8.0);  // backing up into the wall
    // The tail stops at the wall (13 m of box from just ahead of the kingpin) and the truck with it.
    glm::vec3 tail = t.game_object().world_position() + t.game_object().world_rotation() * glm::vec3(0, 0, -12.5f);
    EXPECT_GT(tail.z, -17.6f);
    EXPECT_LT(std::abs(f.truck().speed_kmh), 1.0f);
}

TEST(Trailer, OfSeveralCarriedTheShownOneIsHitched) {
    // One trailer per load under the truck, all off; showing the second hitches it alone.
    VehicleFixture f;
    GameObject* loads[2];
    for (int i = 0; i < 2; ++i) {
        loads[i] = f.engine->instantiate("Trailer", &f.truck_object());
        loads[i]->set_name("Load" + std::to_string(i));
        loads[i]->set_active(false);
    }
    f.frames(2);
    EXPECT_EQ(f.truck().trailer(), nullptr);
    EXPECT_FLOAT_EQ(f.truck().effective_top_speed_kmh(), f.truck().top_speed_kmh);
    loads[1]->set_active(true);
    f.frames(2);
    ASSERT_NE(f.truck().trailer(), nullptr);
    EXPECT_EQ(f.truck().trailer()->game_object().name(), "Load1");
    EXPECT_FLOAT_EQ(f.truck().effective_top_speed_kmh(), f.truck().top_speed_kmh * 0.8f);
    EXPECT_FLOAT_EQ(f.truck().body()->mass, f.truck().mass_kg + 4500.0f);
}
