// The driver's inputs into the control struct: the three mobile modes of the global setting,
// keys and a pad in every mode, the pad taking over from tilt, the pedal buttons.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/vehicle/steering_input.h"
#include "kits/vehicle_fixture.h"
#include "platform/ui.h"

using namespace tg;
using namespace tgtest;

namespace {

// The text starts with a comma because VehicleFixture adds it to the objects of its own scene. The
// wheel and the steering buttons sit in separate panels that VehicleInput shows by mode, while the
// pedals stand outside both and so stay in every mode.
const char* kControls = R"(,{"name":"Controls","components":[{"type":"Canvas"},
    {"type":"VehicleInput","wheelPanel":"Controls/WheelPanel","buttonsPanel":"Controls/Buttons"}],"children":[
  {"name":"WheelPanel","children":[
    {"name":"Wheel","rect":{"anchor":[0.15,0.3],"size":[300,300]},"components":[{"type":"Image"},{"type":"SteeringWheel"}]}]},
  {"name":"Buttons","children":[
    {"name":"Left","rect":{"anchor":[0.1,0.2],"size":[150,150]},"components":[{"type":"Image"},{"type":"Button"},{"type":"VehicleButton","action":"Left"}]},
    {"name":"Right","rect":{"anchor":[0.25,0.2],"size":[150,150]},"components":[{"type":"Image"},{"type":"Button"},{"type":"VehicleButton","action":"Right"}]}]},
  {"name":"Race","rect":{"anchor":[0.9,0.2],"size":[150,150]},"components":[{"type":"Image"},{"type":"Button"},{"type":"VehicleButton","action":"Throttle"}]},
  {"name":"Brake","rect":{"anchor":[0.78,0.2],"size":[150,150]},"components":[{"type":"Image"},{"type":"Button"},{"type":"VehicleButton","action":"Brake"}]}]})";

// Tests set the raw input, run frames, and read the result from the truck's control struct, so the
// whole way through VehicleInput is covered. At 0.01 s a frame, frame counts read as hundredths of
// a second.
struct Controls : VehicleFixture {
    Controls() : VehicleFixture(kControls) { dt = 0.01; }
    VehicleInput& vin() { return *engine->find("Controls")->get_component<VehicleInput>(); }
    float steer() { return truck().controls.steer; }
    void mode(SteeringMode m) { engine->steering().mode = m; }
    // Sets the button's pressed state directly, without a touch, so a button can be held even
    // while its panel is hidden.
    void hold(const char* path, bool down) { engine->find(path)->get_component<Button>()->pressed = down; }
    // Builds the gravity reading of a device rolled by this angle: 0 degrees gives (0, -1, 0) and
    // 30 degrees gives about (0.5, -0.87, 0). Positive angles steer right. It also reports a
    // sensor as present, without which the reading is ignored.
    void tilt(float degrees) {
        input.tilt_sensor = true;
        float r = glm::radians(degrees);
        input.acceleration = {std::sin(r), -std::cos(r), 0.0f};
    }
    // Replaces the finger's earlier entry, so that a finger is in the list only once. The entry
    // stays there for later frames until it is replaced or the list is cleared.
    void touch(int id, glm::vec2 at, TouchPhase phase) {
        std::erase_if(input.touches, [id](const Touch& t) { return t.finger_id == id; });
        input.touches.push_back({id, at, glm::vec2(0.0f), phase});
    }
};

}  // namespace

TEST(SteeringInput, ButtonsSteerTowardsTheLockAndBack) {
    Controls f;
    f.mode(SteeringMode::Buttons);
    f.frames(1);
    EXPECT_TRUE(f.engine->find("Controls/Buttons")->active_self());
    EXPECT_FALSE(f.engine->find("Controls/WheelPanel")->active_self());
    f.hold("Controls/Buttons/Left", true);
    f.frames(25);  // a quarter second: half way to the lock
    EXPECT_NEAR(f.steer(), -0.5f, 0.03f);
    // 55 frames in all are more than the half second to the lock, so the steering must stop at
    // exactly -1.
    f.frames(30);
    EXPECT_FLOAT_EQ(f.steer(), -1.0f);
    f.hold("Controls/Buttons/Left", false);
    f.frames(15);  // half the 0.3 s return
    EXPECT_NEAR(f.steer(), -0.5f, 0.04f);
    // 35 frames are past the 0.3 s return, and the steering must rest at 0 without swinging over
    // to the other side.
    f.frames(20);
    EXPECT_FLOAT_EQ(f.steer(), 0.0f);
    // The buttons do nothing in another mode.
    f.mode(SteeringMode::Wheel);
    // Pressed while the mode is Wheel, so the held button must be ignored.
    f.hold("Controls/Buttons/Right", true);
    f.frames(30);
    EXPECT_FLOAT_EQ(f.steer(), 0.0f);
}

TEST(SteeringInput, WheelTurnsWithTheFingerAndSpringsBack) {
    Controls f;
    f.mode(SteeringMode::Wheel);
    f.frames(1);
    glm::vec2 c = layout_rect(*f.engine->find("Controls/WheelPanel/Wheel")).center();
    // The finger has to land on the wheel to take hold of it. It starts to the right of the
    // centre, and the turn is measured from there.
    f.touch(1, c + glm::vec2(100, 0), TouchPhase::Began);
    f.frames(1);
    // A quarter turn clockwise (screen y grows downwards), then another, then past the stop.
    f.touch(1, c + glm::vec2(0, 100), TouchPhase::Moved);
    f.frames(1);
    EXPECT_NEAR(f.engine->find("Controls/WheelPanel/Wheel")->get_component<SteeringWheel>()->angle, 90.0f, 0.5f);
    // The lock is at 450 degrees, so a quarter turn gives 90 / 450 = 0.2.
    EXPECT_NEAR(f.steer(), 0.2f, 0.01f);
    // Six more quarter turns would make 90 + 540 = 630 degrees, well past the stop. The finger
    // moves in quarters because a jump of half a turn or more would not tell which way it went.
    for (glm::vec2 p : {glm::vec2(-100, 0), glm::vec2(0, -100), glm::vec2(100, 0), glm::vec2(0, 100),
                        glm::vec2(-100, 0), glm::vec2(0, -100)}) {
        f.touch(1, c + p, TouchPhase::Moved);
        f.frames(1);
    }
    EXPECT_FLOAT_EQ(f.steer(), 1.0f);  // held at 450 degrees
    // The frame in which the finger lifts already springs back, so with the 62 below it makes 63
    // frames: 0.63 s at 360 degrees a second is 226.8 degrees, which leaves 223.2 / 450, about
    // 0.5.
    f.touch(1, c + glm::vec2(0, -100), TouchPhase::Ended);
    f.frames(1);
    f.input.touches.clear();
    f.frames(62);  // 360 degrees a second: 450 degrees take 1.25 s
    EXPECT_NEAR(f.steer(), (450.0f - 360.0f * 0.63f) / 450.0f, 0.02f);  // 63 frames of springing back
    // 133 frames are more than the 1.25 s that the whole way back takes.
    f.frames(70);
    EXPECT_FLOAT_EQ(f.steer(), 0.0f);
    // A touch that starts off the wheel does not take it.
    f.touch(2, c + glm::vec2(400, 0), TouchPhase::Began);
    f.frames(1);
    f.touch(2, c + glm::vec2(0, 400), TouchPhase::Moved);
    // The wheel reaches 150 from its centre and this finger began 400 away, so its quarter turn
    // must count for nothing.
    f.frames(1);
    EXPECT_FLOAT_EQ(f.steer(), 0.0f);
}

TEST(SteeringInput, TiltHasADeadZoneAFullLockAndSmoothing) {
    struct Case {
        float degrees, steer;
    };
    // The values fit a dead zone of 3 degrees and a full lock at 30, with the steering rising
    // evenly between: (16.5 - 3) / (30 - 3) = 0.5. Beyond 30 degrees it stays at the lock. Each
    // case starts from a fresh world, so no smoothed value is left over.
    for (Case c : {Case{2.0f, 0.0f}, Case{-2.9f, 0.0f}, Case{16.5f, 0.5f}, Case{-30.0f, -1.0f}, Case{45.0f, 1.0f}}) {
        SCOPED_TRACE(c.degrees);
        Controls f;
        f.mode(SteeringMode::Tilt);
        f.tilt(c.degrees);
        f.frames(10);  // one smoothing time: most of the way
        if (c.steer != 0.0f) {
            // After one smoothing time about 63 percent of the way is done, so 55 percent leaves
            // some room. The cases inside the dead zone have no way to go and are left out.
            EXPECT_GT(std::abs(f.steer()), std::abs(c.steer) * 0.55f);
        }
        f.frames(100);
        EXPECT_NEAR(f.steer(), c.steer, 0.01f);
    }
    // Without a sensor, tilt is level.
    Controls f;
    f.mode(SteeringMode::Tilt);
    // This reading would be a tilt of about 32 degrees, enough for the full lock, but tilt_sensor
    // was not set in this world.
    f.input.acceleration = {0.5f, -0.8f, 0.0f};
    f.frames(50);
    EXPECT_FLOAT_EQ(f.steer(), 0.0f);
}

TEST(SteeringInput, AConnectedPadTakesOverFromTilt) {
    Controls f;
    f.mode(SteeringMode::Tilt);
    f.tilt(30.0f);
    f.frames(50);
    // The tilt must really be steering first, or the zero after the pad connects would prove
    // nothing.
    ASSERT_NEAR(f.steer(), 1.0f, 0.01f);
    f.input.pad_connected = true;
    f.frames(1);
    EXPECT_FLOAT_EQ(f.steer(), 0.0f);  // the stick is centred: no tilt behind it
    f.input.pad.steer = -0.56f;
    f.frames(1);
    // Fits a dead zone of 0.12 that is taken out of the range: (0.56 - 0.12) / (1 - 0.12) = 0.5.
    // One frame is enough, so the stick is not smoothed as the tilt is.
    EXPECT_NEAR(f.steer(), -0.5f, 0.01f);  // proportional past the dead zone
    // Inside the dead zone, as a stick that does not quite return to its centre would be.
    f.input.pad.steer = 0.05f;
    f.frames(1);
    EXPECT_FLOAT_EQ(f.steer(), 0.0f);
}

TEST(SteeringInput, KeysAndPadSteerAndDriveInEveryMode) {
    for (SteeringMode m : {SteeringMode::Wheel, SteeringMode::Buttons, SteeringMode::Tilt}) {
        SCOPED_TRACE(static_cast<int>(m));
        Controls f;
        f.mode(m);
        f.input.driving.steer = 1.0f;
        f.input.driving.throttle = 1.0f;
        // Held keys turn the steering gradually, so the lock takes a number of frames, while the
        // pedal needs no such wait.
        f.frames(60);
        EXPECT_FLOAT_EQ(f.steer(), 1.0f);
        EXPECT_FLOAT_EQ(f.truck().controls.throttle, 1.0f);
        // The keys are let go before the pad takes over, so the throttle must fall back to 0 and
        // not keep its last value. The pad's half pressed brake comes through as 0.5, not as on or
        // off.
        f.input.driving = {};
        f.input.pad_connected = true;
        f.input.pad.steer = -1.0f;
        f.input.pad.brake = 0.5f;
        f.frames(40);
        EXPECT_FLOAT_EQ(f.steer(), -1.0f);
        EXPECT_FLOAT_EQ(f.truck().controls.brake, 0.5f);
        EXPECT_FLOAT_EQ(f.truck().controls.throttle, 0.0f);
    }
}

TEST(SteeringInput, PedalButtonsAndTheirPressingFlag) {
    Controls f;
    f.frames(1);
    VehicleButton* race = f.engine->find("Controls/Race")->get_component<VehicleButton>();
    f.hold("Controls/Race", true);
    f.frames(1);
    EXPECT_TRUE(race->pressing);
    EXPECT_FLOAT_EQ(f.truck().controls.throttle, 1.0f);
    f.hold("Controls/Race", false);
    f.frames(1);
    EXPECT_FALSE(race->pressing);
    EXPECT_FLOAT_EQ(f.truck().controls.throttle, 0.0f);
    // Held by the game (a cruise button) until a finger presses and lets go again.
    race->pressing = true;
    // No finger is on the button, so pressing must survive the whole second. The speed shows that
    // the flag reaches the truck and not just the control struct.
    f.frames(100);
    EXPECT_FLOAT_EQ(f.truck().controls.throttle, 1.0f);
    EXPECT_GT(f.truck().speed_kmh, 3.0f);
    // It takes a press and a release, each seen in a frame of its own, to clear the flag; a button
    // that is merely not pressed leaves it alone.
    f.hold("Controls/Race", true);
    f.frames(1);
    f.hold("Controls/Race", false);
    f.frames(1);
    EXPECT_FALSE(race->pressing);
    f.hold("Controls/Brake", true);
    f.frames(1);
    EXPECT_FLOAT_EQ(f.truck().controls.brake, 1.0f);
}

// Driving has to find the player's truck again after a switch and not hold on to the one from the
// start. Until then the second truck must not react, even though it is active in the same scene.
TEST(SteeringInput, TheControlsFollowThePlayerTruckWhenItChanges) {
    VehicleFixture f(std::string(kControls) +
                     R"(,{"name":"Other","transform":{"position":[30,0,0]},"components":[{"type":"VehicleController","truckIndex":1}]})");
    VehicleController& other = *f.engine->find("Other")->get_component<VehicleController>();
    f.input.driving.throttle = 1.0f;
    f.frames(2);
    EXPECT_FLOAT_EQ(f.truck().controls.throttle, 1.0f);
    EXPECT_FLOAT_EQ(other.controls.throttle, 0.0f);
    // The level's truck is switched off and another shown: it takes the pedals from then on.
    f.truck_object().set_active(false);
    f.frames(2);
    EXPECT_FLOAT_EQ(other.controls.throttle, 1.0f);
    // Buttons shown later (a mode switch) are found too.
    f.input.driving = {};
    f.engine->steering().mode = SteeringMode::Buttons;
    // The mode change gets a frame of its own before the button is pressed.
    f.frames(1);
    f.engine->find("Controls/Buttons/Right")->get_component<Button>()->pressed = true;
    f.frames(60);
    EXPECT_FLOAT_EQ(other.controls.steer, 1.0f);
}

TEST(SteeringInput, TheDashboardsGaugeShowsTheSpeedInItsRange) {
    VehicleFixture f(R"(,{"name":"Dash","components":[{"type":"Canvas"},
        {"type":"VehicleDashboard","speedText":"Dash/Speed","speedBar":"Dash/Bar"}],"children":[
      {"name":"Speed","components":[{"type":"Text"}]},
      {"name":"Bar","components":[{"type":"Slider","minValue":0,"maxValue":30}]}]})");
    Slider& bar = *f.engine->find("Dash/Bar")->get_component<Slider>();
    f.frames(1);
    // The truck may still settle a little at the start, hence the tolerance.
    EXPECT_NEAR(bar.value(), 0.0f, 0.5f);
    f.drive(1, 0, 0, 6.0);
    float kmh = std::abs(f.truck().speed_kmh);
    // Makes sure the truck really got going, since a gauge stuck at zero would otherwise pass.
    ASSERT_GT(kmh, 10.0f);
    // The slider ends at 30, so a faster truck leaves it at 30.
    EXPECT_NEAR(bar.value(), std::min(kmh, 30.0f), 0.5f);
    // Backing up shows on the gauge as speed too.
    f.drive(0, 1, 0, 12.0);
    // The held brake first stops the truck and then reverses it, which makes speed_kmh negative.
    // The gauge has to show the size of the speed, as a negative value would sit at the slider's
    // lower end, 0.
    ASSERT_LT(f.truck().speed_kmh, -2.0f);
    EXPECT_NEAR(bar.value(), std::abs(f.truck().speed_kmh), 0.5f);
}

// ---- The buttons' action, read from the scene once --------------------------------------------

namespace {
// A scene of the input and one held button doing `action`, in buttons mode.
std::string one_button(const std::string& action) {
    // The action is put between the quotes as it stands, so it must not contain characters that
    // JSON escapes. There is no truck in this scene; the control struct has to be read from
    // VehicleInput itself.
    return R"({"name":"T","objects":[{"name":"Controls","components":[{"type":"Canvas"},{"type":"VehicleInput"}],
        "children":[{"name":"Pedal","components":[{"type":"Button"},{"type":"VehicleButton","action":")" +
           action + R"("}]}]}]})";
}
}  // namespace

TEST(SteeringInput, EveryActionTextDrivesItsControl) {
    struct Case {
        const char* text;
        VehicleButton::Action action;
        float throttle, brake, steer;
        bool handbrake;
    };
    // One frame of a held steering button: a fiftieth of the way to the lock over half a second.
    const float step = 0.02f / 0.5f;
    for (const Case& c : {Case{"Throttle", VehicleButton::Action::Throttle, 1, 0, 0, false},
                          Case{"Brake", VehicleButton::Action::Brake, 0, 1, 0, false},
                          Case{"Handbrake", VehicleButton::Action::Handbrake, 0, 0, 0, true},
                          Case{"Left", VehicleButton::Action::Left, 0, 0, -step, false},
                          Case{"Right", VehicleButton::Action::Right, 0, 0, step, false}}) {
        SCOPED_TRACE(c.text);
        // The text is checked both by itself and, through kind below, as the button read it from
        // the scene, so the two cannot drift apart.
        EXPECT_EQ(VehicleButton::parse_action(c.text), c.action);
        EngineFixture f;
        f.dt = 0.02;
        f.load(one_button(c.text));
        f.engine->steering().mode = SteeringMode::Buttons;
        auto* b = f.engine->find("Controls/Pedal")->get_component<VehicleButton>();
        EXPECT_EQ(b->kind(), c.action);
        // Sets the flag that a finger would set, so neither a touch nor a Button press is needed.
        b->pressing = true;
        f.frames(1);
        const VehicleControls& got = f.engine->find("Controls")->get_component<VehicleInput>()->controls;
        // All four controls are compared in each case, so an action that also moved a control
        // other than its own would fail.
        EXPECT_FLOAT_EQ(got.throttle, c.throttle);
        EXPECT_FLOAT_EQ(got.brake, c.brake);
        EXPECT_NEAR(got.steer, c.steer, 1e-4f);
        EXPECT_EQ(got.handbrake, c.handbrake);
    }
}

TEST(SteeringInput, AButtonWithAnUnknownActionIsRefusedWhenItsSceneLoads) {
    // Matching is by exact case: "left" is refused although "Left" is an action. An empty text is
    // refused too and does not fall back to some default action.
    for (const char* text : {"left", "Accelerate", ""}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(VehicleButton::parse_action(text));
        EngineFixture f;
        try {
            // Loading has to throw, so a misspelt action shows up at once and not as a button that
            // does nothing during the drive.
            f.load(one_button(text));
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            std::string what = e.what();
            // The message must give the object's path, the field and the refused text, enough to
            // find the mistake in the scene file. For the empty text the last check looks for a
            // pair of quotes with nothing between them.
            EXPECT_NE(what.find("Controls/Pedal"), std::string::npos) << what;
            EXPECT_NE(what.find("VehicleButton.action"), std::string::npos) << what;
            EXPECT_NE(what.find(std::string("\"") + text + "\" is not an action"), std::string::npos) << what;
        }
    }
}
