// The road world's trigger props through the engine: scenery that turns see-through while the
// drive camera's volume overlaps it, and props that start their animation for the truck only.
#include <gtest/gtest.h>

#include "drive/drive_world.h"
#include "drive/trigger_props.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tgtest {
namespace {

// Two buildings in a row along +X at x = 300 and 310 (10 m wide), a tree without the see-through
// behaviour between them, and a camera volume of 2 m that code moves.
const char* kScenery = R"(
  {"name":"Buildings","children":[
    {"name":"A","transform":{"position":[300,5,0]},"components":[
      {"type":"MeshRenderer","material":"Brick"},{"type":"BoxCollider","size":[6,10,6]},{"type":"ObjectOnTrigger"}]},
    {"name":"Tree","transform":{"position":[305,5,20]},"components":[
      {"type":"MeshRenderer","material":"Leaves"},{"type":"BoxCollider","size":[2,10,2]}]},
    {"name":"B","transform":{"position":[320,5,0]},"components":[
      {"type":"MeshRenderer","material":"Glass"},{"type":"BoxCollider","size":[6,10,6]},{"type":"ObjectOnTrigger"}]}]},
  {"name":"CamVolume","transform":{"position":[280,5,0]},"components":[
    {"type":"Rigidbody","isKinematic":true,"useGravity":false},{"type":"BoxCollider","size":[2,2,2],"isTrigger":true},
    {"type":"CameraOnTrigger"}]})";

std::string material(DriveWorld& w, const std::string& path) {
    return w.obj(path).get_component<tg::MeshRenderer>()->material;
}

TEST(SeeThrough, ABuildingTurnsSeeThroughWhileTheCameraVolumeOverlapsItAndBackAfter) {
    DriveWorld w(DriveWorld::Setup{.manager_fields = R"(,"transparentMaterial":"SeeThrough")", .extra_objects = kScenery});
    // The volume sweeps along +X through A, past the gap, through B, and out.
    struct Step {
        float x;
        const char* a;
        const char* b;
    } steps[] = {{290, "Brick", "Glass"},      {298, "SeeThrough", "Glass"}, {303.5f, "SeeThrough", "Glass"},
                 {310, "Brick", "Glass"},      {318, "Brick", "SeeThrough"}, {322, "Brick", "SeeThrough"},
                 {340, "Brick", "Glass"}};
    auto* body = w.obj("CamVolume").get_component<tg::Rigidbody>();
    for (auto s : steps) {
        SCOPED_TRACE(s.x);
        body->teleport({s.x, 5.0f, 0.0f}, glm::quat(1, 0, 0, 0));
        w.frames(3);
        EXPECT_EQ(material(w, "Buildings/A"), s.a);
        EXPECT_EQ(material(w, "Buildings/B"), s.b);
    }
    // See-through scenery never pushes the follow camera in front of itself; other things do.
    EXPECT_TRUE(w.obj("Buildings/A").get_component<tg::BoxCollider>()->camera_sees_through);
    EXPECT_FALSE(w.obj("Buildings/Tree").get_component<tg::BoxCollider>()->camera_sees_through);
    // Something without the behaviour is met and left alone.
    body->teleport({305.0f, 5.0f, 20.0f}, glm::quat(1, 0, 0, 0));
    w.frames(3);
    EXPECT_EQ(material(w, "Buildings/Tree"), "Leaves");
    EXPECT_FALSE(w.error_logged_containing("CameraOnTrigger"));
}

TEST(SeeThrough, TheSeeThroughLookIsReappliedEveryFrameWhileTheVolumeStays) {
    DriveWorld w(DriveWorld::Setup{.manager_fields = R"(,"transparentMaterial":"SeeThrough")", .extra_objects = kScenery});
    auto* body = w.obj("CamVolume").get_component<tg::Rigidbody>();
    body->teleport({300.0f, 5.0f, 0.0f}, glm::quat(1, 0, 0, 0));
    w.frames(3);
    auto* renderer = w.obj("Buildings/A").get_component<tg::MeshRenderer>();
    renderer->material = "Brick";  // e.g. a look change of its own
    w.frames(3);
    EXPECT_EQ(renderer->material, "SeeThrough");
    auto* see = w.obj("Buildings/A").get_component<tg::ObjectOnTrigger>();
    EXPECT_EQ(see->defaultMaterial, "Brick");
    EXPECT_EQ(see->transparentMaterial, "SeeThrough");
}

// A barrier prop at x = -200 whose trigger the test puts on a vehicle; a traffic car with its
// collider on a child, as the kit builds them.
const char* kProps = R"(
  {"name":"Barrier","transform":{"position":[-200,1,0]},"components":[
     {"type":"BoxCollider","size":[4,3,4],"isTrigger":true},{"type":"Rotator","rotator":"Barrier/Arm"}],
   "children":[{"name":"Arm","components":[{"type":"Animation","length":2,"enabled":false}]}]},
  {"name":"Car","tag":"IaCar","transform":{"position":[-100,1,100]},"components":[{"type":"Rigidbody","useGravity":false}],
   "children":[{"name":"Body","components":[{"type":"BoxCollider","size":[2,1.5,4]}]}]})";

TEST(Rotator, ATrafficCarDoesNotStartThePropTheTruckDoesAndItKeepsGoing) {
    DriveWorld w(DriveWorld::Setup{.extra_objects = kProps});
    auto* arm = w.obj("Barrier/Arm").get_component<tg::Animation>();
    auto put_barrier_on = [&w](const std::string& path) {
        w.obj("Barrier").set_world_position(w.obj(path).world_position());
        w.frames(3);
    };
    put_barrier_on("Car");
    EXPECT_FALSE(arm->enabled());
    EXPECT_FALSE(w.logged("Truck Enter"));
    put_barrier_on("Trucks/Truck0");
    EXPECT_TRUE(w.logged("Truck Enter"));
    EXPECT_TRUE(arm->enabled());
    w.obj("Barrier").set_world_position({-200.0f, 1.0f, 0.0f});
    w.run(2.0);
    EXPECT_TRUE(arm->enabled()) << "once started the prop keeps going";
}

TEST(Rotator, WhatCountsIsTheTagOfTheVehicleThatCarriesTheCollider) {
    // The same car as above, tagged as the player's: its child collider now starts the prop, so
    // the car above really did drive through it.
    std::string props = kProps;
    props.replace(props.find("\"IaCar\""), 7, "\"Player\"");
    DriveWorld w(DriveWorld::Setup{.extra_objects = props});
    w.obj("Barrier").set_world_position(w.obj("Car").world_position());
    w.frames(3);
    EXPECT_TRUE(w.obj("Barrier/Arm").get_component<tg::Animation>()->enabled());
}

}  // namespace
}  // namespace tgtest

namespace tgtest {
namespace {

TEST(DrivePropsData, APropThatCannotWorkFailsTheLoadNamingTheField) {
    struct Case {
        const char* object;
        const char* named;
    } cases[] = {
        {R"({"name":"Sign","components":[{"type":"BoxCollider"},{"type":"ObjectOnTrigger"}]})", "ObjectOnTrigger.meshRenderer"},
        {R"({"name":"Gate","components":[{"type":"BoxCollider","isTrigger":true},{"type":"Rotator"}]})", "Rotator.rotator"},
        {R"({"name":"Cut","components":[{"type":"CutSceneManager","Cameras":["Cut"]}]})", "CutSceneManager.Cameras"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.object);
        EngineFixture f;
        try {
            f.load(std::string(R"({"name":"Props","objects":[)") + c.object + "]}");
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace tgtest
