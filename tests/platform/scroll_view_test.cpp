// A list longer than its box: a finger drags it, the wheel over it scrolls it, it stops at its
// ends, and what lies outside the box can be neither seen nor tapped. Input goes through the
// router the desktop feeds its fingers and mouse into.
#include <gtest/gtest.h>

#include "platform/input_router.h"
#include "platform/scroll_view.h"
#include "platform/ui.h"
#include "probe.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// A 400x300 box at the centre of the screen (760,390 to 1160,690) holding a 1000 px list of ten
// 100 px rows; the first and last rows are buttons.
constexpr const char* kList = R"({"name":"T","objects":[
  {"name":"P","components":[{"type":"Probe"}]},
  {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
    {"name":"View","rect":{"anchor":[0.5,0.5],"size":[400,300]},
     "components":[{"type":"Image"},{"type":"ScrollView","content":"Canvas/View/List","scrollbar":"Canvas/Bar","wheelStep":50}],
     "children":[
      {"name":"List","rect":{"anchorMin":[0,0],"anchorMax":[1,0],"offsetMin":[0,0],"offsetMax":[0,1000]},"children":[
        {"name":"First","rect":{"anchor":[0.5,0],"pivot":[0.5,0],"pos":[0,0],"size":[400,100]},
         "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"Probe.Add","arg":1}]}]},
        {"name":"Last","rect":{"anchor":[0.5,0],"pivot":[0.5,0],"pos":[0,900],"size":[400,100]},
         "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"Probe.Add","arg":100}]}]}]}]},
    {"name":"Bar","rect":{"anchor":[0.5,0.5],"pos":[230,0],"size":[30,300]},"components":[{"type":"Scrollbar"}]},
    {"name":"Short","rect":{"anchor":[0.1,0.1],"size":[300,300]},
     "components":[{"type":"Image"},{"type":"ScrollView","content":"Canvas/Short/Inner"}],
     "children":[{"name":"Inner","rect":{"anchorMin":[0,0],"anchorMax":[1,0],"offsetMax":[0,200]}}]}]}]})";

class Scrolling : public ::testing::Test {
protected:
    EngineFixture f;
    std::unique_ptr<InputRouter> router;
    ScrollView* view = nullptr;
    Probe* probe = nullptr;
    // The probe type is registered before the load that names it, and one frame runs before the
    // router and the tests use the scene.
    void SetUp() override {
        f.registry.add<Probe>();
        f.load(kList);
        f.frames(1);
        router = std::make_unique<InputRouter>(*f.engine);
        view = f.engine->find("Canvas/View")->get_component<ScrollView>();
        probe = f.engine->find("P")->get_component<Probe>();
    }
    // One finger from `a` to `b` in `steps` moves, a frame each, as the desktop delivers them.
    void drag(glm::vec2 a, glm::vec2 b, int steps = 10) {
        router->begin_frame();
        router->pointer_down(1, a);
        f.frames(1);
        for (int i = 1; i <= steps; ++i) {
            router->begin_frame();
            // The last step lands exactly on `b`, so the distance dragged is the full `b - a`,
            // whatever the number of steps.
            router->pointer_move(1, a + (b - a) * (static_cast<float>(i) / steps));
            f.frames(1);
        }
        // The release gets a frame of its own, at the point where the last move ended.
        router->begin_frame();
        router->pointer_up(1, b);
        f.frames(1);
    }
    // Screen y grows downwards, so the smaller y is the top edge.
    float top_of(const char* path) { return layout_rect(*f.engine->find(path)).min.y; }
};

TEST_F(Scrolling, AFingerDragsTheListAndItStopsAtBothEnds) {
    // The range is the list's length less the box's: 1000 - 300 = 700.
    ASSERT_EQ(view->max_scroll(), glm::vec2(0.0f, 700.0f));
    drag({960, 600}, {960, 400});
    EXPECT_FLOAT_EQ(view->scroll().y, 200.0f);
    EXPECT_FLOAT_EQ(top_of("Canvas/View/List/First"), 390.0f - 200.0f) << "the rows move with the finger";
    EXPECT_EQ(probe->counter, 0) << "a drag that started on a button does not press it";

    // The rows run on the same view, and each starts where the one before left it. The second
    // therefore tries to go on from 700, and the third has a full list length to come back over.
    struct Case {
        const char* what;
        glm::vec2 from, to;
        float scroll;
    } cases[] = {
        {"far past the end stops at the last row", {960, 680}, {960, -2000}, 700.0f},
        {"further still stays there", {960, 680}, {960, 400}, 700.0f},
        {"back up past the start stops at the first row", {960, 400}, {960, 3000}, 0.0f},
        {"sideways moves nothing in a vertical list", {800, 500}, {1100, 500}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drag(c.from, c.to);
        EXPECT_FLOAT_EQ(view->scroll().y, c.scroll);
        EXPECT_FLOAT_EQ(view->scroll().x, 0.0f);
    }
}

TEST_F(Scrolling, ATapThatDoesNotMoveStillPressesTheRow) {
    // Two moves of 4 px, 8 px in all.
    drag({960, 440}, {960, 448}, 2);  // less than the slop
    EXPECT_EQ(probe->counter, 1);
    EXPECT_FLOAT_EQ(view->scroll().y, 0.0f);
}

TEST_F(Scrolling, RowsOutsideTheBoxCannotBeTapped) {
    Button* last = f.engine->find("Canvas/View/List/Last")->get_component<Button>();
    Button* first = f.engine->find("Canvas/View/List/First")->get_component<Button>();
    // The last row starts 900 px into the list, at 390 + 900 = 1290 on the screen, while the box
    // ends at 690.
    EXPECT_FALSE(tap_button(*f.engine, *last)) << "the last row lies below the box";
    // Scrolls to the end at 700, which brings the last row to 590 to 690 and takes the first to
    // -310 to -210.
    drag({960, 680}, {960, -1000});
    EXPECT_TRUE(tap_button(*f.engine, *last));
    EXPECT_FALSE(tap_button(*f.engine, *first)) << "now the first row is above the box";
    // The last row adds 100 and the first adds 1, so exactly 100 means one press of the right
    // button.
    EXPECT_EQ(probe->counter, 100);
    // The clip rectangle starts at the box's corner and not at the row's own.
    EXPECT_EQ(ui_clip_rect(last->game_object())->min, glm::vec2(760, 390));
}

TEST_F(Scrolling, TheWheelOverTheListScrollsItAndElsewhereMovesTheAxis) {
    // The wheel call carries no position, so the hover before it decides which list it is for.
    router->pointer_hover({960, 500});
    router->begin_frame();
    router->wheel(-3);  // towards the player: further down the list
    // Three notches at the scene's `wheelStep` of 50 make 150, and a negative turn moves down the
    // list.
    EXPECT_FLOAT_EQ(view->scroll().y, 150.0f);
    EXPECT_FLOAT_EQ(f.input.scroll_wheel, 0.0f) << "a wheel the list took does not zoom anything";
    // A turn worth 5000 px, to check that the wheel is held to the same end as a finger.
    router->wheel(-100);
    EXPECT_FLOAT_EQ(view->scroll().y, 700.0f);
    router->wheel(2);
    EXPECT_FLOAT_EQ(view->scroll().y, 600.0f);

    router->pointer_hover({100, 1000});  // nothing there
    // With no list under the pointer, the two notches go to the input axis instead.
    router->wheel(2);
    EXPECT_FLOAT_EQ(f.input.scroll_wheel, 2 * InputRouter::kAxisPerNotch);
    router->pointer_hover(layout_rect(*f.engine->find("Canvas/Short")).center());
    router->wheel(-1);
    // The axis adds up within a frame, and none has begun since the two notches above: 2 - 1
    // leaves one notch. The inner list is 200 px in a 300 px box, so it has nowhere to scroll.
    EXPECT_FLOAT_EQ(f.input.scroll_wheel, InputRouter::kAxisPerNotch) << "a list that fits its box lets the wheel through";
    EXPECT_FLOAT_EQ(f.engine->find("Canvas/Short")->get_component<ScrollView>()->scroll().y, 0.0f);
}

TEST_F(Scrolling, TheScrollBarFollowsTheListAndMovesIt) {
    auto* bar = f.engine->find("Canvas/Bar")->get_component<Scrollbar>();
    // The handle's share is the visible part of the list, 300 / 1000.
    EXPECT_FLOAT_EQ(bar->size, 0.3f);
    EXPECT_FLOAT_EQ(bar->value, 1.0f) << "the top";
    // 350 of the 700 px range is half way. The bar's value runs from 1 at the top to 0 at the end.
    drag({960, 680}, {960, 330});
    EXPECT_FLOAT_EQ(bar->value, 0.5f);
    bar->value = 0.0f;  // as a drag on the bar leaves it
    // The list takes over the bar's new value during a frame, so one has to run before the check.
    f.frames(1);
    EXPECT_FLOAT_EQ(view->scroll().y, 700.0f);
    EXPECT_FLOAT_EQ(top_of("Canvas/View/List/Last"), 590.0f);
}

TEST_F(Scrolling, AListThatGetsShorterKeepsItsPositionInRange) {
    drag({960, 680}, {960, -1000});
    ASSERT_FLOAT_EQ(view->scroll().y, 700.0f);
    auto* list = f.engine->find("Canvas/View/List")->get_component<RectLayout>();
    // The list is now 500 px long, which leaves a range of 500 - 300 = 200, and the old position
    // of 700 has to come back to that.
    list->offset_max.y -= 500.0f;  // rows removed while scrolled to the end
    f.frames(1);
    EXPECT_FLOAT_EQ(view->scroll().y, 200.0f);
    // The list's top is at 390 - 200 = 190, so its end is at 190 + 500 = 690.
    EXPECT_FLOAT_EQ(layout_rect(list->game_object()).max.y, 690.0f) << "its end sits at the box's end";
}

}  // namespace

namespace {

// A row of avatars wider than its box scrolls sideways only, and back to its start on request.
TEST(ScrollingSideways, AWideRowMovesAlongItsLengthOnly) {
    // The box is 600 px wide around the screen's centre, so it spans x 660 to 1260, and the strip
    // in it is 1500 px long.
    EngineFixture f;
    f.load(R"({"name":"T","objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
      {"name":"Row","rect":{"anchor":[0.5,0.5],"size":[600,200]},
       "components":[{"type":"Image"},{"type":"ScrollView","content":"Canvas/Row/Strip","vertical":false,"horizontal":true}],
       "children":[{"name":"Strip","rect":{"anchorMin":[0,0],"anchorMax":[0,1],"offsetMax":[1500,0]}}]}]}]})");
    f.frames(1);
    InputRouter router(*f.engine);
    auto* view = f.engine->find("Canvas/Row")->get_component<ScrollView>();
    // 1500 - 600 leaves 900 px sideways, and nothing vertically since that direction is turned
    // off.
    EXPECT_EQ(view->max_scroll(), glm::vec2(900.0f, 0.0f));
    router.pointer_down(1, {1200, 540});
    // Moves 300 px left and 60 px down at once. No frame runs in between, so the scroll must
    // follow from the pointer events themselves.
    router.pointer_move(1, {900, 600});
    router.pointer_up(1, {900, 600});
    EXPECT_EQ(view->scroll(), glm::vec2(300.0f, 0.0f)) << "only the sideways part of the drag";
    view->scroll_to_start();
    EXPECT_EQ(view->scroll(), glm::vec2(0.0f));
    // Back at the start, the strip's left edge meets the box's: 960 - 300 = 660.
    EXPECT_EQ(layout_rect(*f.engine->find("Canvas/Row/Strip")).min.x, 660.0f);
}

}  // namespace
