/*
 * Runs pedestrians on a small road network and checks where they walk, when they step onto the
 * road and how they look. The walking tests place walkers on slots along the pavements, step the
 * world frame by frame and compare each position with the network's crossings, blocks and roads.
 * The others create walkers from a template, or load a scene with a faulty one, and check the mesh
 * assigner that picks one body for each walker.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "drive/lowpoly_character_ai_mesh_assigner.h"
#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_despawn.h"
#include "traffic_world.h"

namespace {

using tgtest::TrafficWorld;

// Distance over the ground; height is ignored.
float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Ground distance from p to the nearest point of the segment a-b. Clamping t keeps that point
// between the ends: for a (0,0), b (10,0) and p (13,4), t is cut from 1.3 to 1 and the result is
// 5. The ends must differ, or the division is by zero.
float off_segment(glm::vec3 a, glm::vec3 b, glm::vec3 p) {
    glm::vec2 q{p.x, p.z}, u{a.x, a.z}, v{b.x, b.z};
    glm::vec2 d = v - u;
    float t = std::clamp(glm::dot(q - u, d) / glm::dot(d, d), 0.0f, 1.0f);
    return glm::length(q - (u + d * t));
}

TEST(Pedestrian, WalksPavementsAndCornersAndCrossesTheRoadOnlyAtCrossings) {
    TrafficWorld w(tgtest::kEqualRoads);
    auto slots = w.network().walk_slots({0, 0, 0}, 0.0f, 60.0f);
    ASSERT_GE(slots.size(), 6u);
    std::vector<tg::Pedestrian*> walkers;
    // Spreads the six walkers evenly over the slots: with 20 slots they take 0, 3, 6, 10, 13 and
    // 16. At least six slots are needed for the picks to differ.
    for (std::size_t i = 0; i < 6; ++i) walkers.push_back(&w.pedestrian(slots[i * slots.size() / 6], 0.5f));
    std::vector<glm::vec3> last;
    for (auto* p : walkers) last.push_back(p->position());
    int crossings = 0, turns = 0;
    std::vector<tg::Pedestrian::State> was(walkers.size(), tg::Pedestrian::State::Walking);
    // Four minutes at 0.02 s a frame, time enough for walkers to reach corners and crossings.
    for (int f = 0; f < 240 * 50; ++f) {
        w.frames(1);
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            tg::Pedestrian& p = *walkers[i];
            glm::vec3 at = p.position();
            // Never jumps: it walks every metre of its way.
            ASSERT_LT(glm::length(at - last[i]), p.walkSpeed * 0.02f + 0.01f) << "walker " << i << " frame " << f;
            last[i] = at;
            ASSERT_FALSE(w.network().in_block(at));
            // A walker on the road must keep within 5 cm of the straight line between the
            // crossing's kerbs; at other times it may not be on a road at all.
            if (p.on_road()) {
                const auto& x = w.network().crossings()[static_cast<std::size_t>(p.crossing())];
                ASSERT_LT(off_segment(x.kerb[0], x.kerb[1], at), 0.05f);
            } else {
                ASSERT_FALSE(w.on_a_road(at)) << "walker " << i << " at " << at.x << "," << at.z;
            }
            // Counts changes of state, not frames, so one crossing adds one however long it takes.
            if (p.state() != was[i]) {
                if (p.state() == tg::Pedestrian::State::Crossing) ++crossings;
                if (p.state() == tg::Pedestrian::State::Turning) ++turns;
                was[i] = p.state();
            }
        }
    }
    EXPECT_GT(crossings, 0);
    EXPECT_GT(turns, 0);
}

TEST(Pedestrian, WaitsAtTheKerbForAnOncomingCarThenCrosses) {
    TrafficWorld w(tgtest::kEqualRoads);
    const auto& net = w.network();
    int lane = w.lane("W", "J");
    const auto& x = net.crossings()[static_cast<std::size_t>(net.lanes()[static_cast<std::size_t>(lane)].crossing_at_end)];
    tg::TrafficCar& car = w.car(w.on_lane(lane, 100.0f));
    while (flat(car.position(), x.center) > 25.0f) w.frames(1);
    // A car that had already slowed would give the walker no reason to wait.
    ASSERT_GT(car.speed(), 5.0f);
    // Arriving at the kerb on the far side as the car comes.
    const auto& pave = net.walkways()[static_cast<std::size_t>(x.walkway[0])];
    // Starts 5 cm short of the crossing, so the walker reaches the kerb while the car is still
    // close.
    float along = x.walkway_along[0] - 0.05f;
    glm::vec3 d = pave.path.direction(along);
    // The heading is in degrees with zero along +Z, hence atan2 takes x before z.
    tg::Pedestrian& p = w.pedestrian({pave.path.point(along), glm::degrees(std::atan2(d.x, d.z)), x.walkway[0], along}, 1.0f);
    bool waited = false, crossed = false;
    for (int f = 0; f < 20 * 50; ++f) {
        w.frames(1);
        // The car drives towards +X, so its rear bumper is half a length behind its position and
        // has to be a metre beyond the crossing's centre.
        bool car_past = car.position().x - car.length * 0.5f > x.center.x + 1.0f;
        if (p.state() == tg::Pedestrian::State::Waiting) waited = true;
        if (p.on_road()) {
            crossed = true;
            ASSERT_TRUE(car_past) << "stepped out in front of the car";
        }
    }
    EXPECT_TRUE(waited);
    EXPECT_TRUE(crossed);
}

TEST(Pedestrian, PedestriansFromOneTemplateShowOneLookEachAndNotAllTheSame) {
    TrafficWorld w(tgtest::kEqualRoads);
    w.engine->seed_random(11);
    std::set<int> looks;
    for (int i = 0; i < 12; ++i) {
        tg::GameObject* o = w.engine->instantiate("Pedestrian1");
        ASSERT_NE(o, nullptr);
        // Gives the assigner a frame to choose its body before the checks read it.
        w.frames(1);
        auto* assigner = o->get_component<tg::LowpolyCharacterAIMeshAssigner>();
        ASSERT_NE(assigner, nullptr);
        int shown = 0;
        // Exactly one body may be active, and it must be the one the assigner reports as chosen.
        for (std::size_t k = 0; k < assigner->meshRenderers.size(); ++k)
            if (assigner->meshRenderers[k]->game_object().active_self()) {
                ++shown;
                EXPECT_EQ(static_cast<int>(k), assigner->chosen());
            }
        EXPECT_EQ(shown, 1);
        // The despawn component watches the body in use.
        auto* despawn = o->get_component<tg::TrafficDespawn>();
        ASSERT_NE(despawn, nullptr);
        EXPECT_EQ(despawn->myBody.get(), assigner->meshRenderers[static_cast<std::size_t>(assigner->chosen())].get());
        looks.insert(assigner->chosen());
    }
    // The fixed seed makes the twelve picks repeatable; two different looks are enough to show
    // that they vary.
    EXPECT_GE(looks.size(), 2u);
}

TEST(Pedestrian, ATemplateWithoutLooksIsRefusedWhenItsSceneLoads) {
    tgtest::EngineFixture f;
    try {
        f.load(R"({"name":"GamePlay","objects":[{"name":"Walker","components":[
            {"type":"TrafficDespawn"},{"type":"LowpolyCharacterAIMeshAssigner","meshRenderers":[],"dGO":"Walker"}]}]})");
        // Reached only when loading did not throw. The error has to name both the object and the
        // empty field, so that a scene's author can find it.
        ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
        std::string what = e.what();
        EXPECT_NE(what.find("Walker"), std::string::npos) << what;
        EXPECT_NE(what.find("meshRenderers"), std::string::npos) << what;
    }
}

}  // namespace
