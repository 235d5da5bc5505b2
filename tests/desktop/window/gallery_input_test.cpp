/*
 * Each test opens the UiGallery scene in a real window, feeds it input and reads the result back
 * from the scene's components or the engine's input state. Mouse, finger and key calls supply the
 * input, and a call to frames() lets the game act on it, so the order of the two decides what is
 * seen together and what is seen apart. Buttons are judged by the gallery's tap counter, sliders
 * and fields by their own values and the labels bound to them. The last two tests read touches,
 * driving values and the wheel axis straight from the input state.
 */
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "scenes/gallery_components.h"

namespace {

using tgtest::DesktopWindow;

int taps(DesktopWindow& w) { return w.component<tg::GalleryCounter>("Gallery").count; }

// What the player does on the gallery, and how many taps the counter should then show.
TEST(GalleryInput, TapsReachEnabledButtonsOnly) {
    const std::string buttons = "Canvas/Buttons/";
    struct Case {
        const char* what;
        // Lambdas with and without captures share this one type; those that capture hold `buttons`
        // by reference, so it has to outlive the table.
        std::function<void(DesktopWindow&)> act;
        int taps;
    } cases[] = {
        {"mouse click on an enabled button", [&](DesktopWindow& w) { w.click(w.centre_of(buttons + "Play")); }, 1},
        {"mouse click on its label, which lets taps through",
         [&](DesktopWindow& w) { w.click(w.centre_of(buttons + "Play/Label") + glm::vec2(120, 0)); }, 1},
        {"mouse click on a disabled button", [&](DesktopWindow& w) { w.click(w.centre_of(buttons + "Locked")); }, 0},
        {"mouse click on the card beside the buttons",
         [&](DesktopWindow& w) { w.click(w.centre_of(buttons + "Taps") + glm::vec2(0, 90)); }, 0},
        {"press on a button, release off it",
         [&](DesktopWindow& w) {
             w.mouse_down(w.centre_of(buttons + "Play"));
             w.frames();
             // The frame before this has already registered the press on Play. The move and the
             // release are then given together, and the release point alone must be enough to stop
             // a tap.
             w.mouse_move(w.centre_of(buttons + "Taps"));
             w.mouse_up(w.centre_of(buttons + "Taps"));
             w.frames();
         },
         0},
        {"finger tap on an enabled button",
         [&](DesktopWindow& w) {
             // The finger id, 7, is the same for down and up, which makes the two events one
             // touch.
             w.finger(SDL_FINGERDOWN, 7, w.centre_of(buttons + "Horn"));
             w.frames();
             w.finger(SDL_FINGERUP, 7, w.centre_of(buttons + "Horn"));
             w.frames();
         },
         1},
        {"the H key taps the button whose shortcut is H",
         [](DesktopWindow& w) {
             // Down and up both arrive before a frame runs, so a key pressed and let go that
             // quickly must still count as one tap.
             w.key(SDLK_h);
             w.key(SDLK_h, false);
             w.frames();
         },
         1},
        {"Escape taps the back button",
         [](DesktopWindow& w) {
             w.key(SDLK_ESCAPE);
             w.frames();
         },
         1},
        {"a key no button names", [](DesktopWindow& w) {
             w.key(SDLK_q);
             w.frames();
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new window for each case starts the counter at 0, so an expected 1 never includes a
        // tap from an earlier case.
        DesktopWindow w("UiGallery");
        ASSERT_EQ(taps(w), 0);
        c.act(w);
        EXPECT_EQ(taps(w), c.taps);
        // The label is checked as well as the counter, because the player sees only the text: one
        // tap must read "Taps: 1".
        EXPECT_EQ(w.component<tg::Text>("Canvas/Buttons/Taps").text, "Taps: " + std::to_string(c.taps));
    }
}

TEST(GalleryInput, AButtonLooksPressedOnlyWhileTheFingerIsOnIt) {
    DesktopWindow w("UiGallery");
    auto& play = w.component<tg::Button>("Canvas/Buttons/Play");
    w.mouse_down(w.centre_of("Canvas/Buttons/Play"));
    w.frames();
    EXPECT_TRUE(play.pressed);
    w.mouse_move(w.centre_of("Canvas/Buttons/Taps"));
    w.frames();
    EXPECT_FALSE(play.pressed);
    // Sliding back on before letting go still makes a tap. Leaving the button clears its pressed
    // look but does not cancel the press, hence the count of 1 below.
    w.mouse_move(w.centre_of("Canvas/Buttons/Play"));
    w.mouse_up(w.centre_of("Canvas/Buttons/Play"));
    w.frames();
    EXPECT_FALSE(play.pressed);
    EXPECT_EQ(taps(w), 1);
}

TEST(GalleryInput, DraggingASliderSetsItsValueAndRunsItsBinding) {
    DesktopWindow w("UiGallery");
    const std::string volume = "Canvas/Sliders/Volume";
    // along() takes a fraction of the slider's length, so 0.2 should give a value near 0.2. The
    // tolerance of 0.01 allows for mouse positions being whole pixels.
    w.mouse_down(w.along(volume, 0.2f));
    w.frames();
    EXPECT_NEAR(w.component<tg::Slider>(volume).value(), 0.2f, 0.01f);
    w.mouse_move(w.along(volume, 0.8f));
    w.frames();
    w.mouse_move(w.along(volume, 1.5f));  // past the end: held at the maximum
    w.mouse_up(w.along(volume, 1.5f));
    w.frames();
    EXPECT_FLOAT_EQ(w.component<tg::Slider>(volume).value(), 1.0f);
    EXPECT_EQ(w.component<tg::Text>("Canvas/Sliders/VolumeLabel").text, "Volume 100%");

    // Whole-number sliders land on whole numbers; a slider that is not interactable stays put.
    w.click(w.along("Canvas/Sliders/Steps", 0.64f));
    EXPECT_FLOAT_EQ(w.component<tg::Slider>("Canvas/Sliders/Steps").value(), 6.0f);
    w.click(w.along("Canvas/Sliders/Loading", 0.1f));
    EXPECT_FLOAT_EQ(w.component<tg::Slider>("Canvas/Sliders/Loading").value(), 0.7f);
}

TEST(GalleryInput, TypingIntoAFieldEndsWithReturn) {
    DesktopWindow w("UiGallery");
    auto& field = w.component<tg::InputField>("Canvas/Sliders/NameField");
    w.click(w.centre_of("Canvas/Sliders/NameField"));
    // Without focus the typed letters would have nowhere to go and the H key would be a shortcut
    // again, so the test stops here if the click failed.
    ASSERT_TRUE(field.focused);
    w.type_text("Ana H");  // an H typed here is a letter, not the horn shortcut
    // A real keyboard sends a key event besides the text. This one must neither add a letter nor
    // sound the horn: a second letter would survive the single backspace and leave "Ana Hé".
    w.key(SDLK_h);
    w.frames();
    // Backspace takes off the H and keeps the space, so "Ana H" becomes "Ana " and then "Ana é".
    // The é is two bytes in UTF-8 but one letter to the player.
    w.key(SDLK_BACKSPACE);
    w.type_text("é");
    w.key(SDLK_RETURN);
    w.frames();
    EXPECT_FALSE(field.focused);
    EXPECT_EQ(field.text, "Ana é");
    EXPECT_EQ(w.component<tg::Text>("Canvas/Sliders/NameLabel").text, "Name: Ana é");
    EXPECT_EQ(taps(w), 0);

    // A field that is not interactable takes no focus.
    w.click(w.centre_of("Canvas/Sliders/LockedField"));
    EXPECT_FALSE(w.component<tg::InputField>("Canvas/Sliders/LockedField").focused);
}

// Two fingers moving apart: both touches, their movement and phases reach the input state.
TEST(GalleryInput, APinchOfTwoFingersReachesTheInputState) {
    DesktopWindow w("UiGallery");
    const glm::vec2 mid{960, 560};
    // This is a reference to the live list, so every frames() call below changes what it shows.
    auto& touches = w.engine().input().touches;
    w.finger(SDL_FINGERDOWN, 11, mid - glm::vec2(100, 0));
    w.finger(SDL_FINGERDOWN, 12, mid + glm::vec2(100, 0));
    w.frames();
    // The size is asserted first because the next lines index both entries.
    ASSERT_EQ(touches.size(), 2u);
    EXPECT_EQ(touches[0].phase, tg::TouchPhase::Began);
    EXPECT_EQ(touches[1].phase, tg::TouchPhase::Began);
    EXPECT_NE(touches[0].finger_id, touches[1].finger_id);
    EXPECT_NEAR(glm::distance(touches[0].position, touches[1].position), 200.0f, 3.0f);

    w.finger(SDL_FINGERMOTION, 11, mid - glm::vec2(300, 0));
    w.finger(SDL_FINGERMOTION, 12, mid + glm::vec2(300, 0));
    w.frames();
    ASSERT_EQ(touches.size(), 2u);
    for (const tg::Touch& t : touches) {
        EXPECT_EQ(t.phase, tg::TouchPhase::Moved);
        // The left finger moves from 100 to 300 left of the middle and the right one mirrors it,
        // so the deltas are -200 and +200; abs() lets one check serve both.
        EXPECT_NEAR(std::abs(t.delta.x), 200.0f, 3.0f);
        EXPECT_NEAR(t.delta.y, 0.0f, 3.0f);
    }
    EXPECT_NEAR(glm::distance(touches[0].position, touches[1].position), 600.0f, 3.0f);

    // A frame without new finger events turns Moved into Stationary, as a phase tells only what
    // happened in the latest frame.
    w.frames();
    for (const tg::Touch& t : touches) EXPECT_EQ(t.phase, tg::TouchPhase::Stationary);
    w.finger(SDL_FINGERUP, 11, mid - glm::vec2(300, 0));
    w.finger(SDL_FINGERUP, 12, mid + glm::vec2(300, 0));
    w.frames();
    ASSERT_EQ(touches.size(), 2u);
    for (const tg::Touch& t : touches) EXPECT_EQ(t.phase, tg::TouchPhase::Ended);
    // Lifted fingers stay listed for one frame as Ended, so that game code can see them go, and
    // are dropped in the next.
    w.frames();
    EXPECT_TRUE(touches.empty());
}

TEST(GalleryInput, ArrowsWasdAndTheWheelFillTheDrivingAndScrollState) {
    struct Case {
        SDL_Keycode key;
        float throttle, brake, steer;
        bool handbrake;
    } cases[] = {
        {SDLK_UP, 1, 0, 0, false},   {SDLK_w, 1, 0, 0, false},     {SDLK_DOWN, 0, 1, 0, false},
        {SDLK_s, 0, 1, 0, false},    {SDLK_LEFT, 0, 0, -1, false}, {SDLK_a, 0, 0, -1, false},
        {SDLK_RIGHT, 0, 0, 1, false}, {SDLK_d, 0, 0, 1, false},    {SDLK_SPACE, 0, 0, 0, true},
    };
    // One window serves all the keys, so each case must release its key and find the state back at
    // rest before the next begins.
    DesktopWindow w("UiGallery");
    const tg::DrivingInput& d = w.engine().input().driving;
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        w.key(c.key);
        w.frames();
        EXPECT_EQ(d.throttle, c.throttle);
        EXPECT_EQ(d.brake, c.brake);
        EXPECT_EQ(d.steer, c.steer);
        EXPECT_EQ(d.handbrake, c.handbrake);
        w.key(c.key, false);
        w.frames();
        // The steer is taken by size because a leftover throttle of 1 and a steer of -1 would
        // otherwise add up to 0 and hide each other.
        EXPECT_EQ(d.throttle + d.brake + std::abs(d.steer), 0.0f);
        EXPECT_FALSE(d.handbrake);
    }

    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2;
    // SDL carries the wheel both as whole notches and as a float; both are set to 2 so that they
    // agree.
    e.wheel.preciseY = 2.0f;
    SDL_PushEvent(&e);
    w.frames();
    // Each notch is worth 0.1 on the axis, so two give 0.2. The value lasts one frame and is back
    // at 0 after the next.
    EXPECT_FLOAT_EQ(w.engine().input().axis("Mouse ScrollWheel"), 0.2f);
    w.frames();
    EXPECT_FLOAT_EQ(w.engine().input().axis("Mouse ScrollWheel"), 0.0f);
}

}  // namespace
