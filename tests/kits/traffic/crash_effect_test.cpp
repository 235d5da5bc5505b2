// The crash effect: a burst where its object stands each time the object comes on, falling and
// fading over its lifetime, then gone.
#include <gtest/gtest.h>

#include "kits/traffic/crash_effect.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Loads the effect switched off, so each test decides when the burst happens. At 0.02 s a frame,
// the one second lifetime is 50 frames.
struct Burst : EngineFixture {
    Burst() {
        dt = 0.02;
        load(R"({"name":"T","objects":[{"name":"Effect","active":false,"transform":{"position":[5,0,7]},
                 "components":[{"type":"CrashEffect","pieces":12,"lifetime":1.0}]}]})");
    }
    GameObject& effect() { return *engine->find("Effect"); }
    CrashEffect& fx() { return *effect().get_component<CrashEffect>(); }
};

TEST(CrashEffect, BurstsWhereItStandsFallsFadesAndEnds) {
    Burst w;
    w.frames(5);
    EXPECT_TRUE(w.fx().live_pieces().empty()) << "nothing before it comes on";
    // Moved away from its loaded position before it comes on, so pieces that started from the old
    // place would be caught.
    w.effect().set_world_position({20, 0, -3});
    w.effect().set_active(true);
    w.frames(1);
    ASSERT_EQ(w.fx().live_pieces().size(), 12u);
    for (const CrashPiece& p : w.fx().live_pieces()) {
        EXPECT_NEAR(p.position.x, 20.0f, 0.01f);
        EXPECT_NEAR(p.position.z, -3.0f, 0.01f);
        EXPECT_GT(p.velocity.y, 0.0f) << "pieces fly up and out";
    }
    w.frames(20);  // 0.4 s
    float highest = 0.0f;
    for (const CrashPiece& p : w.fx().live_pieces()) {
        highest = std::max(highest, p.position.y);
        EXPECT_GE(p.position.y, 0.0f) << "never through the road";
        // At about 0.42 s of a one second life a piece has begun to fade but is still visible.
        EXPECT_LT(w.fx().piece_color(p).a, 1.0f);
        EXPECT_GT(w.fx().piece_color(p).a, 0.0f);
    }
    EXPECT_GT(highest, 0.5f);
    // 61 frames since it came on, or 1.22 s.
    w.frames(40);  // past its lifetime
    EXPECT_TRUE(w.fx().live_pieces().empty());
    w.frames(10);
    EXPECT_TRUE(w.fx().live_pieces().empty()) << "one burst per showing";
    // Off and on with no frame between, which must still count as a new showing and start a full
    // burst.
    w.effect().set_active(false);
    w.effect().set_active(true);
    w.frames(1);
    EXPECT_EQ(w.fx().live_pieces().size(), 12u);
}

}  // namespace
