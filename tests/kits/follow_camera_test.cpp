// The follow camera's four views, its lag, and its keeping out of buildings; the side mirrors.
#include <gtest/gtest.h>

#include "kits/vehicle/follow_camera.h"
#include "kits/vehicle_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

const char* kRig = R"(,{"name":"DrvCam","components":[{"type":"FollowCamera","distance":16,"height":6}],
    "children":[{"name":"Pivot","children":[{"name":"Main Camera","components":[{"type":"Camera"}]}]}]},
  {"name":"RightMirror","components":[{"type":"Camera"},{"type":"MirrorCamera","rightSide":true}]})";

struct Rig : VehicleFixture {
    explicit Rig(const std::string& more = "") : VehicleFixture(kRig + more) {}
    FollowCamera& cam() { return *engine->find("DrvCam")->get_component<FollowCamera>(); }
    GameObject& eye() { return *engine->find("DrvCam/Pivot/Main Camera"); }
    glm::vec3 looking() { return eye().world_rotation() * glm::vec3(0, 0, 1); }
};

}  // namespace

TEST(FollowCamera, ThirdPersonSitsBehindAndAboveLookingAtTheTruck) {
    Rig f;
    glm::vec3 p = f.eye().world_position();
    EXPECT_NEAR(p.z, -16.0f, 0.01f);
    EXPECT_NEAR(p.y, f.truck_object().world_position().y + 6.0f, 0.01f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    glm::vec3 d = f.looking();
    EXPECT_GT(d.z, 0.9f);  // forward, a little down
    EXPECT_LT(d.y, 0.0f);
    // The drive sets the distance and offset per truck.
    f.cam().distance = 18.2f;
    f.cam().offset = {2.0f, 0.0f, 0.0f};
    f.cam().snap();
    f.frames(1);
    p = f.eye().world_position();
    EXPECT_NEAR(p.z, f.truck_object().world_position().z - 18.2f, 0.05f);
    EXPECT_NEAR(p.x, 2.0f, 0.05f);  // to the truck's right
}

TEST(FollowCamera, FollowsWithALagAndCatchesUp) {
    Rig f;
    f.drive(1, 0, 0, 8.0);
    float want = f.truck_object().world_position().z - 16.0f;
    float behind = want - f.eye().world_position().z;
    EXPECT_GT(behind, 0.5f);  // trails the place it wants at speed
    EXPECT_LT(behind, 8.0f);
    while (f.truck().speed_kmh > 0.5f) f.drive(0, 1, 0, f.dt);
    f.drive(0, 0, 0, 2.0);
    EXPECT_NEAR(f.eye().world_position().z, f.truck_object().world_position().z - 16.0f, 0.2f);
}

TEST(FollowCamera, NeverSitsInsideABuilding) {
    // A wall across the yard 10 m behind the truck.
    Rig f(R"(,{"name":"Wall","transform":{"position":[0,5,-10]},"components":[{"type":"BoxCollider","size":[40,10,1]}]})");
    f.cam().snap();
    f.frames(1);
    glm::vec3 p = f.eye().world_position();
    EXPECT_GT(p.z, -9.5f);  // pulled in on the truck's side of the wall
    EXPECT_LT(p.z, 0.0f);
}

TEST(FollowCamera, LooksThroughSceneryThatTurnsSeeThrough) {
    // Walls across the yard behind the truck; the near one at 6 m turns see-through in some cases.
    struct Case {
        bool near_see_through;
        bool far_wall;  // a plain wall 12 m behind
        float min_z, max_z;
    } cases[] = {{false, false, -5.5f, 0.0f}, {true, false, -16.1f, -15.9f}, {true, true, -11.6f, -10.0f}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.near_see_through << c.far_wall);
        std::string walls = R"(,{"name":"Near","transform":{"position":[0,5,-6]},"components":[{"type":"BoxCollider","size":[40,10,1]}]})";
        if (c.far_wall)
            walls += R"(,{"name":"Far","transform":{"position":[0,5,-12]},"components":[{"type":"BoxCollider","size":[40,10,1]}]})";
        Rig f(walls);
        f.engine->find("Near")->get_component<BoxCollider>()->camera_sees_through = c.near_see_through;
        f.cam().snap();
        f.frames(1);
        float z = f.eye().world_position().z;
        EXPECT_GT(z, c.min_z);
        EXPECT_LT(z, c.max_z);
    }
}

TEST(FollowCamera, FirstPersonTopViewAndOrbit) {
    Rig f;
    f.cam().set_view(CameraView::FirstPerson);
    f.frames(1);
    EXPECT_LT(glm::length(f.eye().world_position() - f.truck().driver_eye()->world_position()), 0.01f);
    EXPECT_GT(f.looking().z, 0.99f);
    f.cam().NextView();
    EXPECT_EQ(f.cam().camera_view(), CameraView::TopView);
    f.frames(1);
    glm::vec3 p = f.eye().world_position();
    EXPECT_NEAR(p.y, f.truck_object().world_position().y + 40.0f, 0.01f);
    EXPECT_LT(f.looking().y, -0.99f);
    // The truck's heading is up the screen.
    EXPECT_GT((f.eye().world_rotation() * glm::vec3(0, 1, 0)).z, 0.99f);
    f.cam().NextView();
    EXPECT_EQ(f.cam().camera_view(), CameraView::ThirdPerson);
    // Orbit: a finger dragged over the world turns the view round the truck.
    f.cam().set_view(CameraView::ThirdPersonOrbit);
    f.input.touches.push_back({1, {900, 400}, {300, 0}, TouchPhase::Moved});
    f.frames(1);
    f.input.touches.clear();
    EXPECT_NEAR(f.cam().orbit_degrees, 90.0f, 0.01f);
    f.cam().snap();
    f.frames(1);
    EXPECT_NEAR(f.eye().world_position().x, -16.0f, 0.1f);  // now off the truck's left side
    f.cam().set_view(CameraView::ThirdPerson);
    f.frames(1);
    EXPECT_FLOAT_EQ(f.cam().orbit_degrees, 0.0f);
}

TEST(FollowCamera, MirrorsLookBackAlongTheirSide) {
    Rig f;
    GameObject& m = *f.engine->find("RightMirror");
    glm::vec3 back = m.world_rotation() * glm::vec3(0, 0, 1);
    EXPECT_LT(back.z, -0.9f);
    EXPECT_GT(back.x, 0.0f);  // turned out to the right
    EXPECT_GT(m.world_position().x, 1.0f);
}
