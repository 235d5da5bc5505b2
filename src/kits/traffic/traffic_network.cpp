/*
 * Turns a layout of nodes, roads and lanes into the paths that cars and pedestrians follow, then
 * answers where agents can stand and what lies near a path. The constructor works in a fixed
 * order, since each stage reads the one before by index: lanes, the curves joining them, pavements
 * with their crossings, then the corners linking pavements. Agents reach the shared network
 * through its host in the scene, and the last search is remembered. Tables of neighbouring paths
 * and crossings are worked out on first request and kept.
 */
#include "kits/traffic/traffic_network.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_car.h"
#include "platform/engine.h"

namespace tg {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};

// A vertical or zero vector has no heading, so it yields +Z; callers can count on a unit vector
// and never divide by zero.
glm::vec3 flat_dir(glm::vec3 d) {
    d.y = 0.0f;
    float l = glm::length(d);
    return l > 1e-5f ? d / l : glm::vec3(0.0f, 0.0f, 1.0f);
}

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// Zero degrees is +Z and 90 is +X, because x is passed as the first argument of atan2; the result
// lies between -180 and 180.
float heading_deg(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }

// The curve a car takes from the end of one lane to the start of the next.
TrafficPath turn_curve(glm::vec3 p0, glm::vec3 d0, glm::vec3 p1, glm::vec3 d1) {
    float gap = glm::length(p1 - p0);
    // The handles are half the gap long, but at least 3 m so that a short curve still leaves and
    // arrives along the lanes: a 10 m gap gives 5 m, a 4 m gap gives 3 m rather than 2 m.
    float k = std::max(gap * 0.5f, 3.0f);
    glm::vec3 c0 = p0 + d0 * k, c1 = p1 - d1 * k;
    std::vector<glm::vec3> pts;
    constexpr int kSteps = 12;
    for (int i = 0; i <= kSteps; ++i) {
        float t = static_cast<float>(i) / kSteps, u = 1.0f - t;
        // At t = 0 only p0 remains and at t = 1 only p1, so the 13 points begin and end exactly on
        // the two lanes.
        pts.push_back(u * u * u * p0 + 3.0f * u * u * t * c0 + 3.0f * u * t * t * c1 + t * t * t * p1);
    }
    return TrafficPath::through(std::move(pts));
}

int turn_sign_of(glm::vec3 d0, glm::vec3 d1) {
    // For flat unit directions this is the sine of the turn. From +Z to +X it is 1 * 1 - 0 * 0 =
    // 1. The 0.35 limits below treat bends under about 20 degrees as straight on.
    float c = d0.z * d1.x - d0.x * d1.z;  // +1 for a right turn (+Z to +X)
    float dot = glm::dot(d0, d1);
    // This comes before the sine tests because a full reversal has a sine near zero and would
    // otherwise count as straight on.
    if (dot < -0.7f) return -1;  // a U-turn signals like a left turn
    if (c > 0.35f) return 1;
    if (c < -0.35f) return -1;
    return 0;
}

}  // namespace

// ---- TrafficPath ----

TrafficPath TrafficPath::through(std::vector<glm::vec3> points) {
    TrafficPath p;
    p.points = std::move(points);
    // `at` runs parallel to `points` and holds the metres from the start, slopes included. Points
    // (0,0,0), (3,0,4), (3,0,10) give 0, 5, 11. The searches below rely on it never decreasing.
    p.at.reserve(p.points.size());
    float s = 0.0f;
    for (std::size_t i = 0; i < p.points.size(); ++i) {
        if (i > 0) s += glm::length(p.points[i] - p.points[i - 1]);
        p.at.push_back(s);
    }
    return p;
}

glm::vec3 TrafficPath::point(float s) const {
    if (points.empty()) return glm::vec3(0.0f);
    if (points.size() == 1 || s <= 0.0f) return points.front();
    if (s >= at.back()) return points.back();
    // The checks above leave s strictly between 0 and the full length, so i is at least 1 and
    // never past the end. With distances 0, 5, 11 and s = 7, i is 2 and t is (7 - 5) / 6, a third
    // of the way along the second segment.
    auto it = std::upper_bound(at.begin(), at.end(), s);
    std::size_t i = static_cast<std::size_t>(it - at.begin());
    float seg = at[i] - at[i - 1];
    float t = seg > 1e-6f ? (s - at[i - 1]) / seg : 0.0f;
    return points[i - 1] + (points[i] - points[i - 1]) * t;
}

glm::vec3 TrafficPath::direction(float s) const {
    if (points.size() < 2) return glm::vec3(0.0f, 0.0f, 1.0f);
    std::size_t i = 1;
    if (s > 0.0f) {
        auto it = std::upper_bound(at.begin(), at.end(), s);
        // At or past the end the search returns one past the last point, and the clamp brings it
        // back to the last segment. Exactly on a bend, the segment after it is taken.
        i = std::clamp<std::size_t>(static_cast<std::size_t>(it - at.begin()), 1, points.size() - 1);
    }
    return flat_dir(points[i] - points[i - 1]);
}

// ---- TrafficNetwork ----

TrafficNetwork::TrafficNetwork(const TrafficLayout& layout) : blocks_(layout.blocks) {
    const auto& nodes = layout.nodes;
    const auto& roads = layout.roads;
    // Each road is entered at both of its ends, so a list's size is the number of road ends
    // meeting at that node. Node indices in the layout must be valid, as they are used unchecked.
    std::vector<std::vector<int>> roads_at(nodes.size());
    for (std::size_t r = 0; r < roads.size(); ++r) {
        roads_at[static_cast<std::size_t>(roads[r].from)].push_back(static_cast<int>(r));
        roads_at[static_cast<std::size_t>(roads[r].to)].push_back(static_cast<int>(r));
    }
    for (std::size_t n = 0; n < nodes.size(); ++n)
        junctions_.push_back({nodes[n].position, nodes[n].half, static_cast<int>(roads_at[n].size())});

    // Lanes and the curves joining them.
    for (const auto& given : layout.lanes) {
        TrafficLane lane;
        lane.road = given.road;
        lane.from = given.from;
        lane.to = given.to;
        lane.path = TrafficPath::through(given.points);
        lane.next = given.next;
        lane.priority = roads[static_cast<std::size_t>(given.road)].lanes;
        lanes_.push_back(std::move(lane));
    }
    // A second pass is needed because `next` may name a lane later in the list, whose path must
    // already exist. `turns` and `turn_sign` stay parallel to `next`. Every lane needs at least
    // one point, since its ends are read directly.
    for (auto& lane : lanes_) {
        glm::vec3 p0 = lane.path.points.back(), d0 = lane.path.direction(lane.path.length());
        for (int j : lane.next) {
            const TrafficPath& nx = lanes_[static_cast<std::size_t>(j)].path;
            glm::vec3 p1 = nx.points.front(), d1 = nx.direction(0.0f);
            lane.turns.push_back(turn_curve(p0, d0, p1, d1));
            lane.turn_sign.push_back(turn_sign_of(d0, d1));
        }
        // Path numbers cover all lanes first, then all curves in lane order. Three lanes with 2, 0
        // and 3 curves get bases 0, 2, 2, and their curves take path numbers 3 to 7.
        turn_base_.push_back(turn_count_);
        turn_count_ += static_cast<int>(lane.turns.size());
    }

    // Pavements, two a road, between the junctions' edges.
    for (std::size_t r = 0; r < roads.size(); ++r) {
        const auto& road = roads[r];
        glm::vec3 a = nodes[static_cast<std::size_t>(road.from)].position;
        glm::vec3 b = nodes[static_cast<std::size_t>(road.to)].position;
        glm::vec3 d = b - a;
        float flat = glm::length(glm::vec2(d.x, d.z));
        glm::vec3 dir = flat_dir(d);
        // Up crossed with +Z gives +X, so side +1 is the right-hand side when travelling from
        // `from` to `to`.
        glm::vec3 right = glm::cross(kUp, dir);
        // The junction's half size becomes a fraction of the road, capped at 0.45 so that at least
        // a tenth of a short road is left. A half of 8 m on a 100 m road cuts 0.08; on a 10 m
        // road, 0.8 is cut down to 0.45.
        float ia = std::min(nodes[static_cast<std::size_t>(road.from)].half / flat, 0.45f);
        float ib = std::min(nodes[static_cast<std::size_t>(road.to)].half / flat, 0.45f);
        glm::vec3 s = a + d * ia, e = b - d * ib;
        // This is the middle of the pavement: a road 8 m wide with 2 m pavements puts it 5 m from
        // the centre line.
        float off = road.width * 0.5f + layout.pavement_width * 0.5f;
        // Side -1 is pushed first, so road r owns walkways 2r (left) and 2r + 1 (right). Crossings
        // and corners compute these indices instead of searching, so exactly two must be added per
        // road, in this order.
        for (int side = -1; side <= 1; side += 2) {
            TrafficWalkway w;
            w.road = static_cast<int>(r);
            w.side = side;
            glm::vec3 o = right * (off * static_cast<float>(side)) + kUp * 0.2f;
            w.path = TrafficPath::through({s + o, e + o});
            walkways_.push_back(std::move(w));
        }
        // Zebra crossings 3 m into the road from the edge of a junction of three or more roads.
        if (!road.crossings) continue;
        float len = glm::length(e - s);
        for (int end = 0; end < 2; ++end) {
            int node = end == 0 ? road.from : road.to;
            // With crossings 3 m in from both ends, the 8 m minimum keeps their centres at least 2
            // m apart.
            if (roads_at[static_cast<std::size_t>(node)].size() < 3 || len < 8.0f) continue;
            TrafficCrossing c;
            c.road = static_cast<int>(r);
            c.node = node;
            c.center = end == 0 ? s + (e - s) * (3.0f / len) : e - (e - s) * (3.0f / len);
            c.half_width = road.width * 0.5f;
            for (int k = 0; k < 2; ++k) {
                int side = k == 0 ? -1 : 1;
                c.kerb[k] = c.center + right * (off * static_cast<float>(side)) + kUp * 0.2f;
                c.walkway[k] = static_cast<int>(r) * 2 + k;
                // The pavement is the line s to e moved sideways, so it has the same length and a
                // distance along one holds for the other.
                c.walkway_along[k] = end == 0 ? 3.0f : len - 3.0f;
            }
            int ci = static_cast<int>(crossings_.size());
            crossings_.push_back(c);
            walkways_[static_cast<std::size_t>(r * 2)].crossing[end] = ci;
            walkways_[static_cast<std::size_t>(r * 2 + 1)].crossing[end] = ci;
            // A lane heading for this node meets the crossing at its end, and one leaving it meets
            // the crossing at its start, so both directions of the road are covered.
            for (auto& lane : lanes_) {
                if (lane.road != static_cast<int>(r)) continue;
                if (lane.to == node) lane.crossing_at_end = ci;
                if (lane.from == node) lane.crossing_at_start = ci;
            }
        }
    }

    // Corners: round each junction, clockwise, a road's pavement on the right of the way out
    // meets the next road's pavement on the left of its way out.
    for (std::size_t n = 0; n < nodes.size(); ++n) {
        auto rs = roads_at[n];
        if (rs.size() < 2) continue;
        auto out_dir = [&](int r) {
            const auto& road = roads[static_cast<std::size_t>(r)];
            int other = road.from == static_cast<int>(n) ? road.to : road.from;
            return flat_dir(nodes[static_cast<std::size_t>(other)].position - nodes[n].position);
        };
        // Headings grow from +Z towards +X, so sorting by them puts neighbouring roads next to
        // each other. The wrap from last to first below closes the ring; with only two roads it
        // still joins both sides.
        std::sort(rs.begin(), rs.end(), [&](int x, int y) { return heading_deg(out_dir(x)) < heading_deg(out_dir(y)); });
        for (std::size_t i = 0; i < rs.size(); ++i) {
            int ra = rs[i], rb = rs[(i + 1) % rs.size()];
            bool a_from = roads[static_cast<std::size_t>(ra)].from == static_cast<int>(n);
            bool b_from = roads[static_cast<std::size_t>(rb)].from == static_cast<int>(n);
            // Right of the way out is side +1 when the road starts here, -1 when it ends here.
            int wa = ra * 2 + (a_from ? 1 : 0), ea = a_from ? 0 : 1;
            // The left of the way out is the mirror case: side -1 if the road starts here, +1 if
            // it ends here. If road 3 ends here and road 5 starts here, wa is 6 at its end 1 and
            // wb is 10 at its end 0.
            int wb = rb * 2 + (b_from ? 0 : 1), eb = b_from ? 0 : 1;
            auto& A = walkways_[static_cast<std::size_t>(wa)];
            auto& B = walkways_[static_cast<std::size_t>(wb)];
            // The link is written on both pavements so it can be walked either way; the flag tells
            // whether the other pavement is entered at its start or its end.
            A.corner[ea] = wb;
            A.corner_from_start[ea] = eb == 0;
            B.corner[eb] = wa;
            B.corner_from_start[eb] = ea == 0;
            glm::vec3 pa = ea == 0 ? A.path.points.front() : A.path.points.back();
            glm::vec3 pb = eb == 0 ? B.path.points.front() : B.path.points.back();
            glm::vec3 da = A.path.direction(ea == 0 ? 0.0f : A.path.length());
            glm::vec3 db = B.path.direction(eb == 0 ? 0.0f : B.path.length());
            // Lines pa + t*da and pb + u*db on the ground; parallel ones meet nowhere: straight on.
            glm::vec3 via = (pa + pb) * 0.5f;
            // This is the sine of the angle between the pavements; under about 11 degrees the
            // meeting point could be far away, so the midpoint stands.
            float den = da.x * db.z - da.z * db.x;
            if (std::abs(den) > 0.2f) {
                glm::vec3 r = pb - pa;
                // In (x, z), pa = (4, 10) along (0, 1) and pb = (10, 4) along (1, 0) give den = -1
                // and t = -6, so the corner is (4, 4). A negative t is normal, as the directions
                // follow the paths and may point away from the junction.
                float t = (r.x * db.z - r.z * db.x) / den;
                via = pa + da * t;
                via.y = (pa.y + pb.y) * 0.5f;
            }
            A.corner_via[ea] = via;
            B.corner_via[eb] = via;
        }
    }
}

// ---- Finding the scene's network ----

namespace {
// Bumped whenever a host is made, goes, or is switched on or off: only then can the scene search
// find another host than it found last time.
std::atomic<std::uint64_t> host_changes{0};

// The last search's answer, for the engine and scene it was made in.
struct HostAnswer {
    const Engine* engine = nullptr;
    const void* scene = nullptr;
    std::uint64_t changes = ~std::uint64_t(0);
    TrafficNetworkHost* host = nullptr;
};
// Each thread keeps its own answer, so only the counter needs to be atomic.
thread_local HostAnswer last_answer;
}  // namespace

TrafficNetworkHost::TrafficNetworkHost() { ++host_changes; }
// Counting the destruction makes every remembered answer stale, so the raw host pointer in it is
// not followed again.
TrafficNetworkHost::~TrafficNetworkHost() { ++host_changes; }
void TrafficNetworkHost::on_enable() { ++host_changes; }
void TrafficNetworkHost::on_disable() { ++host_changes; }

std::shared_ptr<TrafficNetwork> TrafficNetwork::shared_of(const Engine& engine) {
    HostAnswer& a = last_answer;
    // Read before the search, so a change made while searching causes another search at the next
    // call.
    std::uint64_t now = host_changes.load();
    // This must be decided before the remembered host is touched: only a matching count shows that
    // the pointer still refers to a living host.
    bool same = a.engine == &engine && a.scene == engine.active_scene() && a.changes == now;
    // A host found last time whose object was switched off since (with the component itself off,
    // so it heard nothing) is no longer the answer.
    if (!same || (a.host && !a.host->game_object().active_in_hierarchy())) {
        // Finding no host is remembered too, so a scene without one is not searched again until
        // some host changes.
        a = {&engine, engine.active_scene(), now, engine.find_object_of_type<TrafficNetworkHost>()};
    }
    return a.host ? a.host->network : nullptr;
}

// The host keeps the network alive, so the raw pointer stays good while the city stands.
const TrafficNetwork* TrafficNetwork::of(const Engine& engine) { return shared_of(engine).get(); }

bool TrafficNetwork::in_block(glm::vec3 p) const {
    // Blocks are flat, so their y holds world z. A point exactly on an edge counts as outside.
    for (const auto& b : blocks_)
        if (p.x > b.min.x && p.x < b.max.x && p.z > b.min.y && p.z < b.max.y) return true;
    return false;
}

namespace {
// The place on a path nearest p: metres along it and the point.
std::pair<float, glm::vec3> nearest_on(const TrafficPath& path, glm::vec3 p) {
    float best = std::numeric_limits<float>::max(), at = 0.0f;
    glm::vec3 point = path.points.empty() ? glm::vec3(0.0f) : path.points.front();
    for (std::size_t i = 1; i < path.points.size(); ++i) {
        glm::vec3 a = path.points[i - 1], b = path.points[i];
        glm::vec3 ab = b - a;
        float l2 = glm::dot(ab, ab);
        // The clamp keeps the foot of the perpendicular on the segment. For a segment from (0,0,0)
        // to (10,0,0) and p = (4,0,3), t is 40 / 100 = 0.4, giving the point (4,0,0) at 4 m.
        float t = l2 > 1e-6f ? std::clamp(glm::dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
        glm::vec3 q = a + ab * t;
        float d = glm::length(q - p);
        if (d < best) {
            best = d;
            at = path.at[i - 1] + t * std::sqrt(l2);
            point = q;
        }
    }
    return {at, point};
}
}  // namespace

TrafficSlot TrafficNetwork::nearest_lane(glm::vec3 p, glm::vec3 facing) const {
    TrafficSlot out;
    float best = std::numeric_limits<float>::max();
    glm::vec3 f = flat_dir(facing);
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        auto [at, q] = nearest_on(lanes_[i].path, p);
        glm::vec3 d = lanes_[i].path.direction(at);
        // Lanes more than 60 degrees off the facing are passed over, which rules out the oncoming
        // side. Only the direction at the lane's nearest point is judged; if no lane fits, the
        // slot is returned as it was constructed.
        if (glm::dot(d, f) < 0.5f) continue;
        float dist = glm::length(q - p);
        if (dist < best) {
            best = dist;
            out = {q, heading_deg(d), static_cast<int>(i), at};
        }
    }
    return out;
}

TrafficSlot TrafficNetwork::nearest_walkway(glm::vec3 p) const {
    TrafficSlot out;
    float best = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < walkways_.size(); ++i) {
        auto [at, q] = nearest_on(walkways_[i].path, p);
        float dist = glm::length(q - p);
        if (dist < best) {
            best = dist;
            // With no facing asked for, the heading is that of the path, from the road's `from`
            // end to its `to` end.
            out = {q, heading_deg(walkways_[i].path.direction(at)), static_cast<int>(i), at};
        }
    }
    return out;
}

std::vector<TrafficSlot> TrafficNetwork::car_slots(glm::vec3 player, float min_m, float max_m) const {
    std::vector<TrafficSlot> out;
    constexpr float kStep = 14.0f, kClear = 10.0f;
    // Nothing moves during the search: each car's place is asked once.
    scratch_.clear();
    // The buffer is a member shared with walk_slots and refilled by each search, so two searches
    // must not overlap.
    for (const TrafficCar* c : agents_.cars) scratch_.push_back(c->position());
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        const TrafficPath& p = lanes_[i].path;
        // Keep clear of the junctions and crossings at both ends.
        for (float s = 8.0f; s <= p.length() - 12.0f; s += kStep) {
            glm::vec3 at = p.point(s);
            float d = flat_distance(at, player);
            if (d < min_m || d > max_m || in_block(at)) continue;
            bool taken = false;
            for (glm::vec3 c : scratch_)
                if (glm::length(c - at) < kClear) taken = true;
            if (taken) continue;
            out.push_back({at, heading_deg(p.direction(s)), static_cast<int>(i), s});
        }
    }
    return out;
}

std::vector<TrafficSlot> TrafficNetwork::walk_slots(glm::vec3 player, float min_m, float max_m) const {
    std::vector<TrafficSlot> out;
    constexpr float kStep = 9.0f, kClear = 2.5f;
    scratch_.clear();
    for (const Pedestrian* w : agents_.pedestrians) scratch_.push_back(w->position());
    for (std::size_t i = 0; i < walkways_.size(); ++i) {
        const TrafficPath& p = walkways_[i].path;
        for (float s = 5.0f; s <= p.length() - 5.0f; s += kStep) {
            glm::vec3 at = p.point(s);
            float d = flat_distance(at, player);
            if (d < min_m || d > max_m || in_block(at)) continue;
            bool taken = false;
            for (glm::vec3 w : scratch_)
                if (glm::length(w - at) < kClear) taken = true;
            if (taken) continue;
            // Every other place faces back along the pavement, so walkers go both ways.
            glm::vec3 way = p.direction(s) * ((out.size() % 2 == 0) ? 1.0f : -1.0f);
            // The direction alternates by places accepted so far, not by steps along the path, so
            // skipped places do not upset the balance. Only the heading turns round; the distance
            // is still measured from the path's start.
            out.push_back({at, heading_deg(way), static_cast<int>(i), s});
        }
    }
    return out;
}

// ---- What lies near a path ----

namespace {

// A path's extent on the ground: min x, min z, max x, max z.
glm::vec4 flat_box(const std::vector<glm::vec3>& pts) {
    // The box starts inside out so that the first point sets all four sides.
    glm::vec4 b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (glm::vec3 p : pts) b = {std::min(b.x, p.x), std::min(b.y, p.z), std::max(b.z, p.x), std::max(b.w, p.z)};
    return b;
}
bool boxes_within(glm::vec4 a, glm::vec4 b, float r) {
    // The gap along either axis is never more than the true distance, so this cheap test cannot
    // turn away a pair that is within r.
    return a.x - r <= b.z && b.x - r <= a.z && a.y - r <= b.w && b.y - r <= a.w;
}

struct P2 {
    double x, z;
};
P2 flat2(glm::vec3 p) { return {p.x, p.z}; }
double point_segment(P2 p, P2 a, P2 b) {
    double dx = b.x - a.x, dz = b.z - a.z;
    double l2 = dx * dx + dz * dz;
    double t = l2 > 0.0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / l2, 0.0, 1.0) : 0.0;
    double ex = a.x + dx * t - p.x, ez = a.z + dz * t - p.z;
    return std::sqrt(ex * ex + ez * ez);
}
// The sign tells on which side of the line from o through a the point b lies; zero means it is on
// the line.
double cross2(P2 o, P2 a, P2 b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); }
double segment_segment(P2 a, P2 b, P2 c, P2 d) {
    double d1 = cross2(c, d, a), d2 = cross2(c, d, b), d3 = cross2(a, b, c), d4 = cross2(a, b, d);
    // The segments cross when each has its ends on opposite sides of the other. Touching or
    // overlapping ones give a zero here and fall through to the end-point distances, which also
    // come out as zero.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0.0;
    return std::min({point_segment(a, c, d), point_segment(b, c, d), point_segment(c, a, b), point_segment(d, a, b)});
}
// The least ground distance between two polylines (a single point counts as a line of no length).
double polyline_distance(const std::vector<glm::vec3>& p, const std::vector<glm::vec3>& q) {
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < p.size(); ++i) {
        // For a single point the index clamp makes both ends the same, a segment of no length. The
        // breaks below stop after the last real segment, and an empty polyline leaves the distance
        // at its maximum.
        P2 a = flat2(p[i]), b = flat2(p[std::min(i + 1, p.size() - 1)]);
        for (std::size_t j = 0; j < q.size(); ++j) {
            P2 c = flat2(q[j]), d = flat2(q[std::min(j + 1, q.size() - 1)]);
            best = std::min(best, segment_segment(a, b, c, d));
            if (j + 2 >= q.size()) break;
        }
        if (i + 2 >= p.size()) break;
    }
    return best;
}

}  // namespace

const TrafficPath& TrafficNetwork::path(int id) const {
    if (id < static_cast<int>(lanes_.size())) return lanes_[static_cast<std::size_t>(id)].path;
    int turn = id - static_cast<int>(lanes_.size());
    // The lane whose curves hold this number: the last whose first curve is at or before it.
    auto it = std::upper_bound(turn_base_.begin(), turn_base_.end(), turn);
    // With bases 0, 2, 2, curve number 2 finds the end of the list and so lane 2, curve 0; lane 1,
    // which has no curves, is passed over. The id must be below path_count().
    std::size_t lane = static_cast<std::size_t>(it - turn_base_.begin()) - 1;
    return lanes_[lane].turns[static_cast<std::size_t>(turn - turn_base_[lane])];
}

const std::vector<TrafficNearPath>& TrafficNetwork::paths_near(int id) const {
    // The outer tables are sized once, on the first call, so references handed out earlier stay
    // good while other paths are worked out. Being const does not make this a pure read: first
    // calls fill shared tables and must not run at the same time.
    if (near_known_.empty()) {
        near_known_.assign(static_cast<std::size_t>(path_count()), 0);
        near_paths_.resize(static_cast<std::size_t>(path_count()));
        near_crossings_.resize(static_cast<std::size_t>(path_count()));
        for (int p = 0; p < path_count(); ++p) path_boxes_.push_back(flat_box(path(p).points));
    }
    auto at = static_cast<std::size_t>(id);
    if (near_known_[at]) return near_paths_[at];
    near_known_[at] = 1;
    const TrafficPath& mine = path(id);
    glm::vec4 box = path_boxes_[at];
    // Worked out in double and kept a little wide, so float rounding never leaves a path out.
    constexpr double kSlack = 0.01;
    for (int other = 0; other < path_count(); ++other) {
        const TrafficPath& p = path(other);
        if (p.points.empty() || !boxes_within(box, path_boxes_[static_cast<std::size_t>(other)], kNearPaths + 1.0f)) continue;
        // A path is always listed as its own neighbour at distance zero, so agents sharing it are
        // found through the same list.
        double d = other == id ? 0.0 : polyline_distance(mine.points, p.points);
        // The limit is tested on the full distance, but the stored one is 1 cm shorter and never
        // negative, so it can serve as a lower bound: 5.004 m is kept as 4.994.
        if (d <= kNearPaths) near_paths_[at].push_back({other, static_cast<float>(std::max(0.0, d - kSlack))});
    }
    for (std::size_t c = 0; c < crossings_.size(); ++c) {
        const TrafficCrossing& x = crossings_[c];
        // A crossing is measured as the straight line between its two kerb points.
        double d = polyline_distance(mine.points, {x.kerb[0], x.kerb[1]});
        if (d <= kNearCrossings)
            near_crossings_[at].push_back({static_cast<int>(c), static_cast<float>(std::max(0.0, d - kSlack))});
    }
    return near_paths_[at];
}

const std::vector<TrafficNearCrossing>& TrafficNetwork::crossings_near(int id) const {
    // Called for its side effect: both tables are filled together under one flag, so the crossings
    // are ready once this returns.
    paths_near(id);
    return near_crossings_[static_cast<std::size_t>(id)];
}

}  // namespace tg
