// Driving TestTrack in the window: keys, the on-screen pedals and wheel, and a gamepad (SDL's
// virtual one), which also takes over from tilt.
#include <gtest/gtest.h>

#include "desktop_window.h"
#include "kits/vehicle/steering_input.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"

namespace {

using tgtest::DesktopWindow;

// A virtual game controller that SDL maps as a standard pad.
class VirtualPad {
public:
    // SDL must already be running, so a test creates its window first. The description is zeroed
    // and given its version before SDL reads it, and it declares the full standard set of axes and
    // buttons.
    VirtualPad() {
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        // This is a device index, which both opening and detaching take; a negative value means
        // the attach failed.
        index_ = SDL_JoystickAttachVirtualEx(&d);
        if (index_ < 0) throw std::runtime_error(SDL_GetError());
        joystick_ = SDL_JoystickOpen(index_);
    }
    ~VirtualPad() {
        // The handle is closed before the device behind it is detached.
        if (joystick_) SDL_JoystickClose(joystick_);
        SDL_JoystickDetachVirtual(index_);
    }
    void axis(SDL_GameControllerAxis a, float v) {
        // Takes v from -1 to 1 and scales it to SDL's signed 16-bit range: -0.56 becomes -18349. A
        // value beyond 1 would not fit in Sint16.
        SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(v * 32767.0f));
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

tg::VehicleController& truck(DesktopWindow& w) { return w.component<tg::VehicleController>("Truck"); }
tg::VehicleInput& controls(DesktopWindow& w) { return w.component<tg::VehicleInput>("AllControls"); }

TEST(DriveInput, KeysDriveAndSteerTheTruck) {
    DesktopWindow w("TestTrack");
    w.key(SDLK_w);
    w.key(SDLK_d);
    // Two seconds at 1/60 s a frame, long enough for the truck to gain speed and the steering to
    // reach its full 1.0.
    w.frames(120);
    EXPECT_GT(truck(w).speed_kmh, 5.0f);
    EXPECT_FLOAT_EQ(controls(w).controls.steer, 1.0f);
    w.key(SDLK_w, false);
    w.key(SDLK_d, false);
    // Letting go does not have to centre the steering at once; the test allows a second for it to
    // settle at exactly zero.
    w.frames(60);
    EXPECT_FLOAT_EQ(controls(w).controls.steer, 0.0f);
    EXPECT_FLOAT_EQ(controls(w).controls.throttle, 0.0f);
}

TEST(DriveInput, OnScreenPedalAndWheelTakeTheMouse) {
    DesktopWindow w("TestTrack");
    w.mouse_down(w.centre_of("AllControls/RaceBtn"));
    // The button is pressed once and never sent again, so the pedal has to stay down by itself
    // over these frames.
    w.frames(90);
    EXPECT_TRUE(w.component<tg::VehicleButton>("AllControls/RaceBtn").pressing);
    EXPECT_GT(truck(w).speed_kmh, 3.0f);
    w.mouse_up(w.centre_of("AllControls/RaceBtn"));
    w.frames(2);
    EXPECT_FALSE(w.component<tg::VehicleButton>("AllControls/RaceBtn").pressing);
    // Drag the wheel a quarter turn clockwise.
    glm::vec2 c = w.centre_of("AllControls/WheelPanel/SteeringWheel");
    // Offsets are from the wheel's centre, with y growing downwards: the drag starts at the right,
    // passes 45 degrees at (85, 85), still about 120 from the centre, and ends straight below.
    w.mouse_down(c + glm::vec2(120, 0));
    w.frames(2);
    w.mouse_move(c + glm::vec2(85, 85));
    w.frames(1);
    w.mouse_move(c + glm::vec2(0, 120));
    w.frames(2);
    // A quarter turn gives only about a fifth of full steer, so the wheel needs more than one turn
    // to reach the end.
    EXPECT_NEAR(controls(w).controls.steer, 0.2f, 0.02f);
    w.mouse_up(c + glm::vec2(0, 120));
    w.frames(60);
    EXPECT_FLOAT_EQ(controls(w).controls.steer, 0.0f);
}

TEST(DriveInput, AGamepadSteersAndTakesOverFromTilt) {
    DesktopWindow w("TestTrack");
    w.engine().steering().mode = tg::SteeringMode::Tilt;
    // Declared after the window, the pad is destroyed before it.
    VirtualPad pad;
    // The new pad is noticed while frames run, so its connection is checked only after a few of
    // them.
    w.frames(3);
    ASSERT_TRUE(w.engine().input().pad_connected);
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -0.56f);
    pad.axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
    w.frames(60);
    // The response is not one to one: a stick at -0.56 steers by about -0.5.
    EXPECT_NEAR(controls(w).controls.steer, -0.5f, 0.02f);
    EXPECT_GT(controls(w).controls.throttle, 0.95f);
    EXPECT_GT(truck(w).speed_kmh, 2.0f);
    // Back in the centre, the stick holds the wheels straight in tilt mode.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    // The mode is still Tilt here, so a zero steer must come from the centred stick.
    w.frames(30);
    EXPECT_FLOAT_EQ(controls(w).controls.steer, 0.0f);
}

}  // namespace
