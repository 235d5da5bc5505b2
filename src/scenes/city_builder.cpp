/*
 * Turns a loaded CityMap into a tree of boxes, planes and empty objects under one root, which
 * joins the scene only once the tree is complete. build_city drives the work: CityBuild walks the
 * map's lists, and Maker creates each object with its mesh and, for solid things, its collider.
 * Road decks and junction pads are sized apart but have to meet, so junction_half, pad_half, road
 * and junctions must agree on the same figures. Flat layers lie at slightly different heights so
 * that overlapping ones do not flicker.
 */
#include "scenes/city_builder.h"
#include "scenes/city_traffic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "kits/vehicle/road_path.h"
#include "platform/physics.h"
#include "platform/render.h"

namespace tg {

namespace {

constexpr glm::vec4 kAsphalt{0.23f, 0.25f, 0.29f, 1.0f};
constexpr glm::vec4 kPaint{0.95f, 0.95f, 0.95f, 1.0f};
constexpr glm::vec4 kCentreLine{1.0f, 0.83f, 0.1f, 1.0f};
constexpr glm::vec4 kPavement{0.72f, 0.70f, 0.66f, 1.0f};
constexpr glm::vec4 kConcrete{0.62f, 0.62f, 0.60f, 1.0f};

glm::vec4 hex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, 1.0f};
}

// Positive degrees swing +Z towards +X, so yaw(90) points an object's front along +X, the same
// sense heading_of measures in.
glm::quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Heading in degrees about +Y that turns +Z onto the flat direction `d`.
float heading_of(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

// A small deterministic hash, so the same map always grows the same buildings.
std::uint32_t mix(std::uint32_t h) {
    // Unsigned arithmetic wraps by definition, so the result does not depend on the platform. Zero
    // maps to zero, which gives the first lot of the first block, with seed 0, its block's lowest
    // height.
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}
// Keeps the low 24 bits, as many as a float holds exactly, and scales them to 0 to 1 with both
// ends possible.
float unit(std::uint32_t h) { return static_cast<float>(mix(h) & 0xFFFFFF) / static_cast<float>(0xFFFFFF); }

// Grows the tree from the top down, each parent owning its children. Positions are relative to the
// parent, so groups that take map coordinates directly, such as roads and junctions, sit unturned
// at the origin, while landmarks and yards use local axes.
struct Maker {
    GameObject& add(GameObject& parent, const std::string& name, glm::vec3 pos, glm::quat rot = {1, 0, 0, 0}) {
        auto o = std::make_unique<GameObject>(name);
        o->transform().position = pos;
        o->transform().rotation = rot;
        return parent.add_child(std::move(o));
    }
    // A drawn box (or other primitive); `solid` adds a static collider of the same size.
    GameObject& shape(GameObject& parent, const std::string& name, const char* primitive, glm::vec3 pos, glm::vec3 size,
                      glm::vec4 color, bool solid, glm::quat rot = {1, 0, 0, 0}) {
        GameObject& o = add(parent, name, pos, rot);
        auto& m = o.add_component<MeshRenderer>();
        m.primitive = primitive;
        m.size = size;
        m.color = color;
        // The city never moves: the desktop may merge it into a few big draws.
        m.is_static = true;
        if (solid) o.add_component<BoxCollider>().size = size;
        return o;
    }
    GameObject& plane(GameObject& parent, const std::string& name, glm::vec3 pos, glm::vec2 size, glm::vec4 color,
                      glm::quat rot = {1, 0, 0, 0}) {
        return shape(parent, name, "plane", pos, {size.x, 1.0f, size.y}, color, false, rot);
    }
};

struct CityBuild {
    const CityMap& m;
    Maker mk;
    GameObject& root;

    // Distance from a node's centre to its junction's edge, set by the widest road there. A dead
    // end gives 0, so its road runs up to the node. city_lane_graph trims lanes by the same rule.
    float junction_half(int node) const {
        auto rs = m.roads_at(node);
        if (rs.size() < 2) return 0.0f;
        float w = 0.0f;
        for (int r : rs) w = std::max(w, m.road_width(m.roads[static_cast<std::size_t>(r)]));
        return w * 0.5f;
    }
    glm::vec3 pos(int n) const { return m.nodes[static_cast<std::size_t>(n)].position; }
    // A bend of the raised road: two decks meet there at different slopes, so a level pad as wide
    // as the decks takes the turn and each deck starts from its edge at the pad's height.
    bool raised_bend(int node) const { return pos(node).y > 0.01f && m.roads_at(node).size() == 2; }
    float bend_half(int node) const {
        float w = 0.0f;
        for (int r : m.roads_at(node)) w = std::max(w, m.road_width(m.roads[static_cast<std::size_t>(r)]));
        return w * 0.5f + m.pavement_width;
    }
    // Half the side of the square pad at a node: a raised node's solid pad, else the junction.
    float pad_half(int node) const {
        if (pos(node).y <= 0.01f) return junction_half(node);
        if (raised_bend(node)) return bend_half(node);
        // Repeats the box sizes in junctions: a raised crossing of 8 m roads has a 10 m box and
        // gives 5, a raised dead end has a 4 m box and gives 2. If the two differ, decks overlap
        // the box or stop short of it.
        float size = std::max(junction_half(node) * 2.0f, 2.0f);
        return (size + 2.0f) * 0.5f;
    }

    void ground() {
        mk.shape(root, "Ground", "box", {0, -0.5f, 0}, {m.ground_size.x, 1.0f, m.ground_size.y}, hex(0x7CC45A), true);
        // Walls at the edge keep a truck on the map.
        GameObject& edge = mk.add(root, "Edge", {0, 0, 0});
        float hx = m.ground_size.x * 0.5f, hz = m.ground_size.y * 0.5f;
        glm::vec4 c = hex(0x8A8F98);
        mk.shape(edge, "North", "box", {0, 1.5f, hz}, {m.ground_size.x, 3, 1}, c, true);
        mk.shape(edge, "South", "box", {0, 1.5f, -hz}, {m.ground_size.x, 3, 1}, c, true);
        mk.shape(edge, "East", "box", {hx, 1.5f, 0}, {1, 3, m.ground_size.y}, c, true);
        mk.shape(edge, "West", "box", {-hx, 1.5f, 0}, {1, 3, m.ground_size.y}, c, true);
    }

    // One road: its deck (a solid slab where it leaves the ground), marks, pavements and lane paths.
    void road(GameObject& parent, std::size_t ri) {
        const CityRoad& r = m.roads[ri];
        GameObject& o = mk.add(parent, r.name, {0, 0, 0});
        glm::vec3 a = pos(r.from), b = pos(r.to);
        float ia = junction_half(r.from), ib = junction_half(r.to);
        glm::vec3 d = b - a;
        float flat_len = glm::length(glm::vec2(d.x, d.z));
        // read_roads refuses ends less than 1 m apart on the flat, so this vector has a length and
        // flat_len is not zero below.
        glm::vec3 dir = glm::normalize(glm::vec3(d.x, 0, d.z));
        glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), dir);
        // Junction insets are flat distances, so they are divided by the flat length; multiplying
        // by the full d moves the height along the slope in proportion.
        glm::vec3 s = a + d * (ia / flat_len), e = b - d * (ib / flat_len);
        bool raised = a.y > 0.01f || b.y > 0.01f;
        if (raised) {
            // A raised deck runs from pad edge to pad edge at the pads' own heights, so its ends
            // are flush with the flat pads at its nodes (no step a slow truck stops against).
            s = a + dir * pad_half(r.from);
            e = b - dir * pad_half(r.to);
            s.y = a.y;
            e.y = b.y;
        }
        bool bend_a = raised_bend(r.from), bend_b = raised_bend(r.to);
        glm::vec3 mid = (s + e) * 0.5f;
        float len = glm::length(e - s);
        float width = m.road_width(r);
        glm::vec3 se = e - s;
        // A positive turn about +X dips +Z, hence the minus: a rise of 10 m over 100 m gives about
        // -5.7 degrees.
        float pitch = -glm::degrees(std::atan2(se.y, glm::length(glm::vec2(se.x, se.z))));
        // The pitch applies first, in the road's own frame, and then the yaw; the other order
        // would roll a road that runs along X.
        glm::quat rot = yaw(heading_of(dir)) * glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
        glm::vec3 up = rot * glm::vec3(0, 1, 0);
        // A slab 1 m thick, centred half a metre below the line from s to e, has its top on that
        // line. The extra 0.5 m of length pushes each end 25 cm into its pad, so no gap opens
        // where the slope turns level.
        if (raised) {
            // The deck is solid so the truck climbs it; its top is the road surface.
            mk.shape(o, "Deck", "box", mid - up * 0.5f, {width + 2 * m.pavement_width, 1.0f, len + 0.5f}, kAsphalt, true,
                     rot);
            // Barriers along the deck's edges keep a truck from dropping off the mountain road; they
            // stop short of an end where another deck could cross them, and run on to a bend's pad,
            // whose own barriers close its outer sides.
            float cut = width * 0.5f + m.pavement_width + 0.5f;
            float cut_a = bend_a ? 0.0f : cut, cut_b = bend_b ? 0.0f : cut;
            float barrier = std::max(1.0f, len - cut_a - cut_b);
            // Middle of the stretch left between the two cuts: with len 100, cut_a 8 and cut_b 0
            // it lies at 54, and the 92 m barrier runs from 8 to 100.
            glm::vec3 barrier_mid = s + se * ((cut_a + len - cut_b) * 0.5f / len);
            for (int side = -1; side <= 1; side += 2) {
                glm::vec3 at = barrier_mid + right * (static_cast<float>(side) * (width * 0.5f + m.pavement_width + 0.2f)) +
                               up * 0.5f;
                mk.shape(o, side < 0 ? "BarrierL" : "BarrierR", "box", at, {0.4f, 1.0f, barrier}, hex(0xD0D0D0), true,
                         rot);
            }
            float low = std::min(a.y, b.y);
            // Fills the space under the deck: with the lower end at 6 m the box runs from -1 to 5
            // in height, up to the underside of the 1 m slab there. It is scenery without a
            // collider.
            if (low > 0.5f)
                mk.shape(o, "Hill", "box", {mid.x, low * 0.5f - 1.0f, mid.z}, {width + 16.0f, low, flat_len}, hex(0x8B7D5B),
                         false, yaw(heading_of(dir)));
        } else {
            mk.plane(o, "Asphalt", mid + up * 0.02f, {width, len}, kAsphalt, rot);
        }
        // Centre line dashes and edge lines; a one-way road has no centre line.
        float lift = 0.05f;
        if (r.lanes_forward > 0 && r.lanes_backward > 0) {
            glm::vec3 c0 = s + right * (m.lane_width * (r.lanes_backward - r.lanes_forward) * 0.5f);
            // One dash for each full 9 m: 100 m gives 11, about 9.1 m apart. A road under 9 m gets
            // none, so the division by n never meets zero.
            int n = static_cast<int>(len / 9.0f);
            for (int k = 0; k < n; ++k) {
                float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(n);
                mk.shape(o, fmt::format("Dash{}", k), "box", c0 + (e - s) * t + up * lift, {0.25f, 0.04f, 3.5f}, kCentreLine,
                         false, rot);
            }
        }
        for (int side = -1; side <= 1; side += 2) {
            glm::vec3 edge = mid + right * (static_cast<float>(side) * (width * 0.5f - 0.3f)) + up * lift;
            mk.shape(o, side < 0 ? "EdgeL" : "EdgeR", "box", edge, {0.2f, 0.04f, len}, kPaint, false, rot);
            glm::vec3 walk = mid + right * (static_cast<float>(side) * (width * 0.5f + m.pavement_width * 0.5f)) + up * 0.1f;
            // Pavements are low kerbs the truck may mount; they are drawn, not solid.
            mk.shape(o, side < 0 ? "PavementL" : "PavementR", "box", walk, {m.pavement_width, 0.2f, len}, kPavement, false,
                     rot);
        }
        if (r.crossings) {
            for (int end = 0; end < 2; ++end) {
                int node = end == 0 ? r.from : r.to;
                if (m.roads_at(node).size() < 3) continue;
                glm::vec3 at = end == 0 ? s + (e - s) * (3.0f / len) : e - (e - s) * (3.0f / len);
                int stripes = std::max(2, static_cast<int>(width / 1.2f));
                for (int k = 0; k < stripes; ++k) {
                    // Fractions of the width from the middle: a 7 m road has 5 stripes at -0.4,
                    // -0.2, 0, 0.2 and 0.4, so the outermost are centred 2.8 m out.
                    float off = (static_cast<float>(k) + 0.5f) / static_cast<float>(stripes) - 0.5f;
                    mk.shape(o, fmt::format("Zebra{}_{}", end, k), "box", at + right * (off * width) + up * lift,
                             {0.55f, 0.04f, 3.0f}, kPaint, false, rot);
                }
            }
        }
        // One respawn line per lane, in its driving direction.
        for (int dirn = 0; dirn < 2; ++dirn) {
            int from = dirn == 0 ? r.from : r.to, to = dirn == 0 ? r.to : r.from;
            int n = dirn == 0 ? r.lanes_forward : r.lanes_backward;
            for (int k = 0; k < n; ++k) {
                // city_lane_line takes one inset for both ends, so the wider junction decides it,
                // with 2 m more beyond the edge.
                auto line = city_lane_line(m, from, to, std::max(junction_half(from), junction_half(to)) + 2.0f, k);
                GameObject& lane = mk.add(o, fmt::format("Lane{}{}", dirn == 0 ? "F" : "B", k), {0, 0, 0});
                auto& path = lane.add_component<RoadPath>();
                glm::vec3 ld = line[1] - line[0];
                // Lines of 10 m or more get points 10 to 20 m apart: 95 m makes 9 steps of about
                // 10.6 m. A shorter line still gets both its ends, since the loop runs up to and
                // including steps.
                int steps = std::max(1, static_cast<int>(glm::length(ld) / 10.0f));
                for (int q = 0; q <= steps; ++q) path.points.push_back(line[0] + ld * (static_cast<float>(q) / steps));
            }
        }
    }

    void junctions(GameObject& parent) {
        for (std::size_t n = 0; n < m.nodes.size(); ++n) {
            float h = junction_half(static_cast<int>(n));
            auto rs = m.roads_at(static_cast<int>(n));
            if (rs.empty()) continue;
            glm::vec3 p = pos(static_cast<int>(n));
            // On the ground a lone road just ends at its node, but a raised dead end still needs a
            // solid box for its deck to meet.
            if (rs.size() == 1 && p.y < 0.01f) continue;
            float size = std::max(h * 2.0f, 2.0f);
            if (rs.size() == 2) {
                // A bend: a round pad the width of the road fills the gap between its two legs.
                size = m.road_width(m.roads[static_cast<std::size_t>(rs[0])]) + 0.5f;
            }
            if (raised_bend(static_cast<int>(n))) {
                bend_pad(parent, static_cast<int>(n));
            } else if (p.y > 0.01f) {
                // The top is at the node's height, where the decks arrive level. The base below it
                // ends 1 m lower, at the underside of this box, and has no collider.
                mk.shape(parent, m.nodes[n].name, "box", p - glm::vec3(0, 0.5f, 0), {size + 2, 1.0f, size + 2}, kAsphalt,
                         true);
                mk.shape(parent, m.nodes[n].name + "Base", "box", {p.x, p.y * 0.5f - 1.0f, p.z},
                         {size + 16, p.y, size + 16}, hex(0x8B7D5B), false);
            } else {
                // One millimetre above the asphalt planes, which lie at 0.02, so the pad covers
                // them where they overlap.
                mk.plane(parent, m.nodes[n].name, p + glm::vec3(0, 0.021f, 0), {size, size}, kAsphalt);
            }
        }
    }

    // The level pad of a raised bend, turned along its first leg, with barriers on every side no
    // deck leaves from.
    void bend_pad(GameObject& parent, int node) {
        glm::vec3 p = pos(node);
        float h = bend_half(node);
        auto rs = m.roads_at(node);
        std::vector<glm::vec3> legs;
        for (int ri : rs) {
            const CityRoad& r = m.roads[static_cast<std::size_t>(ri)];
            glm::vec3 d = pos(r.from == node ? r.to : r.from) - p;
            legs.push_back(glm::normalize(glm::vec3(d.x, 0, d.z)));
        }
        // Local +Z now follows the first leg, so side 0 is always an opening and only the second
        // leg's side varies.
        glm::quat turn = yaw(heading_of(legs[0]));
        const std::string& name = m.nodes[static_cast<std::size_t>(node)].name;
        mk.shape(parent, name, "box", p - glm::vec3(0, 0.5f, 0), {2 * h, 1.0f, 2 * h}, kAsphalt, true, turn);
        mk.shape(parent, name + "Base", "box", {p.x, p.y * 0.5f - 1.0f, p.z}, {2 * h + 16, p.y, 2 * h + 16}, hex(0x8B7D5B),
                 false, turn);
        const glm::vec3 sides[4] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}};
        for (int k = 0; k < 4; ++k) {
            glm::vec3 out = turn * sides[k];
            bool open = false;
            // 0.7 is just under the cosine of 45 degrees (0.707), so a leg in any direction opens
            // at least one side; one that leaves exactly on a diagonal opens both sides next to
            // it.
            for (glm::vec3 leg : legs) open = open || glm::dot(leg, out) > 0.7f;
            if (open) continue;
            // Half the barrier's thickness outside the pad. Its length carries it 40 cm past both
            // corners, so neighbouring barriers close the corner between them. Boxes are long in
            // Z, so the two on the Z sides get a quarter turn.
            glm::vec3 at = p + out * (h + 0.2f) + glm::vec3(0, 0.5f, 0);
            mk.shape(parent, fmt::format("{}Barrier{}", name, k), "box", at, {0.4f, 1.0f, 2 * h + 0.8f}, hex(0xD0D0D0), true,
                     turn * yaw(k < 2 ? 90.0f : 0.0f));
        }
    }

    // Buildings on a grid of lots inside each block, heights from the map's range.
    void blocks(GameObject& parent) {
        static const std::uint32_t palette[] = {0xE8D8C4, 0xC9B79C, 0x9FB4C7, 0xD9A5A5, 0xB7C9A8, 0xE0C97A, 0xA8A8B8};
        for (std::size_t bi = 0; bi < m.blocks.size(); ++bi) {
            const CityBlock& b = m.blocks[bi];
            GameObject& blk = mk.add(parent, fmt::format("Block{}", bi), {0, 0, 0});
            glm::vec2 size = b.max - b.min;
            mk.plane(blk, "Lot", {(b.min.x + b.max.x) * 0.5f, 0.01f, (b.min.y + b.max.y) * 0.5f}, size, hex(0xA7B59A));
            // This grid has to follow the same rule as city_block_buildings, by which read_blocks
            // limits the number of houses.
            int nx = std::max(1, static_cast<int>(size.x / kCityBuildingLot));
            int nz = std::max(1, static_cast<int>(size.y / kCityBuildingLot));
            float cx = size.x / nx, cz = size.y / nz;
            for (int i = 0; i < nx; ++i)
                for (int k = 0; k < nz; ++k) {
                    // The block's place in the list is part of the seed, so inserting a block in
                    // the map file changes the houses of the blocks after it.
                    std::uint32_t seed = static_cast<std::uint32_t>(bi * 7919 + i * 131 + k);
                    float h = b.min_height + (b.max_height - b.min_height) * unit(seed);
                    // A footprint takes 70 to 90 percent of its cell and is centred in it, so
                    // neighbours stay at least a tenth of a cell apart.
                    glm::vec3 sz{cx * (0.7f + 0.2f * unit(seed + 1)), h, cz * (0.7f + 0.2f * unit(seed + 2))};
                    glm::vec3 c{b.min.x + cx * (i + 0.5f), h * 0.5f, b.min.y + cz * (k + 0.5f)};
                    glm::vec4 col = hex(palette[mix(seed + 3) % 7]);
                    mk.shape(blk, fmt::format("House{}_{}", i, k), "box", c, sz, col, true);
                    // A darker roof band reads as a roof from the follow camera.
                    mk.shape(blk, fmt::format("Roof{}_{}", i, k), "box", c + glm::vec3(0, h * 0.5f + 0.3f, 0),
                             {sz.x * 0.9f, 0.6f, sz.z * 0.9f}, col * glm::vec4(0.7f, 0.7f, 0.7f, 1.0f), false);
                }
        }
    }

    void port(GameObject& o) {
        // Local +Z points out to the water: the quay ends at z = 20, where the water begins, and a
        // solid edge 2 m high closes it.
        mk.shape(o, "Water", "plane", {0, 0.03f, 70}, {220, 1, 100}, hex(0x2C6FA8), false);
        mk.shape(o, "Quay", "box", {0, 0.1f, 0}, {200, 0.2f, 40}, kConcrete, false);
        mk.shape(o, "QuayEdge", "box", {0, 1.0f, 20.5f}, {200, 2.0f, 1.0f}, hex(0x555555), true);
        for (int c = 0; c < 3; ++c) {
            float x = -60.0f + 60.0f * c;
            // Only the legs are solid. The boom reaches from z = 3 to z = 49 in the port's frame,
            // which is exactly where the side of the ship's hull begins.
            GameObject& crane = mk.add(o, fmt::format("Crane{}", c), {x, 0, 12});
            glm::vec4 col = hex(0xE0A526);
            mk.shape(crane, "LegL", "box", {-6, 14, 0}, {1.2f, 28, 1.2f}, col, true);
            mk.shape(crane, "LegR", "box", {6, 14, 0}, {1.2f, 28, 1.2f}, col, true);
            mk.shape(crane, "Boom", "box", {0, 28, 14}, {2, 2, 46}, col, false);
        }
        for (int s = 0; s < 12; ++s) {
            std::uint32_t seed = static_cast<std::uint32_t>(s * 17 + 5);
            static const std::uint32_t boxes[] = {0xC0392B, 0x2471A3, 0x239B56, 0xD68910, 0x7D3C98};
            // One to three containers, or four should unit return exactly 1. The stack's centre at
            // 1.3 m per container keeps its foot at y = 0.
            int high = 1 + static_cast<int>(unit(seed) * 3);
            mk.shape(o, fmt::format("Stack{}", s), "box", {-90.0f + 16.0f * s, 1.3f * high, -10}, {6, 2.6f * high, 12},
                     hex(boxes[mix(seed) % 5]), true);
        }
        GameObject& ship = mk.add(o, "Ship", {20, 0, 60});
        mk.shape(ship, "Hull", "box", {0, 3, 0}, {120, 8, 22}, hex(0x33363B), true);
        mk.shape(ship, "Bridge", "box", {-48, 12, 0}, {14, 10, 18}, hex(0xF2F2F2), false);
    }

    void gas_station(GameObject& o) {
        mk.shape(o, "Forecourt", "plane", {0, 0.03f, 0}, {40, 1, 30}, kConcrete, false);
        mk.shape(o, "Canopy", "box", {0, 6.0f, 0}, {24, 0.8f, 14}, hex(0xF2F2F2), false);
        mk.shape(o, "CanopyBand", "box", {0, 6.0f, 0}, {24.2f, 0.4f, 14.2f}, hex(0xD62828), false);
        // Posts and pumps are solid and 6 m apart, which leaves lanes 5 m wide between the pumps;
        // the canopy above has no collider.
        for (int p = 0; p < 4; ++p) {
            float x = -9.0f + 6.0f * p;
            mk.shape(o, fmt::format("Post{}", p), "box", {x, 3.0f, 0}, {0.5f, 6, 0.5f}, hex(0xBBBBBB), true);
            mk.shape(o, fmt::format("Pump{}", p), "box", {x, 0.9f, 2}, {1.0f, 1.8f, 0.6f}, hex(0xD62828), true);
        }
        mk.shape(o, "Shop", "box", {0, 2.5f, -12}, {20, 5, 8}, hex(0xEDE6D6), true);
        mk.shape(o, "Sign", "box", {16, 6, 10}, {0.6f, 12, 0.6f}, hex(0x777777), true);
        mk.shape(o, "SignBoard", "box", {16, 11, 10}, {4, 3, 0.4f}, hex(0xFFC300), false);
    }

    void airport(GameObject& o) {
        mk.shape(o, "Apron", "plane", {0, 0.02f, 0}, {260, 1, 60}, kConcrete, false);
        mk.shape(o, "Runway", "plane", {0, 0.025f, 70}, {320, 1, 40}, hex(0x2E3035), false);
        for (int k = 0; k < 16; ++k)
            mk.shape(o, fmt::format("RunwayMark{}", k), "box", {-150.0f + 20.0f * k, 0.06f, 70}, {10, 0.04f, 1}, kPaint,
                     false);
        mk.shape(o, "Terminal", "box", {0, 7, -40}, {120, 14, 24}, hex(0xBFD7EA), true);
        mk.shape(o, "TerminalGlass", "box", {0, 8, -27.9f}, {116, 8, 0.2f}, hex(0x4A7BA6), false);
        mk.shape(o, "Tower", "cylinder", {90, 15, -30}, {5, 30, 5}, hex(0xE8E8E8), true);
        mk.shape(o, "TowerCab", "box", {90, 31, -30}, {9, 4, 9}, hex(0x4A7BA6), false);
        GameObject& plane = mk.add(o, "Airliner", {-40, 0, 10});
        // A cylinder stands along Y, so a quarter turn about Z lays the 38 m fuselage along X,
        // with the fin at its -X end. The box collider turns with it; wings and fin have none.
        mk.shape(plane, "Body", "cylinder", {0, 4, 0}, {4, 38, 4}, hex(0xF5F5F5), true,
                 glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
        mk.shape(plane, "Wings", "box", {0, 3.5f, 0}, {8, 0.5f, 34}, hex(0xDDDDDD), false);
        mk.shape(plane, "Fin", "box", {-17, 8, 0}, {4, 7, 0.5f}, hex(0x1F5FA8), false);
    }

    void landmarks(GameObject& parent) {
        for (const CityLandmark& l : m.landmarks) {
            // Parts are laid out around the centre at ground level and turn with this object.
            // Whatever is neither port nor gasStation is built as an airport, which relies on
            // read_landmarks refusing a fourth kind.
            GameObject& o = mk.add(parent, l.name, {l.center.x, 0, l.center.y}, yaw(l.rotation));
            if (l.kind == "port") port(o);
            else if (l.kind == "gasStation") gas_station(o);
            else airport(o);
        }
    }

    // A yard: a pad beyond its road end, fenced on three sides, open towards the road.
    void yards(GameObject& parent, GameObject& points) {
        for (const CityYard& y : m.yards) {
            int node = y.node;
            // read_yards accepts only a node with exactly one road; with none, front() would have
            // no element to return.
            int road = m.roads_at(node).front();
            const CityRoad& r = m.roads[static_cast<std::size_t>(road)];
            int other = r.from == node ? r.to : r.from;
            glm::vec3 in = pos(node) - pos(other);
            glm::vec3 dir = glm::normalize(glm::vec3(in.x, 0, in.z));
            // Puts the pad's near edge on the node: a yard 40 m deep at (100, 0, 0), on a road
            // coming from x = 0, is centred at (120, 0, 0).
            glm::vec3 centre = pos(node) + dir * (y.size.y * 0.5f);
            glm::quat rot = yaw(heading_of(dir));
            GameObject& o = mk.add(parent, y.name, centre, rot);
            glm::vec4 fence = y.kind == "pickup" ? hex(0x2F80ED) : hex(0x27AE60);
            mk.shape(o, "Pad", "plane", {0, 0.03f, 0}, {y.size.x, 1, y.size.y}, kConcrete, false);
            // +Z looks away from the road, so the back fence stands there and the -Z side stays
            // open.
            mk.shape(o, "FenceBack", "box", {0, 1, y.size.y * 0.5f}, {y.size.x, 2, 0.3f}, fence, true);
            mk.shape(o, "FenceL", "box", {-y.size.x * 0.5f, 1, 0}, {0.3f, 2, y.size.y}, fence, true);
            mk.shape(o, "FenceR", "box", {y.size.x * 0.5f, 1, 0}, {0.3f, 2, y.size.y}, fence, true);
            mk.shape(o, "Shed", "box", {y.size.x * 0.3f, 3, y.size.y * 0.3f}, {8, 6, 6}, hex(0xB0B6BE), true);
            mk.add(points, y.name, centre, rot);
        }
    }

    void points(GameObject& pts) {
        for (const CityPoint& s : m.starts) {
            // The start lies 4 m past the junction's edge, or 4 m from the node at a dead end; on
            // a short road city_lane_line caps it at 45 percent of the length.
            auto line = city_lane_line(m, s.node, s.toward, junction_half(s.node) + 4.0f);
            glm::vec3 dir = line[1] - line[0];
            mk.add(pts, s.name, line[0], yaw(heading_of(glm::vec3(dir.x, 0, dir.z))));
        }
        for (const CityRoute& r : m.routes) {
            GameObject& g = mk.add(pts, r.name, {0, 0, 0});
            auto ps = city_route_points(m, r);
            for (std::size_t i = 0; i < ps.size(); ++i) mk.add(g, fmt::format("P{:02}", i), ps[i]);
        }
    }
};

}  // namespace

void build_city(Scene& scene, const CityMap& map) {
    // Checked before anything is made. As the root joins the scene in the last step, an exception
    // on the way frees the half-built tree and leaves the scene without a partial city.
    if (scene.find("City")) throw CityMapError(map.origin + ": the scene already has an object named \"City\"");
    auto root = std::make_unique<GameObject>("City");
    CityBuild b{map, {}, *root};
    b.ground();
    GameObject& roads = b.mk.add(*root, "Roads", {0, 0, 0});
    for (std::size_t i = 0; i < map.roads.size(); ++i) b.road(roads, i);
    GameObject& junctions = b.mk.add(*root, "Junctions", {0, 0, 0});
    b.junctions(junctions);
    b.blocks(b.mk.add(*root, "Buildings", {0, 0, 0}));
    b.landmarks(b.mk.add(*root, "Landmarks", {0, 0, 0}));
    // Made before the yards, because they add their own named points to it.
    GameObject& pts = b.mk.add(*root, "Points", {0, 0, 0});
    b.yards(b.mk.add(*root, "Yards", {0, 0, 0}), pts);
    b.points(pts);
    add_city_traffic(*root, map);
    scene.add_root(std::move(root));
}

void add_city_builder(SceneLibrary& library) {
    library.add_builder("City", [maps = library.assets_dir() / "maps"](Scene& scene) {
        try {
            build_city(scene, load_city_map(maps / "city.json"));
        } catch (const CityMapError& e) {
            // load_city_map has already turned file and JSON errors into CityMapError, so this one
            // handler passes them on as SceneError with the message kept.
            throw SceneError(e.what());
        }
    });
}

}  // namespace tg
