// The camera shake: enabling it shakes the view, then it settles where it was and switches off.
#include <gtest/gtest.h>

#include "kits/camera_shake.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

struct ShakeWorld : EngineFixture {
    ShakeWorld() {
        dt = 1.0 / 64.0;
        load(R"({"name":"T","objects":[{"name":"Rig","transform":{"position":[5,2,0]},"children":[
            {"name":"Cam","tag":"MainCamera","transform":{"position":[0,1,-3],"rotation":[10,0,0]},
             "components":[{"type":"Camera"},{"type":"CameraShake","enabled":false,"duration":1.0,"magnitude":0.4}]}]}]})");
        frames(1);
    }
    GameObject& cam() { return *engine->find("Rig/Cam"); }
    CameraShake& shake() { return *cam().get_component<CameraShake>(); }
};

TEST(CameraShake, ShakesWithinItsMagnitudeThenSettlesAndSwitchesOff) {
    ShakeWorld w;
    const glm::vec3 rest = w.cam().transform().position;
    const glm::quat rest_rot = w.cam().transform().rotation;
    w.frames(10);
    EXPECT_EQ(w.cam().transform().position, rest);  // nothing happens while it is off

    w.shake().set_enabled(true);
    float furthest = 0.0f, early = 0.0f, late = 0.0f;
    for (int i = 0; i < 60; ++i) {
        w.frames(1);
        float off = glm::length(w.cam().transform().position - rest);
        furthest = std::max(furthest, off);
        if (i < 10) early = std::max(early, off);
        if (i > 48) late = std::max(late, off);
    }
    EXPECT_GT(early, 0.05f);           // it really moves the view
    EXPECT_LE(furthest, 0.4f * 1.23f);  // never beyond its magnitude (x, y and half z)
    EXPECT_LT(late, early * 0.2f);      // and dies away
    w.frames(10);
    EXPECT_FALSE(w.shake().enabled());
    EXPECT_FALSE(w.shake().shaking());
    EXPECT_EQ(w.cam().transform().position, rest);
    EXPECT_EQ(w.cam().transform().rotation, rest_rot);

    // Ready for the next time.
    w.shake().set_enabled(true);
    w.frames(2);
    EXPECT_TRUE(w.shake().shaking());
    EXPECT_NE(w.cam().transform().position, rest);
}

TEST(CameraShake, StandsStillWhilePausedAndSettlesWhenSwitchedOff) {
    ShakeWorld w;
    const glm::vec3 rest = w.cam().transform().position;
    w.shake().set_enabled(true);
    w.frames(5);
    float strength = w.shake().strength();
    w.engine->set_time_scale(0.0f);
    w.frames(200);
    EXPECT_FLOAT_EQ(w.shake().strength(), strength);
    EXPECT_TRUE(w.shake().enabled());
    w.engine->set_time_scale(1.0f);
    // Switched off mid-shake, the view goes straight back.
    w.shake().set_enabled(false);
    EXPECT_EQ(w.cam().transform().position, rest);
}

}  // namespace
