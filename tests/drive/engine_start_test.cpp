// The drive begins with START ENGINE: before it no pedal, key, pad or cruise moves the truck,
// though the wheels steer; after it the same input drives.
#include <functional>

#include <gtest/gtest.h>

#include "drive/drive_world.h"
#include "kits/vehicle/steering_input.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/ui.h"

namespace tgtest {
namespace {

// Each case gets a fresh world and one input that is set once and never released. The same hold is
// therefore judged twice: four seconds without the engine, where it must do nothing, and four
// seconds after StartEngineClick, where it must drive.
TEST(EngineStart, NoInputMovesTheTruckBeforeStartEngineAndTheSameInputDrivesAfterIt) {
    struct Case {
        const char* what;
        std::function<void(DriveWorld&)> hold;
        bool backwards;  // a held brake at a standstill backs up
    } cases[] = {
        {"throttle key", [](DriveWorld& w) { w.engine->input().driving.throttle = 1.0f; }, false},
        {"GO pedal", [](DriveWorld& w) { w.obj("Canvas/AllControls/Race").get_component<tg::Button>()->pressed = true; },
         false},
        {"cruise", [](DriveWorld& w) { w.gm().EnableCruis(); }, false},
        {"held brake key", [](DriveWorld& w) { w.engine->input().driving.brake = 1.0f; }, true},
        {"brake button with its drag",
         [](DriveWorld& w) {
             w.gm().BrakeDown();
             w.engine->input().driving.brake = 1.0f;
         },
         true},
        {"pad throttle",
         [](DriveWorld& w) {
             w.engine->input().pad_connected = true;
             w.engine->input().pad.throttle = 1.0f;
         },
         false},
        {"pad brake",
         [](DriveWorld& w) {
             w.engine->input().pad_connected = true;
             w.engine->input().pad.brake = 1.0f;
         },
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveWorld w;
        tg::VehicleController& truck = *w.gm().truck();
        glm::vec3 start = w.obj("Trucks/Truck0").world_position();
        // Taken before anything moves, because the later distance is measured along the truck's
        // original heading.
        glm::vec3 forward = w.obj("Trucks/Truck0").world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        c.hold(w);
        w.run(4.0);
        // A tenth of a metre is allowed, so a truck that only settles on its wheels still counts
        // as standing.
        EXPECT_LT(glm::length(w.obj("Trucks/Truck0").world_position() - start), 0.1f);
        EXPECT_LT(std::abs(truck.speed_kmh), 0.5f);
        EXPECT_FLOAT_EQ(w.gm().TotalTime, 120.0f) << "nor does the countdown start";
        w.gm().StartEngineClick();
        w.run(4.0);
        // The dot product keeps the sign that a plain distance would lose: a brake case must end
        // more than 1 m behind the start, the others more than 2 m ahead of it.
        float along = glm::dot(w.obj("Trucks/Truck0").world_position() - start, forward);
        if (c.backwards) EXPECT_LT(along, -1.0f);
        else EXPECT_GT(along, 2.0f);
    }
}

TEST(EngineStart, TheWheelsSteerBeforeStartEngine) {
    DriveWorld w;
    w.engine->input().driving.steer = 1.0f;
    // Throttle is held along with the steering, so the small distance below shows that the drive
    // is blocked while the wheels turn past 10 degrees.
    w.engine->input().driving.throttle = 1.0f;
    glm::vec3 start = w.obj("Trucks/Truck0").world_position();
    w.run(2.0);
    EXPECT_GT(w.gm().truck()->steer_angle_degrees(), 10.0f);
    EXPECT_LT(glm::length(w.obj("Trucks/Truck0").world_position() - start), 0.1f);
}

TEST(EngineStart, AResumeStartsTheCountdownButNotTheTruck) {
    DriveWorld w;
    w.engine->input().driving.throttle = 1.0f;
    glm::vec3 start = w.obj("Trucks/Truck0").world_position();
    w.gm().PauseClick();
    // Resume sets the countdown going even though StartEngineClick was never called, so 120 s
    // drops to 117 s in three seconds. The truck still waits for the engine.
    w.gm().Resume();
    w.run(3.0);
    EXPECT_NEAR(w.gm().TotalTime, 117.0f, 0.05f);
    EXPECT_LT(glm::length(w.obj("Trucks/Truck0").world_position() - start), 0.1f);
}

}  // namespace
}  // namespace tgtest
