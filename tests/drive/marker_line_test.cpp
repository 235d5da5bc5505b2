// The second kind of route line through the engine: the feeder picks the saved level's point
// group, the line draws through it, and markers the truck drives through tie its first points
// to the truck.
#include <string>

#include <gtest/gtest.h>

#include "drive/line_controll.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// Two point groups of four points (group g's point k at x = 100 g, z = 10 k), a truck with a
// body and the marker controller, markers M0..M3 (tags given) far from it, the line and its feeder.
std::string marker_scene(const std::vector<std::string>& marker_tags) {
    std::string groups;
    for (int g = 0; g < 2; ++g) {
        groups += std::string(g ? "," : "") + R"({"name":"G)" + std::to_string(g) + R"(","children":[)";
        for (int k = 0; k < 4; ++k)
            groups += std::string(k ? "," : "") + R"({"name":"W)" + std::to_string(k) +
                      R"(","transform":{"position":[)" + std::to_string(100 * g) + ",0," + std::to_string(10 * k) +
                      "]}}";
        groups += "]}";
    }
    std::string markers;
    for (std::size_t m = 0; m < marker_tags.size(); ++m)
        markers += R"(,{"name":"M)" + std::to_string(m) + R"(","tag":")" + marker_tags[m] +
                   R"(","transform":{"position":[)" + std::to_string(-500 - 50 * static_cast<int>(m)) +
                   R"(,0,0]},"components":[{"type":"BoxCollider","size":[3,3,3],"isTrigger":true}]})";
    return R"({"name":"Markers","objects":[
      {"name":"Groups","children":[)" + groups + R"(]},
      {"name":"Truck","tag":"Player","transform":{"position":[0,0,-300]},"components":[
        {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider","size":[2,2,2]},
        {"type":"Line_Collision_controler"}]},
      {"name":"Line","components":[{"type":"LineRenderer"},{"type":"Line_Controll"}]},
      {"name":"Feeder","components":[{"type":"Lr_Testing","points":["Groups/G0","Groups/G1"],"Line":"Line"}]})" +
           markers + "]}";
}

class MarkerWorld : public EngineFixture {
public:
    explicit MarkerWorld(std::vector<std::string> tags = {}, int level = 0) {
        dt = 1.0 / 64.0;
        if (level) store.set_int(tg::keys::level, level);
        load(marker_scene(tags));
    }
    tg::GameObject& obj(const std::string& path) { return *engine->find(path); }
    tg::LineRenderer& lr() { return *obj("Line").get_component<tg::LineRenderer>(); }
    tg::Line_Collision_controler& markers() { return *obj("Truck").get_component<tg::Line_Collision_controler>(); }
    double now() const { return engine->time().time; }
    void run_until(double t) {
        while (now() + dt * 0.5 < t) engine->tick(dt);
    }
    // The truck drives through marker m: it is put on the truck for the next physics step.
    void cross(int m) {
        obj("M" + std::to_string(m)).set_world_position(obj("Truck").world_position());
        frames(2);
    }
    void truck_to(glm::vec3 p) {
        obj("Truck").get_component<tg::Rigidbody>()->teleport(p, glm::quat(1, 0, 0, 0));
        frames(1);
    }
    int lines(const std::string& text) const {
        int n = 0;
        for (auto& l : log.lines()) n += l.text == text;
        return n;
    }
};

TEST(MarkerLine, TheFeederGivesTheSavedLevelsGroupToTheLineAfterFourTenths) {
    MarkerWorld w({}, /*level=*/1);
    auto& feeder = *w.obj("Feeder").get_component<tg::Lr_Testing>();
    auto& line = *w.obj("Line").get_component<tg::Line_Controll>();
    w.frames(1);
    EXPECT_TRUE(w.logged("1"));
    EXPECT_EQ(feeder.counter, 1);
    ASSERT_EQ(feeder.Waypoints->size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ((*feeder.Waypoints)[k].get(), w.engine->find("Groups/G1/W" + std::to_string(k)));
    w.run_until(0.39);
    EXPECT_FALSE(feeder.waiting);
    EXPECT_TRUE(line.points->empty());
    EXPECT_EQ(w.lr().position_count(), 0);
    w.run_until(0.45);  // the feeder started on the first frame; it feeds from the update after its wait
    EXPECT_TRUE(feeder.waiting);
    EXPECT_TRUE(line.ok) << "the line draws from 0.3 s on";
    ASSERT_EQ(w.lr().position_count(), 4);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w.lr().points[k], glm::vec3(100.0f, 0.0f, 10.0f * k)) << k;
    EXPECT_EQ(tg::Line_Controll::_Inst.get(), &line);
}

TEST(MarkerLine, TheLineDrawsNothingForItsFirstThreeTenths) {
    MarkerWorld w;
    auto& line = *w.obj("Line").get_component<tg::Line_Controll>();
    line.SetUpLine(std::make_shared<tg::PointArray>(tg::PointArray{w.engine->find("Groups/G0/W3")}));
    w.run_until(0.28);
    EXPECT_FALSE(line.ok);
    EXPECT_EQ(w.lr().points.at(0), glm::vec3(0.0f));
    w.run_until(0.34);  // drawn by the first update after the wait
    EXPECT_TRUE(line.ok);
    EXPECT_EQ(w.lr().points.at(0), glm::vec3(0.0f, 0.0f, 30.0f));
}

TEST(MarkerLine, ALevelWithoutAPointGroupLeavesTheLineEmptyAndSaysSo) {
    MarkerWorld w({}, /*level=*/7);
    w.run_until(1.0);
    EXPECT_EQ(w.lr().position_count(), 0);
    EXPECT_TRUE(w.error_logged_containing("saved level 7 has no point group among the 2"));
}

TEST(MarkerLine, MarkersTieTheFirstPointsToTheTruckOneMarkerPerHalfSecond) {
    // Each step: the marker crossed, the seconds since the start when it is crossed, and then
    // the count, the points tied (0..tied), and the log lines so far.
    struct Step {
        int marker;
        double at;
        int count;
        int tied;
        int done;
        int done1;
    } steps[] = {
        {0, 1.0, 1, 1, 1, 0},   // "Path": count 1, points 0 and 1
        {1, 1.2, 1, 1, 1, 0},   // a second "Path" within 0.5 s is not taken
        {2, 1.8, 1, 1, 1, 1},   // "path_cycle": ties up to count again, count stays
        {3, 2.4, 2, 2, 2, 1},   // re-armed: the next "Path" ties 0..2
        {4, 2.6, 2, 2, 2, 1},   // an untagged object is not a marker and stays
    };
    MarkerWorld w({"Path", "Path", "path_cycle", "Path", "Untagged"});
    auto& line = *w.obj("Line").get_component<tg::Line_Controll>();
    for (const Step& s : steps) {
        SCOPED_TRACE(s.marker);
        w.run_until(s.at);
        w.cross(s.marker);
        EXPECT_EQ(w.markers().count, s.count);
        EXPECT_EQ(w.lines("done"), s.done);
        EXPECT_EQ(w.lines("done1"), s.done1);
        EXPECT_EQ(w.obj("M" + std::to_string(s.marker)).active_self(), s.marker == 4)
            << "a marker goes whether it was taken or not";
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ((*line.points)[k].get() == w.engine->find("Truck"), k <= s.tied) << "point " << k;
    }
}

TEST(MarkerLine, TiedPointsFollowTheTruckWhileTheFeederKeepsFeedingTheLine) {
    MarkerWorld w({"Path"});
    w.run_until(1.0);
    w.cross(0);
    for (glm::vec3 at : {glm::vec3(5, 0, 5), glm::vec3(20, 0, 40)}) {
        w.truck_to(at);
        w.frames(2);
        glm::vec3 truck = w.obj("Truck").world_position();
        EXPECT_EQ(w.lr().points[0], truck);
        EXPECT_EQ(w.lr().points[1], truck);
        EXPECT_EQ(w.lr().points[2], glm::vec3(0.0f, 0.0f, 20.0f)) << "the rest stays on the route";
    }
}

TEST(MarkerLine, AMarkerCountingPastTheLinesEndTiesEveryPointAndNothingBeyond) {
    MarkerWorld w({"Path", "Path", "Path", "Path", "Path"});
    w.run_until(1.0);
    for (int m = 0; m < 5; ++m) {
        w.cross(m);
        w.run_until(w.now() + 0.6);
    }
    EXPECT_EQ(w.markers().count, 5);
    auto& line = *w.obj("Line").get_component<tg::Line_Controll>();
    ASSERT_EQ(line.points->size(), 4u);
    for (auto& p : *line.points) EXPECT_EQ(p.get(), w.engine->find("Truck"));
    EXPECT_FALSE(w.error_logged_containing("Line"));
}

}  // namespace
}  // namespace tgtest
