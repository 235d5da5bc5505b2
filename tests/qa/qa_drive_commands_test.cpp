// The driving commands of QA scripts on TestTrack: what they do to the truck, and how they fail.
#include <gtest/gtest.h>

#include <sstream>

#include "app/qa_runner.h"
#include "kits/vehicle/vehicle_controller.h"
#include "qa/qa_setup.h"
#include "session/game_session.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Drives the truck on TestTrack with short scripts, then reads the effect from the engine or the
// message from err. SetUp builds a session for each test, and run() steps that same session at
// 0.02 s a frame, so a second run() in a test starts where the first left the truck. The exit code
// tells the outcomes apart: 0 for a pass, 1 for an expectation or a drive that failed, 2 for a
// line that cannot be used.
class DriveRun : public ::testing::Test {
protected:
    std::unique_ptr<GameSession> session;
    std::ostringstream out, err;
    void SetUp() override {
        SessionConfig c = test_config();
        c.first_scene = "TestTrack";
        session = std::make_unique<GameSession>(c);
    }
    int run(const std::string& script) {
        // The streams are emptied first, so a check on out or err sees just the latest script.
        out.str("");
        err.str("");
        QaRunOptions o;
        o.dt = 0.02;
        o.out = &out;
        o.err = &err;
        return run_qa_script(*session, script, qa_game_commands(), o);
    }
    // The player is looked up afresh at each call and dereferenced at once, so the scene must hold
    // a player truck.
    VehicleController& truck() { return *VehicleController::player(session->engine()); }
};

}  // namespace

TEST_F(DriveRun, HoldPressesTheInputsForTheTimeThenLetsGo) {
    ASSERT_EQ(run("hold throttle+right 2\n"), 0) << err.str();
    EXPECT_GT(truck().speed_kmh, 5.0f);
    EXPECT_GT(truck().game_object().world_position().x, 0.05f);  // turned right, towards +X
    EXPECT_EQ(session->engine().input().driving.throttle, 0.0f);
    EXPECT_EQ(session->engine().input().driving.steer, 0.0f);
    // The truck is still rolling from the first script here; 3 s on both brakes must bring it to
    // 0.
    ASSERT_EQ(run("hold brake+handbrake 3\nexpect-value VehicleController.speedKmh 0\n"), 0) << err.str();
}

TEST_F(DriveRun, DriveToReachesTheGoalAndExpectNearMeasures) {
    ASSERT_EQ(run("drive-to Goal 60\nexpect-near Truck Goal 3\n"), 0) << err.str();
    EXPECT_EQ(out.str(), "");  // a passing script is quiet
    bool logged = false;
    // rfind with position 0 can match only at the start of the line, so this is a prefix test and
    // the text after the comma is left open.
    for (auto& l : session->log().lines()) logged = logged || l.text.rfind("drive-to Goal: arrived, ", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_EQ(run("expect-near Truck Yard/Ramp 3\n"), 1);
    EXPECT_NE(err.str().find("line 1: expected Truck within 3 m of Yard/Ramp, got "), std::string::npos) << err.str();
}

TEST_F(DriveRun, DriveToPastItsTimeFails) {
    EXPECT_EQ(run("drive-to Goal 2\n"), 1);
    EXPECT_NE(err.str().find("line 1: expected the truck within 3 m of Goal in 2 s, got "), std::string::npos) << err.str();
    // The autopilot lets go of the pedals when it gives up.
    EXPECT_FALSE(session->engine().input().pad_connected);
    EXPECT_EQ(session->engine().input().pad.throttle, 0.0f);
}

TEST_F(DriveRun, BadArgumentsAreScriptErrors) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"hold throttle+fly 1\n", "\"fly\" is not an input"},
        {"hold throttle -1\n", "a hold cannot last less than nothing"},
        {"tilt 1.5\n", "a tilt lies between -1 and 1"},
        {"drive-to Goal 0\n", "the time limit must be above 0"},
        {"drive-to Nowhere\n", "Nowhere"},
        {"expect-near Truck Goal\n", "usage: expect-near TARGET TARGET METRES"},
        {"load-scene ../x\n", "is not a scene name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(run(c.line), 2);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
}

TEST_F(DriveRun, TiltSetsTheSensorAsAPhoneWould) {
    ASSERT_EQ(run("tilt -0.5\n"), 0);
    const Input& in = session->engine().input();
    EXPECT_TRUE(in.tilt_sensor);
    // Tilt -0.5 must read as -30 degrees: asin(-0.5) is about -0.5236 rad, times 57.29578 degrees
    // per radian. The length of 1 below keeps the reading a pure direction.
    EXPECT_NEAR(std::asin(in.acceleration.x) * 57.29578f, -30.0f, 0.01f);
    EXPECT_NEAR(glm::length(in.acceleration), 1.0f, 1e-5f);
}
