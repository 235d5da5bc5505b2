// Where a turned widget's drawing lands: about its own centre, clockwise for the wheel's positive
// angle, carried by the widgets under it, and nowhere else when nothing is turned.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "desktop/ui_turn.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace {

glm::vec2 apply(const glm::mat3& m, glm::vec2 p) { return glm::vec2(m * glm::vec3(p, 1.0f)); }

// Turned about the screen's normal as the steering wheel turns itself: clockwise by `degrees`.
glm::quat clockwise(float degrees) { return glm::angleAxis(glm::radians(-degrees), glm::vec3(0, 0, 1)); }

struct Widgets : tgtest::EngineFixture {
    Widgets() {
        load(R"({"name":"T","objects":[{"name":"Canvas","components":[{"type":"Canvas"}],"children":[
          {"name":"Wheel","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[100,600],"size":[400,400]},"children":[
            {"name":"Top","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[180,0],"size":[40,40]},"children":[
              {"name":"Dot","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[0,0],"size":[40,20]}}]}]},
          {"name":"Other","rect":{"anchor":[0,0],"pivot":[0,0],"pos":[900,100],"size":[100,100]}}]}]})");
        frames(1);
    }
    tg::GameObject& at(const char* path) { return *engine->find(path); }
};

TEST(UiTurn, AWidgetAndWhatLiesOnItTurnAboutItsCentre) {
    Widgets f;
    glm::vec2 centre = tg::layout_rect(f.at("Canvas/Wheel")).center();  // (300, 800)
    glm::vec2 top = tg::layout_rect(f.at("Canvas/Wheel/Top")).center();  // 180 above it
    ASSERT_EQ(top, centre + glm::vec2(0, -180));
    // (wheel's clockwise degrees, where the top mark's centre lands)
    const struct {
        float degrees;
        glm::vec2 lands;
    } cases[] = {
        {0.0f, top},
        {90.0f, centre + glm::vec2(180, 0)},   // to the right: clockwise on the screen
        {-90.0f, centre + glm::vec2(-180, 0)},
        {180.0f, centre + glm::vec2(0, 180)},
        {450.0f, centre + glm::vec2(180, 0)},  // the wheel's full lock, once and a quarter round
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        f.at("Canvas/Wheel").transform().rotation = clockwise(c.degrees);
        glm::vec2 got = apply(tg::widget_turn(f.at("Canvas/Wheel/Top")), top);
        EXPECT_NEAR(got.x, c.lands.x, 0.01f);
        EXPECT_NEAR(got.y, c.lands.y, 0.01f);
        // The centre itself stays put, and a widget beside the wheel is not moved.
        EXPECT_LT(glm::length(apply(tg::widget_turn(f.at("Canvas/Wheel")), centre) - centre), 0.01f);
        EXPECT_EQ(tg::widget_turn(f.at("Canvas/Other")), glm::mat3(1.0f));
    }
}

TEST(UiTurn, TurnsOnTheWayUpAddUpEachAboutItsOwnCentre) {
    Widgets f;
    f.at("Canvas/Wheel").transform().rotation = clockwise(90.0f);
    f.at("Canvas/Wheel/Top").transform().rotation = clockwise(90.0f);
    glm::vec2 dot_left = tg::layout_rect(f.at("Canvas/Wheel/Top/Dot")).min;  // the top mark's top-left corner
    glm::vec2 top_centre = tg::layout_rect(f.at("Canvas/Wheel/Top")).center();
    // The mark's own quarter turn takes its top-left corner to its top-right; the wheel's then
    // carries the mark, and that corner with it, round to the right of the wheel's centre.
    glm::vec2 own = top_centre + glm::vec2(20, -20);
    glm::vec2 centre = tg::layout_rect(f.at("Canvas/Wheel")).center();
    glm::vec2 d = own - centre;
    glm::vec2 want = centre + glm::vec2(-d.y, d.x);
    glm::vec2 got = apply(tg::widget_turn(f.at("Canvas/Wheel/Top/Dot")), dot_left);
    EXPECT_NEAR(got.x, want.x, 0.01f);
    EXPECT_NEAR(got.y, want.y, 0.01f);
    EXPECT_NEAR(want.x - centre.x, 200.0f, 0.01f);  // to the right, a corner's half-size past the mark
}

TEST(UiTurn, OnlyATurnAboutTheScreensNormalTurnsTheDrawing) {
    EXPECT_FLOAT_EQ(tg::screen_turn_degrees(glm::quat(1, 0, 0, 0)), 0.0f);
    EXPECT_NEAR(tg::screen_turn_degrees(clockwise(90.0f)), 90.0f, 1e-3f);
    EXPECT_NEAR(tg::screen_turn_degrees(clockwise(-30.0f)), -30.0f, 1e-3f);
    // About the screen's vertical: the widget would be seen at a slant, not turned round.
    EXPECT_NEAR(tg::screen_turn_degrees(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0))), 0.0f, 1e-4f);
}

}  // namespace
