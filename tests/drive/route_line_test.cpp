// The route lines through the engine: the drawer's redraw rate, its reach test on the real point
// objects, switching off at the end, and the blink of its own material; the second kind's
// markers and feeder.
#include <string>

#include <gtest/gtest.h>

#include "drive/line_controll.h"
#include "drive/line_renderer_path_drawer.h"
#include "platform/render.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// A truck tagged "Player" at the origin and a line of `n` points every 10 m along +Z (P0 at z=10).
std::string route_scene(int n, const std::string& drawer_fields, bool second_line = false) {
    std::string points, refs;
    // The point objects and the references to them are built in the same pass, so index i in the
    // drawer's list is the object Pi. Commas go before each entry but the first.
    for (int i = 0; i < n; ++i) {
        std::string p = "P" + std::to_string(i);
        points += std::string(i ? "," : "") + R"({"name":")" + p + R"(","transform":{"position":[0,0,)" +
                  std::to_string(10 * (i + 1)) + "]}}";
        refs += std::string(i ? "," : "") + "\"Route/Points/" + p + "\"";
    }
    // `drawer_fields` is pasted in straight after the point list, so it must be empty or start
    // with a comma. Each line built here refers to the same point objects.
    auto line = [&](const char* name) {
        return std::string(R"({"name":")") + name + R"(","components":[{"type":"LineRenderer","material":"RouteLine"},
            {"type":"LineRendererPathDrawer","lineRenderer":")" + name + R"(","points_objs":[)" + refs + "]" +
               drawer_fields + "}]}";
    };
    // The second line, when asked for, gets the same drawer fields as the first; a test that wants
    // them to differ has to change one after loading.
    return R"({"name":"Route","objects":[
      {"name":"Truck","tag":"Player"},
      {"name":"Route","children":[{"name":"Points","children":[)" + points + R"(]}]},
      )" + line("Line") + (second_line ? "," + line("Other") : std::string()) + "]}";
}

class RouteWorld : public EngineFixture {
public:
    explicit RouteWorld(int n, const std::string& fields = "", bool second = false) {
        // Set before loading. 1/64 is exact in binary, so frame times add up without drift and the
        // blink samples fall on whole frames.
        dt = 1.0 / 64.0;
        load(route_scene(n, fields, second));
    }
    tg::GameObject& obj(const std::string& path) { return *engine->find(path); }
    tg::GameObject& point(int i) { return obj("Route/Points/P" + std::to_string(i)); }
    tg::LineRenderer& line(const char* name = "Line") { return *obj(name).get_component<tg::LineRenderer>(); }
    tg::LineRendererPathDrawer& drawer() { return *obj("Line").get_component<tg::LineRendererPathDrawer>(); }
    void truck_at(glm::vec3 p) { obj("Truck").set_world_position(p); }
    // The half-frame margin makes the run end on the frame nearest the target: 0.5 s is exactly 32
    // ticks, and 0.7 s is 45 ticks, or about 0.703 s.
    void run_seconds(double s) {
        double end = engine->time().time + s;
        while (engine->time().time + dt * 0.5 < end) engine->tick(dt);
    }
    // Matches any part of the routine's name, so callers can pass just the method name.
    bool running(const std::string& routine) const {
        for (auto& r : engine->scheduler().routines())
            if (r.name.find(routine) != std::string::npos) return true;
        return false;
    }
    // Runs until the drawer has redrawn once more.
    void redraw() {
        // Ticks at least once, so a second call moves on to a new redraw instead of stopping on
        // the current one. With a rate of 3, a call made at frame 3 ends at frame 6. A rate of
        // zero cannot get here, because the load rejects it.
        do engine->tick(dt);
        while (engine->time().frame_count % static_cast<std::uint64_t>(drawer().updateRate) != 0);
    }
};

// Saved values 1 and 2 shorten the gap to two frames and one; a missing, zero or out-of-range
// value keeps three.
TEST(RouteLine, RedrawsEveryThirdFrameUnlessTheQualityAsksForMore) {
    struct Case {
        int quality;  // -1: never saved
        int frames_between;
    } cases[] = {{-1, 3}, {0, 3}, {1, 2}, {2, 1}, {5, 3}, {-4, 3}};
    for (auto c : cases) {
        SCOPED_TRACE(c.quality);
        EngineFixture f;
        // Saved before the scene loads, so the drawer finds it when it starts.
        if (c.quality != -1) f.store.set_int(tg::keys::QualitySetting, c.quality);
        f.load(route_scene(3, ""));
        auto& lr = *f.engine->find("Line")->get_component<tg::LineRenderer>();
        tg::GameObject& p0 = *f.engine->find("Route/Points/P0");
        std::vector<std::uint64_t> redrawn;
        for (int k = 0; k < 12; ++k) {
            // P0 moves to a new x in each frame, so the vertex matches only if the line was
            // redrawn in that very frame. From x = 100 on, it is also far outside the reach of the
            // truck at the origin.
            p0.set_world_position({100.0f + k, 0.0f, 0.0f});
            f.frames(1);
            if (lr.points.at(0).x == 100.0f + k) redrawn.push_back(f.engine->time().frame_count);
        }
        // Without a redraw the loop below would check nothing and pass.
        ASSERT_FALSE(redrawn.empty());
        for (std::size_t k = 0; k < redrawn.size(); ++k) {
            EXPECT_EQ(redrawn[k] % static_cast<std::uint64_t>(c.frames_between), 0u) << redrawn[k];
            if (k) {
                // The remainder alone would still hold if some redraws were skipped; the fixed gap
                // rules that out.
                EXPECT_EQ(redrawn[k] - redrawn[k - 1], static_cast<std::uint64_t>(c.frames_between));
            }
        }
    }
}

TEST(RouteLine, DrawsEachPointRaisedByTheHeightOffset) {
    RouteWorld w(3, R"(,"PathHeightOffset":0.25)");
    // Fifty metres to the side, no point is within reach, so the vertices show the points' own
    // places plus the offset.
    w.truck_at({50.0f, 0.0f, 0.0f});
    w.redraw();
    ASSERT_EQ(w.line().position_count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.line().points[i], glm::vec3(0.0f, 0.25f, 10.0f * (i + 1))) << i;
}

// The reach includes its edge: from z = 48 the truck is exactly 2 m from P4, so P0 to P4 all move
// onto it, while at 47.99 nothing moves. At z = 60 it stands on P5 and takes P0 to P5.
TEST(RouteLine, TheTruckReachesAPointExactlyAtTheReachRadiusAndPullsTheEarlierOnesOntoItself) {
    struct Case {
        float truck_z;  // on the line's axis; P4 stands at 50, the reach is 2 m
        int reached;    // highest point pulled onto the truck, -1 for none
    } cases[] = {{47.99f, -1}, {48.0f, 4}, {52.0f, 4}, {52.01f, -1}, {60.0f, 5}, {8.0f, 0}, {-5.0f, -1}};
    for (auto c : cases) {
        SCOPED_TRACE(c.truck_z);
        // A new world for each case, because reached points stay where they were moved and would
        // spoil the next one.
        RouteWorld w(10);
        glm::vec3 truck{0.0f, 0.0f, c.truck_z};
        w.truck_at(truck);
        w.redraw();
        for (int i = 0; i < 10; ++i) {
            glm::vec3 own{0.0f, 0.0f, 10.0f * (i + 1)};
            EXPECT_EQ(w.point(i).world_position(), i <= c.reached ? truck : own) << "point " << i;
            // Each vertex is drawn right after its own reach test, so the earlier ones catch up
            // with the moved points at the next redraw.
            EXPECT_EQ(w.line().points[i], i == c.reached ? truck : own) << "vertex " << i;
        }
        w.redraw();
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(w.line().points[i], i <= c.reached ? truck : glm::vec3(0.0f, 0.0f, 10.0f * (i + 1))) << i;
    }
}

TEST(RouteLine, ReachedPointsFollowTheTruckWhileItMovesLessThanTheRadiusPerRedraw) {
    // With a 3 m reach and 1 m steps, the points already on the truck are still in reach at each
    // redraw. P2, at z = 30, joins them once the truck gets to z = 27.
    RouteWorld w(10, R"(,"distance":3)");
    w.truck_at({0.0f, 0.0f, 20.0f});  // P1
    w.redraw();
    for (float z = 21.0f; z <= 30.0f; z += 1.0f) {
        w.truck_at({0.0f, 0.0f, z});
        w.redraw();
    }
    glm::vec3 truck{0.0f, 0.0f, 30.0f};
    for (int i = 0; i <= 2; ++i) EXPECT_EQ(w.point(i).world_position(), truck) << i;
    EXPECT_EQ(w.point(3).world_position(), glm::vec3(0.0f, 0.0f, 40.0f));
    // A jump past the radius leaves the collapsed part behind.
    w.truck_at({0.0f, 0.0f, 36.0f});
    w.redraw();
    // `truck` still holds z = 30. From z = 36 the collapsed points are 6 m away and P3 is 4 m
    // away, both beyond the 3 m reach, so nothing moves.
    EXPECT_EQ(w.point(0).world_position(), truck);
}

TEST(RouteLine, TheLastPointSwitchesTheLineOffOnlyWhenAskedTo) {
    for (bool disable : {false, true}) {
        SCOPED_TRACE(disable);
        // Blinking is on in both cases, so the frozen colour below comes from the line being
        // switched off.
        RouteWorld w(4, std::string(R"(,"blinkPath":true,"disableOnEnd":)") + (disable ? "true" : "false"));
        glm::vec3 end{0.0f, 0.0f, 40.0f};
        w.truck_at(end);
        w.redraw();
        EXPECT_EQ(w.obj("Line").active_self(), !disable);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(w.point(i).world_position(), end) << i;
        if (disable) {
            glm::vec4 frozen = w.line().material_color;
            glm::vec3 drawn = w.line().points[0];
            // P0 is moved aside so that a redraw would show up in the vertex; the 0.7 s that
            // follow span many redraw intervals.
            w.point(0).set_world_position({9.0f, 0.0f, 0.0f});
            w.run_seconds(0.7);
            EXPECT_EQ(w.line().points[0], drawn) << "an inactive line is not redrawn";
            EXPECT_EQ(w.line().material_color, frozen) << "nor does it blink";
            continue;
        }
        // A line of length zero at the truck, still blinking.
        glm::vec4 before = w.line().material_color;
        // Half a second is a quarter of the blink cycle, so the colour must differ; a full
        // two-second cycle would bring the same colour back.
        w.run_seconds(0.5);
        for (auto& v : w.line().points) EXPECT_EQ(v, end);
        EXPECT_NE(w.line().material_color, before);
    }
}

// The lerp value climbs from 0 to 1 in the first second and falls back to 0 in the next. Both
// lines name the same material, so a blink written to a shared material would colour the other
// line too.
TEST(RouteLine, BlinksItsOwnMaterialBetweenWhiteAndGreyEveryTwoSeconds) {
    RouteWorld w(2, R"(,"blinkPath":true)", /*second=*/true);
    // The other line does not blink: its material instance stays its own.
    w.obj("Other").get_component<tg::LineRendererPathDrawer>()->blinkPath = false;
    struct Sample {
        double at;
        float grey;  // 0 white, 1 grey
    } samples[] = {{0.25, 0.25f}, {0.5, 0.5f}, {1.0, 1.0f}, {1.5, 0.5f}, {2.0, 0.0f}, {2.75, 0.75f}, {3.5, 0.5f}};
    // One world runs through all the samples, so their times must ascend.
    for (auto s : samples) {
        SCOPED_TRACE(s.at);
        while (w.engine->time().time + w.dt * 0.5 < s.at) w.engine->tick(w.dt);
        // Full grey is half brightness: at 0.25 s the lerp is 0.25 and each channel 0.875, at 1 s
        // it is 0.5.
        float expect = 1.0f - 0.5f * s.grey;
        glm::vec4 c = w.line().material_color;
        EXPECT_NEAR(c.r, expect, 1e-4f);
        EXPECT_NEAR(c.g, expect, 1e-4f);
        EXPECT_NEAR(c.b, expect, 1e-4f);
        EXPECT_EQ(c.a, 1.0f);
        EXPECT_NEAR(w.drawer().lerp, s.grey, 1e-4f);
    }
    EXPECT_EQ(w.line("Other").material_color, glm::vec4(1.0f)) << "one line's blink coloured another";
    EXPECT_EQ(w.line().color, w.line("Other").color) << "the renderer's own colour is left to the scene";
}

TEST(RouteLine, DoesNotBlinkWhenBlinkingIsOffAtActivationOrTurnedOffLater) {
    RouteWorld w(2, R"(,"blinkPath":false)");
    // A colour that lies outside the white-to-grey blend, so a single blink step would overwrite
    // it visibly.
    w.line().material_color = glm::vec4(0.2f, 0.4f, 0.6f, 1.0f);
    w.run_seconds(1.5);
    EXPECT_EQ(w.line().material_color, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_FALSE(w.running("MaterialBlinker"));

    RouteWorld b(2, R"(,"blinkPath":true)");
    b.run_seconds(0.5);
    b.drawer().blinkPath = false;
    // One frame lets the routine see the cleared flag and end before the colour is recorded.
    b.frames(1);
    glm::vec4 stopped = b.line().material_color;
    b.drawer().blinkPath = true;  // the routine has ended; turning it on again needs a new activation
    b.run_seconds(0.5);
    EXPECT_EQ(b.line().material_color, stopped);
}

TEST(RouteLine, SetUpLineReplacesThePointsAndTheCount) {
    RouteWorld w(5);
    w.truck_at({50.0f, 0.0f, 50.0f});
    // The points are passed out of scene order, P4 before P2, to show that the vertices follow the
    // list given. The count changes at once; the positions are checked after the next redraw.
    w.drawer().SetUpLine({&w.point(4), &w.point(2)});
    EXPECT_EQ(w.line().position_count(), 2);
    w.redraw();
    EXPECT_EQ(w.line().points[0], glm::vec3(0.0f, 0.0f, 50.0f));
    EXPECT_EQ(w.line().points[1], glm::vec3(0.0f, 0.0f, 30.0f));
}

// Each case spoils one field of an otherwise working scene, and the error must name the component
// and that field, so that a scene's author can find it.
TEST(RouteLine, SceneValuesThatCannotWorkFailTheLoadNamingTheField) {
    struct Case {
        const char* fields;
        const char* named;
    } cases[] = {{R"(,"updateRate":0)", "updateRate"},
                 {R"(,"pingPongDuration":0)", "pingPongDuration"},
                 {R"(,"distance":-1)", "distance"}};
    for (auto c : cases) {
        SCOPED_TRACE(c.fields);
        EngineFixture f;
        try {
            f.load(route_scene(2, c.fields));
            // Records a failure without throwing, so the handler below sees only errors from the
            // load itself.
            ADD_FAILURE() << "loaded";
        } catch (const std::exception& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("LineRendererPathDrawer." + std::string(c.named)), std::string::npos) << what;
            EXPECT_NE(what.find("Line"), std::string::npos) << what;
        }
    }
}

}  // namespace
}  // namespace tgtest
