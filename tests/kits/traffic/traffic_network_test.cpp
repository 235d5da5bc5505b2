#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>

#include "kits/traffic/traffic_network.h"
#include "platform/scene.h"
#include "scenes/city_builder.h"
#include "scenes/city_map.h"
#include "scenes/city_traffic.h"
#include "traffic_world.h"

namespace {

using tgtest::TrafficWorld;

float flat(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Distance from a point to a path, on the ground.
float off_path(const tg::TrafficPath& p, glm::vec3 q) {
    float best = std::numeric_limits<float>::max();
    for (float s = 0.0f; s <= p.length(); s += 0.25f) best = std::min(best, flat(p.point(s), q));
    return best;
}

int turn_sign(const TrafficWorld& w, int from, int to) {
    const auto& l = w.network().lanes()[static_cast<std::size_t>(from)];
    for (std::size_t k = 0; k < l.next.size(); ++k)
        if (l.next[k] == to) return l.turn_sign[k];
    ADD_FAILURE() << "lane " << from << " does not lead to " << to;
    return 99;
}

TEST(TrafficNetwork, TurnsAreJoinedAndSignedAndTheWiderRoadHasPriority) {
    TrafficWorld w(tgtest::kMainAndSide);
    struct Case {
        const char *from_a, *from_b, *to_a, *to_b;
        int sign;
    };
    // Heading east along W-J, the side road S lies to the right (+X is right of +Z).
    const Case cases[] = {
        {"W", "J", "J", "E", 0},  {"W", "J", "J", "S", 1}, {"S", "J", "J", "E", 1},
        {"S", "J", "J", "W", -1}, {"E", "J", "J", "S", -1}, {"E", "J", "J", "W", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from_a) + c.from_b + " -> " + c.to_a + c.to_b);
        int from = w.lane(c.from_a, c.from_b), to = w.lane(c.to_a, c.to_b);
        EXPECT_EQ(turn_sign(w, from, to), c.sign);
        // The curve runs from the end of one lane to the start of the other.
        const auto& l = w.network().lanes()[static_cast<std::size_t>(from)];
        for (std::size_t k = 0; k < l.next.size(); ++k) {
            if (l.next[k] != to) continue;
            EXPECT_LT(glm::length(l.turns[k].points.front() - l.path.points.back()), 0.01f);
            EXPECT_LT(glm::length(l.turns[k].points.back() - w.network().lanes()[static_cast<std::size_t>(to)].path.points.front()), 0.01f);
        }
    }
    const auto& lanes = w.network().lanes();
    EXPECT_GT(lanes[static_cast<std::size_t>(w.lane("W", "J"))].priority, lanes[static_cast<std::size_t>(w.lane("S", "J"))].priority);
    EXPECT_EQ(lanes[static_cast<std::size_t>(w.lane("W", "J"))].priority, lanes[static_cast<std::size_t>(w.lane("E", "J", 1))].priority);
}

TEST(TrafficNetwork, CrossingsOnEveryApproachOfAJunctionOfThreeRoadsOnly) {
    TrafficWorld w(tgtest::kEqualRoads);
    const auto& net = w.network();
    int j = w.map.node_index("J");
    ASSERT_EQ(net.crossings().size(), 3u);  // W-J, J-E and S-J at J; none at the bend B or the dead ends
    float half = 3.5f;  // J's edge: half the widest road there
    for (const auto& c : net.crossings()) {
        const auto& road = w.map.roads[static_cast<std::size_t>(c.road)];
        SCOPED_TRACE(w.map.nodes[static_cast<std::size_t>(road.from)].name + "-" + w.map.nodes[static_cast<std::size_t>(road.to)].name);
        EXPECT_EQ(c.node, j);
        // 3 m into the road from the junction's edge, on the road's middle.
        EXPECT_NEAR(flat(c.center, w.map.nodes[static_cast<std::size_t>(j)].position), half + 3.0f, 0.01f);
        // The walk line runs across the road, from one pavement's middle to the other's.
        glm::vec3 along = glm::normalize(w.map.nodes[static_cast<std::size_t>(road.to)].position -
                                         w.map.nodes[static_cast<std::size_t>(road.from)].position);
        glm::vec3 walk = c.kerb[1] - c.kerb[0];
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(walk.x, 0, walk.z)), along), 0.0f, 1e-4f);
        EXPECT_NEAR(flat(c.kerb[0], c.kerb[1]), 7.0f + 3.0f, 0.01f);
        for (int k = 0; k < 2; ++k) {
            const auto& pave = net.walkways()[static_cast<std::size_t>(c.walkway[k])];
            EXPECT_EQ(pave.road, c.road);
            EXPECT_LT(flat(pave.path.point(c.walkway_along[k]), c.kerb[k]), 0.01f);
        }
    }
    // Lanes know the crossing they meet on the way into and out of J.
    const auto& in = net.lanes()[static_cast<std::size_t>(w.lane("W", "J"))];
    const auto& out = net.lanes()[static_cast<std::size_t>(w.lane("J", "W"))];
    ASSERT_GE(in.crossing_at_end, 0);
    EXPECT_EQ(in.crossing_at_end, out.crossing_at_start);
    EXPECT_EQ(net.lanes()[static_cast<std::size_t>(w.lane("E", "B"))].crossing_at_end, -1);
}

TEST(TrafficNetwork, CornersJoinNeighbouringPavementsRoundAJunction) {
    TrafficWorld w(tgtest::kEqualRoads);
    const auto& ways = w.network().walkways();
    int corners = 0;
    for (std::size_t i = 0; i < ways.size(); ++i) {
        for (int end = 0; end < 2; ++end) {
            int to = ways[i].corner[end];
            if (to < 0) continue;
            ++corners;
            const auto& other = ways[static_cast<std::size_t>(to)];
            glm::vec3 here = end == 0 ? ways[i].path.points.front() : ways[i].path.points.back();
            glm::vec3 there = ways[i].corner_from_start[end] ? other.path.points.front() : other.path.points.back();
            glm::vec3 via = ways[i].corner_via[end];
            // Round the corner of the kerbs, never across a road.
            for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
                EXPECT_FALSE(w.on_a_road(here + (via - here) * t)) << "walkway " << i << " end " << end;
                EXPECT_FALSE(w.on_a_road(via + (there - via) * t)) << "walkway " << i << " end " << end;
            }
            EXPECT_LT(flat(here, via) + flat(via, there), 20.0f);
            int back_end = ways[i].corner_from_start[end] ? 0 : 1;
            EXPECT_EQ(other.corner[back_end], static_cast<int>(i));
        }
    }
    // J: three corners of two ends each; bends E and B: two each side.
    EXPECT_EQ(corners, 3 * 2 + 2 * 2 * 2);
}

TEST(TrafficNetwork, SlotsLieOnLanesAndPavementsWithinTheRingAndNeverInABuilding) {
    // The block reaches over the west pavement of E-B.
    std::string text = tgtest::kEqualRoads;
    text.replace(text.find("[130, 130]"), 10, "[147, 130]");
    TrafficWorld w(text);
    const auto& net = w.network();
    glm::vec3 player{0, 0, 0};
    auto cars = net.car_slots(player, 40.0f, 160.0f);
    ASSERT_FALSE(cars.empty());
    for (const auto& s : cars) {
        float d = flat(s.position, player);
        EXPECT_GE(d, 40.0f);
        EXPECT_LE(d, 160.0f);
        const auto& lane = net.lanes()[static_cast<std::size_t>(s.lane)];
        EXPECT_LT(flat(lane.path.point(s.along), s.position), 0.01f);
        glm::vec3 dir = lane.path.direction(s.along);
        EXPECT_NEAR(s.heading, glm::degrees(std::atan2(dir.x, dir.z)), 0.01f);
        EXPECT_FALSE(net.in_block(s.position));
    }
    auto walks = net.walk_slots(player, 0.0f, 1000.0f);
    bool on_west_of_eb = false;
    for (const auto& s : walks) {
        EXPECT_FALSE(net.in_block(s.position)) << s.position.x << "," << s.position.z;
        EXPECT_LT(off_path(net.walkways()[static_cast<std::size_t>(s.lane)].path, s.position), 0.01f);
        if (std::abs(s.position.x - 145.0f) < 0.1f) {
            on_west_of_eb = true;
            EXPECT_TRUE(s.position.z < 20.0f || s.position.z > 130.0f) << s.position.z;
        }
    }
    EXPECT_TRUE(on_west_of_eb);  // the rest of that pavement still offers places
}

TEST(TrafficNetwork, ACarTakesItsPlaceOutOfTheSlots) {
    TrafficWorld w(tgtest::kEqualRoads);
    auto before = w.network().car_slots({0, 0, 0}, 0.0f, 1000.0f);
    ASSERT_FALSE(before.empty());
    tg::TrafficSlot taken = before[before.size() / 2];
    w.car(taken, 0.0f);
    auto after = w.network().car_slots({0, 0, 0}, 0.0f, 1000.0f);
    EXPECT_LT(after.size(), before.size());
    for (const auto& s : after) EXPECT_GE(glm::length(s.position - taken.position), 10.0f);
}

TEST(TrafficNetwork, TheShippedCityHasANetworkWhoseCrossingsAreTheDrawnZebras) {
    tg::CityMap m = tg::load_city_map(tgtest::test_config().assets_dir / "maps" / "city.json");
    tg::Scene scene("City");
    tg::build_city(scene, m);
    tg::GameObject* city = scene.find("City");
    ASSERT_NE(city, nullptr);
    auto* host = city->get_component<tg::TrafficNetworkHost>();
    ASSERT_NE(host, nullptr);
    const tg::TrafficNetwork& net = *host->network;
    EXPECT_EQ(net.lanes().size(), tg::city_lane_graph(m).size());
    // Every zebra drawn (the middle of its stripes) has a crossing in the network, and back.
    std::size_t zebras = 0;
    for (const auto& road : city->find("Roads")->children()) {
        for (int end = 0; end < 2; ++end) {
            glm::vec3 sum{0.0f};
            int n = 0;
            for (const auto& part : road->children())
                if (part->name().rfind("Zebra" + std::to_string(end) + "_", 0) == 0) {
                    sum += part->world_position();
                    ++n;
                }
            if (n == 0) continue;
            ++zebras;
            glm::vec3 mid = sum / static_cast<float>(n);
            float best = std::numeric_limits<float>::max();
            for (const auto& c : net.crossings()) best = std::min(best, flat(c.center, mid));
            EXPECT_LT(best, 0.3f) << road->name() << " end " << end;
        }
    }
    EXPECT_EQ(zebras, net.crossings().size());
    EXPECT_GT(zebras, 20u);
    // No pavement place of the city is inside a building block.
    for (const auto& s : net.walk_slots({0, 0, 0}, 0.0f, 5000.0f)) EXPECT_FALSE(net.in_block(s.position));
}

// The scene's network is remembered between asks (each spawn asks), yet the answer follows the
// hosts: switched off and on, gone, another one made, its network swapped, another engine.
TEST(TrafficNetwork, TheNetworkFoundFollowsTheHostsOfTheScene) {
    struct Case {
        const char* name;
        // Changes the world after a first ask; returns the network now expected (nullptr: none).
        std::function<const tg::TrafficNetwork*(TrafficWorld&, tg::TrafficNetworkHost&)> change;
    };
    const Case cases[] = {
        {"nothing changed", [](TrafficWorld&, tg::TrafficNetworkHost& h) { return h.network.get(); }},
        {"its object switched off",
         [](TrafficWorld&, tg::TrafficNetworkHost& h) {
             h.game_object().set_active(false);
             return static_cast<const tg::TrafficNetwork*>(nullptr);
         }},
        {"its object switched off and on",
         [](TrafficWorld&, tg::TrafficNetworkHost& h) {
             h.game_object().set_active(false);
             h.game_object().set_active(true);
             return h.network.get();
         }},
        {"the component switched off, then its object",
         [](TrafficWorld& w, tg::TrafficNetworkHost& h) {
             h.set_enabled(false);
             tg::TrafficNetwork::of(*w.engine);
             h.game_object().set_active(false);
             return static_cast<const tg::TrafficNetwork*>(nullptr);
         }},
        {"destroyed",
         [](TrafficWorld& w, tg::TrafficNetworkHost& h) {
             w.engine->destroy(h);
             w.frames(1);
             return static_cast<const tg::TrafficNetwork*>(nullptr);
         }},
        {"destroyed and another made",
         [](TrafficWorld& w, tg::TrafficNetworkHost& h) {
             w.engine->destroy(h.game_object());
             w.frames(1);
             auto& o = w.engine->create_object("OtherRoads");
             tg::add_city_traffic(o, w.map);
             return o.get_component<tg::TrafficNetworkHost>()->network.get();
         }},
        {"its network swapped",
         [](TrafficWorld& w, tg::TrafficNetworkHost& h) {
             h.network = std::make_shared<tg::TrafficNetwork>(tg::city_traffic_layout(w.map));
             return h.network.get();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficWorld w(tgtest::kMainAndSide);
        auto* host = w.engine->find("Roads")->get_component<tg::TrafficNetworkHost>();
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(tg::TrafficNetwork::of(*w.engine), host->network.get());
        const tg::TrafficNetwork* expected = c.change(w, *host);
        EXPECT_EQ(tg::TrafficNetwork::of(*w.engine), expected);
        // Another engine, asked in between, has its own answer.
        TrafficWorld other(tgtest::kEqualRoads);
        EXPECT_EQ(tg::TrafficNetwork::of(*other.engine), other.net.get());
        EXPECT_EQ(tg::TrafficNetwork::of(*w.engine), expected);
    }
}

}  // namespace
