// The garage's camera: the pinch and wheel zoom with its bounds, the orbit around the truck with
// its drag and idle turns, and the scroll bar whose handle keeps one size.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include "frontend/camera_move.h"
#include "frontend/pinch_and_zoom_menu.h"
#include "frontend/scroll_bar_handle_size.h"
#include "platform/input_router.h"
#include "platform/render.h"
#include "platform/scroll_view.h"
#include "platform/ui.h"
#include "scenes/scene_loader.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// A camera rig 10 m behind a truck at (2, 0, 5), looking at it, tagged as the main camera.
std::string stage(const std::string& zoom_fields = "", const std::string& camera_extra = "") {
    // Both arguments are pasted into the JSON as raw text right after an existing field, so a
    // non-empty one must begin with a comma, as in ,"ZoomMinBound":30. Left empty, the component
    // keeps its own defaults.
    return R"({"name":"T","objects":[
      {"name":"Truck","transform":{"position":[2,0,5]}},
      {"name":"Rig","tag":"MainCamera","transform":{"position":[2,0,-5]},
       "components":[{"type":"Camera","fieldOfView":60)" + camera_extra + R"(},
                     {"type":"PinchAndZoomMenu")" + zoom_fields + R"(},
                     {"type":"CameraMove","vehicleRoot":"Truck"}]}]})";
}

// Holds one engine with the rig scene and feeds it input frame by frame. The three pointers refer
// to objects of the loaded scene and are looked up again by each load(), so they must not be used
// before it.
class MenuCamera : public ::testing::Test {
protected:
    EngineFixture f;
    Camera* cam = nullptr;
    CameraMove* move = nullptr;
    GameObject* rig = nullptr;

    void load(const std::string& text, bool orbit = true) {
        f.load(text);
        rig = f.engine->find("Rig");
        cam = rig->get_component<Camera>();
        move = rig->get_component<CameraMove>();
        // Zoom cases watch the zoom alone; the orbit's pull back to 60 has its own cases.
        if (!orbit) move->set_enabled(false);
        // With the orbit enabled this frame already starts to turn the rig, so tests take their
        // starting angle after load().
        f.frames(1);
    }
    // Replaces the whole set of touches; an empty list means that no finger is on the screen.
    void fingers(std::vector<Touch> t) { f.input.touches = std::move(t); }
    static Touch finger(int id, glm::vec2 at, glm::vec2 moved, TouchPhase phase = TouchPhase::Moved) {
        return Touch{id, at, moved, phase};
    }
    float yaw_about_truck() {
        // The angle around the vertical axis, measured from +z and within -180 to 180. The rig
        // starts at an offset of (0, 0, -10), which is 180 degrees, right on the seam where the
        // sign flips.
        glm::vec3 d = rig->world_position() - glm::vec3(2, 0, 5);
        return glm::degrees(std::atan2(d.x, d.z));
    }
    // Degrees turned since `before`, the short way round.
    float turned_since(float before) {
        // Adding 540 keeps the argument of fmod positive, as fmod takes the sign of its first
        // operand. From 179 to -179: -358 + 540 = 182, minus 180 gives a turn of 2. The result is
        // right only for turns of less than half a circle.
        float d = std::fmod(yaw_about_truck() - before + 540.0f, 360.0f) - 180.0f;
        return d;
    }
};

TEST_F(MenuCamera, TheWheelZoomsOnlyWhereThereIsNoTouchAndStaysInsideTheBounds) {
    load(stage(), false);
    struct Case {
        const char* what;
        bool touch;
        // The expected view is start + 15 * axis, held within the bounds: 60 - 4.5 = 55.5, while
        // 170 + 30 = 200 stops at 179.9 and 5 - 30 = -25 stops at 0.1.
        float start, axis, want;
    } cases[] = {
        {"one notch widens by 1.5 degrees", false, 60.0f, 0.1f, 61.5f},
        {"the other way narrows", false, 60.0f, -0.3f, 55.5f},
        {"a hard spin stops at the widest", false, 170.0f, 2.0f, 179.9f},
        {"and at the narrowest", false, 5.0f, -2.0f, 0.1f},
        {"a touch device ignores the wheel", true, 60.0f, 0.5f, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device's touch support alone decides whether the wheel counts: in the last case no
        // finger is down and the wheel is still ignored.
        f.device.touch_supported = c.touch;
        cam->field_of_view = c.start;
        f.input.scroll_wheel = c.axis;
        f.frames(1);
        EXPECT_NEAR(cam->field_of_view, c.want, 1e-4f);
    }
}

TEST_F(MenuCamera, TwoFingersPinchByTheChangeOfTheirDistance) {
    load(stage(), false);
    struct Case {
        const char* what;
        std::vector<Touch> touches;
        // The view changes by a tenth of a degree for each pixel of changed distance. In the first
        // case the fingers are 300 px apart now and were 200 px apart before the move, so 60 - 10
        // = 50. In the second the distance falls from 180 to 100, so 60 + 8 = 68.
        float want;
    } cases[] = {
        {"100 px further apart narrows by 10 degrees",
         {finger(0, {800, 500}, {-50, 0}), finger(1, {1100, 500}, {50, 0})}, 50.0f},
        {"closer together widens", {finger(0, {900, 500}, {40, 0}), finger(1, {1000, 500}, {-40, 0})}, 68.0f},
        {"resting fingers do nothing", {finger(0, {900, 500}, {0, 0}, TouchPhase::Stationary),
                                        finger(1, {1000, 500}, {0, 0}, TouchPhase::Stationary)}, 60.0f},
        {"one finger does not zoom", {finger(0, {900, 500}, {-80, 0})}, 60.0f},
        {"three fingers do not zoom",
         {finger(0, {800, 500}, {-50, 0}), finger(1, {1100, 500}, {50, 0}), finger(2, {960, 800}, {0, 60})}, 60.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same view, because the previous one leaves its result in the
        // camera.
        cam->field_of_view = 60.0f;
        fingers(c.touches);
        f.frames(1);
        EXPECT_NEAR(cam->field_of_view, c.want, 1e-3f);
    }
}

TEST_F(MenuCamera, AViewPushedPastABoundIsPutBackAtTheNextFrameWithOrWithoutAZoom) {
    load(stage(), false);
    cam->field_of_view = 200.0f;
    f.frames(1);
    EXPECT_FLOAT_EQ(cam->field_of_view, 179.9f);
    f.device.touch_supported = false;
    cam->field_of_view = 0.01f;
    f.input.scroll_wheel = -0.1f;  // a zoom in the same frame still ends inside
    f.frames(1);
    EXPECT_FLOAT_EQ(cam->field_of_view, 0.1f);
    cam->field_of_view = 0.01f;
    // The bounds are applied after the zoom: 0.01 + 1.5 = 1.51. Clamping first would start from
    // 0.1 and give 1.6.
    f.input.scroll_wheel = 0.1f;
    f.frames(1);
    EXPECT_FLOAT_EQ(cam->field_of_view, 1.51f) << "the zoom adds to what it finds";
}

TEST_F(MenuCamera, ASceneOwnBoundsHoldForWhatAnotherComponentSets) {
    load(stage(R"(,"ZoomMinBound":30,"ZoomMaxBound":90)"), false);
    struct Case {
        float set, want;
    } cases[] = {{10.0f, 30.0f}, {120.0f, 90.0f}, {45.0f, 45.0f}};
    // No finger or wheel is involved, so the bounds have to be enforced in every frame and not
    // only when a zoom happens.
    for (const Case& c : cases) {
        cam->field_of_view = c.set;
        f.frames(1);
        EXPECT_FLOAT_EQ(cam->field_of_view, c.want) << "set to " << c.set;
    }
}

TEST_F(MenuCamera, WithoutAFingerTheRigTurnsSlowlyPositiveAroundTheTruckStillFacingIt) {
    load(stage());
    // x eases toward its target instead of jumping, so it gets 300 frames to settle before the
    // turn is measured. The target is 0.02 * 5 = 0.1 degrees a frame.
    for (int i = 0; i < 300; ++i) f.frames(1);
    EXPECT_NEAR(move->x, 0.1f, 1e-3f) << "the idle turn settles at 0.02 of the speed";
    float before = yaw_about_truck();
    f.frames(10);
    EXPECT_NEAR(turned_since(before), 1.0f, 1e-2f) << "ten frames of 0.1 degrees";
    EXPECT_NEAR(glm::length(rig->world_position() - glm::vec3(2, 0, 5)), 10.0f, 1e-3f) << "on its circle";
    EXPECT_NEAR(rig->world_position().y, 0.0f, 1e-5f);
    // The rig's forward axis is +z. Both vectors have length 1, so a dot product of 1 means that
    // they point the same way: the rig has to rotate along with its position on the circle.
    glm::vec3 facing = rig->world_rotation() * glm::vec3(0, 0, 1);
    glm::vec3 to_truck = glm::normalize(glm::vec3(2, 0, 5) - rig->world_position());
    EXPECT_NEAR(glm::dot(facing, to_truck), 1.0f, 1e-4f) << "still looking at the truck";
}

TEST_F(MenuCamera, ADragSteersTheTurnARestingFingerKeepsItAndLiftingLetsItEaseBack) {
    load(stage());
    // Dragging left, a few pixels a frame: the turn goes negative, never past the speed.
    for (int i = 0; i < 400; ++i) {
        // A movement of -8 px is clamped to -1, which at speed 5 gives a target of -5. x
        // approaches that from above, and the check inside the loop would catch a single frame of
        // overshoot.
        fingers({finger(0, {700, 500}, {-8, 0})});
        f.frames(1);
        ASSERT_GE(move->x, -5.0f) << "never past the speed";
    }
    EXPECT_NEAR(move->x, -5.0f, 1e-2f) << "full speed the other way";
    float held = move->x;
    float before = yaw_about_truck();
    // A resting finger is not the same as no finger: it freezes x at its value, while an empty
    // screen lets x ease back to the idle 0.1.
    fingers({finger(0, {700, 500}, {0, 0}, TouchPhase::Stationary)});
    f.frames(30);
    EXPECT_FLOAT_EQ(move->x, held) << "a resting finger keeps the last turn";
    // 30 frames of -5 degrees make -150. From 36 frames on the turn would reach 180 and
    // turned_since() would report it the other way round.
    EXPECT_NEAR(turned_since(before), held * 30.0f, 1e-2f) << "and the rig keeps turning that way";

    // A lift arrives as one frame with the Ended phase, followed by frames without the touch.
    fingers({finger(0, {700, 500}, {0, 0}, TouchPhase::Ended)});
    f.frames(1);
    fingers({});
    f.frames(5);
    EXPECT_GT(move->x, -5.0f);
    f.frames(300);
    EXPECT_NEAR(move->x, 0.1f, 1e-3f) << "back to the idle turn";

    // A one-pixel drag to the right is as strong as a long one: the movement is clamped to 1.
    for (int i = 0; i < 400; ++i) {
        fingers({finger(0, {960, 500}, {1, 0})});
        f.frames(1);
    }
    EXPECT_NEAR(move->x, 5.0f, 1e-2f);
}

TEST_F(MenuCamera, TheOrbitPullsAPinchBackTo60ExceptWhileOneFingerRests) {
    load(stage());
    cam->field_of_view = 20.0f;
    f.frames(1);
    float after_one = cam->field_of_view;
    EXPECT_GT(after_one, 20.0f) << "no finger: eased toward 60";
    // Each frame covers the fraction dt of what is left to 60, here of 40 degrees. The steps
    // shrink as the view gets closer, which is why the last check of this test allows 0.1 after
    // 600 frames.
    EXPECT_NEAR(after_one, 20.0f + 40.0f * static_cast<float>(f.dt), 1e-3f);

    fingers({finger(0, {900, 500}, {0, 0}, TouchPhase::Stationary)});
    f.frames(20);
    EXPECT_FLOAT_EQ(cam->field_of_view, after_one) << "a resting finger leaves it";

    fingers({finger(0, {900, 500}, {3, 0})});
    f.frames(1);
    EXPECT_FLOAT_EQ(cam->field_of_view, 60.0f) << "a moving finger sets it to 60";

    // Two fingers pinching in narrow the view, and the orbit eases it back a little each frame.
    cam->field_of_view = 60.0f;
    fingers({finger(0, {800, 500}, {-50, 0}), finger(1, {1100, 500}, {50, 0})});
    f.frames(1);
    EXPECT_LT(cam->field_of_view, 60.0f);
    // The pinch alone takes 60 down to exactly 50. Ending above that requires the orbit to act
    // after the zoom within the same frame and give a little back.
    EXPECT_GT(cam->field_of_view, 50.0f);
    fingers({});
    float pinched = cam->field_of_view;
    f.frames(600);
    EXPECT_GT(cam->field_of_view, pinched);
    EXPECT_NEAR(cam->field_of_view, 60.0f, 0.1f) << "drifted back";
}

TEST_F(MenuCamera, WithoutAMainCameraTheRigStillTurns) {
    load(R"({"name":"T","objects":[
      {"name":"Truck","transform":{"position":[2,0,5]}},
      {"name":"Rig","transform":{"position":[2,0,-5]},"components":[{"type":"Camera","fieldOfView":40},
                                                                      {"type":"CameraMove","vehicleRoot":"Truck"}]}]})");
    // This rig has no MainCamera tag. Its view starts at 40 and not at 60, so that any pull toward
    // 60 would show.
    ASSERT_EQ(main_camera(*f.engine), nullptr);
    float before = yaw_about_truck();
    f.frames(100);
    EXPECT_FLOAT_EQ(cam->field_of_view, 40.0f) << "only the main camera is pulled back";
    EXPECT_GT(turned_since(before), 0.0f);
    EXPECT_FALSE(f.error_logged_containing(""));
}

TEST(MenuCameraData, BadWiringStopsTheLoadNamingTheField) {
    struct Case {
        // A JSON array placed as the components of an object named Rig. The expected message
        // starts inside the quoted field path, which explains the lone closing quote before each
        // colon.
        const char* components;
        const char* message;
    } cases[] = {
        {R"([{"type":"PinchAndZoomMenu"}])", "PinchAndZoomMenu.cam\": needs a Camera on the same object"},
        {R"([{"type":"Camera"},{"type":"PinchAndZoomMenu","ZoomMinBound":90,"ZoomMaxBound":30}])",
         "PinchAndZoomMenu.ZoomMinBound\": must not be above ZoomMaxBound"},
        {R"([{"type":"Camera"},{"type":"PinchAndZoomMenu","ZoomMaxBound":200}])",
         "PinchAndZoomMenu.ZoomMaxBound\": must be below 180 degrees"},
        {R"([{"type":"Camera"},{"type":"PinchAndZoomMenu","ZoomMinBound":0}])",
         "PinchAndZoomMenu.ZoomMinBound\": must be above 0 degrees"},
        {R"([{"type":"CameraMove"}])", "CameraMove.vehicleRoot\": is not set"},
        {R"([{"type":"CameraMove","vehicleRoot":"Rig"}])", "CameraMove.vehicleRoot\": cannot be the rig itself"},
        {R"([{"type":"ScrollBarHandleSize"}])", "ScrollBarHandleSize.Scrollbar\": is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.components);
        // A new engine for each case, so nothing from a load that stopped halfway reaches the next
        // one.
        EngineFixture f;
        std::string text = std::string(R"({"name":"T","objects":[{"name":"Rig","components":)") + c.components + "}]}";
        // The text of the error is checked as well as its type, so the exception is caught by
        // hand. The message has to name the scene file, the object, and the field with its reason.
        try {
            f.load(text);
            ADD_FAILURE() << "loaded";
        } catch (const SceneError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("T.json"), std::string::npos) << what;
            EXPECT_NE(what.find("Rig"), std::string::npos) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
}

// A 300 px box whose list is twice as long, with a bar the view drives.
constexpr const char* kList = R"({"name":"T","objects":[
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"View","rect":{"anchor":[0.5,0.5],"size":[400,300]},
     "components":[{"type":"Image"},{"type":"ScrollView","content":"Canvas/View/List","scrollbar":"Canvas/Bar"}],
     "children":[{"name":"List","rect":{"anchorMin":[0,0],"anchorMax":[1,0],"offsetMin":[0,0],"offsetMax":[0,600]}}]},
    {"name":"Bar","rect":{"anchor":[0.5,0.5],"pos":[230,0],"size":[30,300]},
     "components":[{"type":"Scrollbar"},{"type":"ScrollBarHandleSize"}]}]}]})";

TEST(ScrollBarHandle, KeepsItsSizeWhileTheListScrollsAndFollowsTheListOnceLetGo) {
    EngineFixture f;
    f.load(kList);
    f.frames(1);
    auto* bar = f.engine->find("Canvas/Bar")->get_component<Scrollbar>();
    auto* view = f.engine->find("Canvas/View")->get_component<ScrollView>();
    EXPECT_FLOAT_EQ(bar->size, 0.06f);
    InputRouter router(*f.engine);
    // The wheel acts on what lies under the pointer, so the pointer is first put over the view.
    router.pointer_hover({960, 540});
    router.wheel(-1.0f);
    f.frames(1);
    ASSERT_GT(view->scroll().y, 0.0f) << "the list moved";
    // The view would size the handle at 300 / 600 = 0.5, so the component has to write its 0.06
    // after the view within the frame.
    EXPECT_FLOAT_EQ(bar->size, 0.06f) << "whatever the list's length";
    EXPECT_LT(bar->value, 1.0f) << "the handle still follows the list";

    bar->size = 0.5f;  // another writer in the frame is overridden
    f.frames(1);
    EXPECT_FLOAT_EQ(bar->size, 0.06f);

    f.engine->find("Canvas/Bar")->get_component<ScrollBarHandleSize>()->set_enabled(false);
    // The handle stood at 0.06 before this frame, so the 0.5 checked next comes from the view,
    // which takes over the size once the component is disabled.
    view->scroll_by({0.0f, 10.0f});
    f.frames(1);
    EXPECT_FLOAT_EQ(bar->size, 0.5f) << "without the component the view sizes the handle by the list: 300 of 600";
}

}  // namespace
