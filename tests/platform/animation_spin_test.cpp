// The animation component's built-in turn, which props (barrier arms, windmills) play.
#include <cmath>

#include <gtest/gtest.h>

#include "platform/render.h"
#include "support/engine_fixture.h"

namespace {

float angle_about_z(const tg::GameObject& o) {
    glm::vec3 x = o.transform().rotation * glm::vec3(1, 0, 0);
    return glm::degrees(std::atan2(x.y, x.x));
}

TEST(AnimationSpin, TurnsFromItsRestRotationOverOneLengthAndLoopsOrStops) {
    struct Case {
        bool loop;
        double seconds;  // played for
        float degrees;   // turned about Z from the rest pose
    } cases[] = {{false, 0.5, 20.0f}, {false, 2.0, 80.0f}, {false, 5.0, 80.0f},
                 {true, 0.5, 20.0f},  {true, 2.5, 20.0f},  {true, 3.0, 40.0f}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.loop << " " << c.seconds);
        tgtest::EngineFixture f;
        f.dt = 1.0 / 64.0;
        // Rest pose already turned 10 degrees, so the turn is added to it.
        f.load(std::string(R"({"name":"S","objects":[{"name":"Arm","transform":{"rotation":[0,0,10]},"components":[
            {"type":"Animation","length":2,"loop":)") + (c.loop ? "true" : "false") +
               R"(,"spinAxis":[0,0,1],"spinDegrees":80}]}]})");
        tg::GameObject& arm = *f.engine->find("Arm");
        int n = static_cast<int>(std::lround(c.seconds / f.dt));
        f.frames(n);
        EXPECT_NEAR(angle_about_z(arm), 10.0f + c.degrees, 0.01f);
    }
}

TEST(AnimationSpin, ADisabledClipLeavesThePropAlone) {
    tgtest::EngineFixture f;
    f.load(R"({"name":"S","objects":[{"name":"Arm","components":[
        {"type":"Animation","enabled":false,"length":2,"spinAxis":[0,0,1],"spinDegrees":80}]}]})");
    f.frames(100);
    EXPECT_NEAR(angle_about_z(*f.engine->find("Arm")), 0.0f, 1e-4f);
}

}  // namespace
