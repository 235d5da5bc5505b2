/*
 * Checks the road map from its JSON text to the finished scene: the text is parsed into a CityMap,
 * lanes and route points are worked out from that, and a scene builder turns the map into roads,
 * points and colliders. The small cases use a map of three nodes, spoiled by one text replacement
 * at a time, and one of them writes it to a temporary directory so that a scene can load it from
 * disk. The last two work on the game's own map. The builder has to run before the scene's
 * references are looked up, because scene objects may point at places that only the map creates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "kits/vehicle/road_path.h"
#include "platform/physics.h"
#include "scenes/city_builder.h"
#include "scenes/city_map.h"
#include <fstream>

#include "../platform/probe.h"
#include "scenes/game_components.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

// Two junctions and a dead end: A(0,0) - B(100,0) - C(100,100), a yard at C.
const char* kSmall = R"({
  "nodes": {"A": [0, 0], "B": [100, 0], "C": [100, 100]},
  "roads": [{"from": "A", "to": "B", "lanes": [2, 1]}, {"from": "B", "to": "C"}],
  "yards": [{"name": "Cargo1", "kind": "pickup", "node": "C"}],
  "starts": [{"name": "Start1", "node": "A", "toward": "B"}],
  "routes": [{"name": "Way", "nodes": ["A", "B", "C"]}]
})";

// Replaces the first match only. It throws when `from` is not there, because a later edit of
// kSmall could otherwise leave a case running on the unchanged, valid map. `text` is a copy, so
// kSmall stays as it is.
std::string with(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture has no " + from);
    return text.replace(at, from.size(), to);
}

TEST(CityMap, BadFieldsNameTheFileAndField) {
    struct Case {
        std::string from, to, expect;
    };
    // Each entry breaks one rule. A yard at B is refused because two roads meet there, and the
    // route from A to C because no single road joins them. Calling the route "Cargo1" clashes with
    // the yard, so routes and yards share one set of names. A second road from B to A repeats A to
    // B, since direction makes no difference to whether two nodes are joined.
    const Case cases[] = {
        {R"("to": "B", "lanes")", R"("to": "Q", "lanes")", "city.json: roads[0].to: no node named \"Q\""},
        {"[2, 1]", "[2, 9]", "city.json: roads[0].lanes[1]: expected a lane count"},
        {"[2, 1]", "[0, 0]", "city.json: roads[0].lanes: a road needs at least one lane"},
        {R"("kind": "pickup")", R"("kind": "shop")", "city.json: yards[0].kind: unknown yard kind"},
        {R"("node": "C")", R"("node": "B")", "city.json: yards[0].node: a yard opens onto a road end"},
        {R"("toward": "B")", R"("toward": "C")", "city.json: starts[0].toward: no road joins it"},
        {R"(["A", "B", "C"])", R"(["A", "C"])", "city.json: routes[0].nodes[1]: no road joins"},
        {R"("C": [100, 100])", R"("C": [100, 1e30])", "city.json: nodes.C[1]:"},
        {R"("name": "Way")", R"("name": "Cargo1")", "is used twice"},
        {R"("routes")", R"("routez")", "city.json: routez: unknown key"},
        {R"({"from": "B", "to": "C"})", R"({"from": "B", "to": "A"})", "roads[1]: these two nodes are joined twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        try {
            tg::parse_city_map(with(kSmall, c.from, c.to), "city.json");
            ADD_FAILURE() << "accepted";
        } catch (const tg::CityMapError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }
    // Text that breaks off is not even JSON, but it must come out as the same error type, so
    // callers need to catch only one.
    EXPECT_THROW(tg::parse_city_map("{\"nodes\": ", "city.json"), tg::CityMapError);
}

// A scene that asks for the city fails to load, naming the map's file and field, when the map is bad.
TEST(CityMap, ABadMapStopsTheSceneThatShowsIt) {
    tgtest::TempDir dir;
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "maps");
    // The scene's own objects may refer to the places the builder makes.
    std::ofstream(dir / "scenes" / "Town.json") << R"({"name": "Town", "builder": "City", "objects": [
        {"name": "Line", "components": [{"type": "Probe", "other": "City/Points/Way/P01"}]}]})";
    std::ofstream(dir / "maps" / "city.json") << with(kSmall, R"("to": "B", "lanes")", R"("to": "Nowhere", "lanes")");
    tg::ComponentRegistry reg;
    tg::register_game_components(reg);
    // The scene's Line object uses Probe, which is not a game component, so it has to be
    // registered before the scene is built.
    reg.add<tgtest::Probe>();
    tg::SceneLibrary lib(dir.path(), reg);
    tg::add_city_builder(lib);
    try {
        lib.build_scene("Town");
        ADD_FAILURE() << "loaded";
    } catch (const tg::SceneError& e) {
        std::string what = e.what();
        // The map's error reaches the caller as a SceneError, and the full path of the map file
        // must still be in its text.
        EXPECT_NE(what.find((dir / "maps" / "city.json").string() + ": roads[0].to: no node named \"Nowhere\""),
                  std::string::npos)
            << what;
    }
    // The same library builds the scene once the file is good, so a failed map must not be
    // remembered. The stream is a temporary and closes at the end of the statement, so the file is
    // complete before it is read.
    std::ofstream(dir / "maps" / "city.json") << kSmall;
    auto scene = lib.build_scene("Town");
    EXPECT_TRUE(scene->find("City/Points/Cargo1"));
    EXPECT_TRUE(scene->find("City/Points/Way/P00"));
    auto* probe = scene->find("Line")->get_component<tgtest::Probe>();
    ASSERT_TRUE(probe);
    // P01 comes from the map, so this holds only if references are looked up after the builder has
    // run.
    EXPECT_EQ(probe->other.get(), scene->find("City/Points/Way/P01"));
}

TEST(CityMap, LaneGraphKeepsDirectionsAndLinksJunctions) {
    tg::CityMap m = tg::parse_city_map(kSmall, "city.json");
    auto lanes = tg::city_lane_graph(m);
    ASSERT_EQ(lanes.size(), 5u);  // 2 + 1 on A-B, 1 + 1 on B-C
    int a = m.node_index("A"), b = m.node_index("B"), c = m.node_index("C");
    for (const auto& l : lanes) {
        // A lane runs from its start node towards its end node.
        glm::vec3 d = l.points.back() - l.points.front();
        glm::vec3 want = m.nodes[l.to].position - m.nodes[l.from].position;
        // A positive dot product means that the lane points the same way as the line between its
        // nodes; a lane with its points reversed would give a negative one.
        EXPECT_GT(glm::dot(d, want), 0.0f);
        // `next` holds indexes into `lanes`, and a following lane has to start at the node where
        // this one ends.
        for (int n : l.next) EXPECT_EQ(lanes[n].from, l.to);
        if (l.to == b && l.from == a) {
            // Into the bend: on to C only, never straight back to A.
            ASSERT_FALSE(l.next.empty());
            for (int n : l.next) EXPECT_EQ(lanes[n].to, c);
        }
        if (l.to == c) {
            // The dead end turns back.
            ASSERT_EQ(l.next.size(), 1u);
            // C has a single road with one lane leading back, so turning round is the only way on.
            // At B, where another road goes on, the same turn is ruled out above.
            EXPECT_EQ(lanes[l.next[0]].to, b);
        }
        // Right-hand traffic: driving A to B (+X), the lane lies on the -Z side.
        if (l.from == a) EXPECT_LT(l.points.front().z, 0.0f);
        // The lane from B to A runs the other way, so its right-hand side is the +Z one.
        if (l.from == b && l.to == a) EXPECT_GT(l.points.front().z, 0.0f);
    }
}

TEST(CityMap, RoutePointsFollowTheRoadAtEvenSpacing) {
    tg::CityMap m = tg::parse_city_map(kSmall, "city.json");
    auto ps = tg::city_route_points(m, m.routes[0]);
    // The route is about 200 long, 100 along each of its two roads.
    ASSERT_GE(ps.size(), 15u);
    for (std::size_t i = 1; i < ps.size(); ++i) {
        float step = glm::length(ps[i] - ps[i - 1]);
        // The upper limit allows a little for float rounding. The lower one catches doubled
        // points, which could appear at B where the two roads meet.
        EXPECT_LE(step, m.point_spacing + 0.01f) << i;
        EXPECT_GT(step, 0.4f) << i;
        // Every point lies on the right-hand lane of A-B (z about -1.75) or B-C (x about 101.75).
        bool on_ab = std::abs(ps[i].z + 1.75f) < 0.01f && ps[i].x <= 100.01f;
        // Past B the route heads towards +Z, where the right-hand side is +X: 100 + 1.75 = 101.75.
        bool on_bc = std::abs(ps[i].x - 101.75f) < 0.01f;
        EXPECT_TRUE(on_ab || on_bc) << ps[i].x << "," << ps[i].z;
    }
    EXPECT_NEAR(ps.back().z, 100.0f, 0.01f);
}

TEST(CityMap, ShippedCityBuildsWithColliderPointsAndRespawnLines) {
    tgtest::GameFixture g;
    auto scene = g.session.scenes().build_scene("CityPreview");
    ASSERT_TRUE(scene->find("City"));
    // The map is also parsed separately from the same assets, so its yards can be counted without
    // going through the scene.
    tg::CityMap m = tg::load_city_map(tgtest::test_config().assets_dir / "maps" / "city.json");
    EXPECT_EQ(m.yards.size(), 10u);
    for (int n = 1; n <= 5; ++n) {
        for (std::string name : {"Start", "Cargo", "Delivery"})
            EXPECT_TRUE(scene->find("City/Points/" + name + std::to_string(n))) << name << n;
        for (std::string way : {"Way1", "Way2"}) {
            auto* g2 = scene->find("City/Points/Level" + std::to_string(n) + way);
            ASSERT_TRUE(g2) << n << way;
            // Each route needs at least three points below its object, so an object that is merely
            // present does not pass.
            EXPECT_GE(g2->children().size(), 3u);
        }
    }
    for (std::string kind : {"SeaPort", "GasStation", "Airport"}) EXPECT_TRUE(scene->find("City/Landmarks/" + kind));
    EXPECT_TRUE(scene->find("City/Roads/MountainClimb/Deck")->get_component<tg::BoxCollider>());
    EXPECT_TRUE(scene->find("City/Ground")->get_component<tg::BoxCollider>());
    EXPECT_TRUE(scene->find("City/Roads/J00-J10/LaneF0")->get_component<tg::RoadPath>());
}

TEST(CityMap, TruckRespawnsOntoACityLane) {
    tgtest::GameFixture g;
    g.engine().load_scene("CityPreview");
    g.frames(5);
    auto* truck = g.engine().active_scene()->find("Truck");
    ASSERT_TRUE(truck);
    // The point asked for is 30 away from the road along z, so the answer has to be moved onto a
    // lane. Only the distance from the middle is checked, because a lane on either side of the
    // road will do.
    auto p = tg::nearest_road_point(g.engine(), {-60.0f, 0.0f, 30.0f});
    ASSERT_TRUE(p);
    // The nearest lane there is one of the J12-J22 road's, about 1.75 m off its middle.
    EXPECT_NEAR(std::abs(p->position.z), 1.75f, 0.01f);
}

}  // namespace
