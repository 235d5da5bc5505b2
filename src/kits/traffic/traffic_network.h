#pragma once
// The roads traffic uses: lanes in their driving direction with the lanes they lead to, the
// curves that join them across junctions, which approach of a junction has right of way, the
// zebra crossings with their walk lines, and the pavements pedestrians walk. It is built once
// per scene from the road layout (the scenes layer fills a TrafficLayout from its map) and held
// by a TrafficNetworkHost; the agents and the spawner reach it with TrafficNetwork::of(engine).
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"

namespace tg {

class Engine;
class TrafficCar;
class Pedestrian;

// A place to put an agent: on a lane (`lane` its index, `along` metres from its start) or on a
// walkway (`lane` the walkway's index, `along` metres from its start). `heading` is degrees about
// the vertical, 0 facing +Z, 90 facing +X.
struct TrafficSlot {
    glm::vec3 position{0.0f};
    float heading = 0.0f;
    int lane = -1;
    float along = 0.0f;
};

// A polyline with the distance covered at each point, so an agent can move by metres along it.
struct TrafficPath {
    std::vector<glm::vec3> points;
    std::vector<float> at;  // metres from the first point
    float length() const { return at.empty() ? 0.0f : at.back(); }
    glm::vec3 point(float s) const;
    glm::vec3 direction(float s) const;  // unit, flat (no climb)
    static TrafficPath through(std::vector<glm::vec3> points);
};

// ---- What the scenes layer describes ----

struct LayoutLane {
    int road = -1;
    int from = -1, to = -1;  // junction (node) ids, in driving order
    std::vector<glm::vec3> points;
    std::vector<int> next;   // lanes a car may take at `to`
};

struct LayoutRoad {
    int from = -1, to = -1;
    float width = 7.0f;   // kerb to kerb
    int lanes = 2;        // both directions; the road with more lanes has right of way
    bool crossings = true;
};

struct LayoutNode {
    glm::vec3 position{0.0f};
    float half = 0.0f;  // how far the junction reaches from its centre (where lanes end)
};

// Ground rectangles no agent may stand in (building blocks).
struct LayoutBlock {
    glm::vec2 min{0.0f}, max{0.0f};
};

struct TrafficLayout {
    std::vector<LayoutNode> nodes;
    std::vector<LayoutRoad> roads;
    std::vector<LayoutLane> lanes;
    std::vector<LayoutBlock> blocks;
    float pavement_width = 3.0f;
};

// ---- What the network holds ----

struct TrafficLane {
    int road = -1;
    int from = -1, to = -1;
    TrafficPath path;
    std::vector<int> next;
    std::vector<TrafficPath> turns;  // the curve across the junction to each of `next`, in order
    std::vector<int> turn_sign;      // per next: -1 left, 0 straight, +1 right (U-turns count as left)
    int priority = 0;                // higher goes first at the junction at `to`
    int crossing_at_end = -1;        // the crossing just before `to`, if any
    int crossing_at_start = -1;      // the crossing just after `from`, if any
};

// A zebra crossing: pedestrians walk from `kerb[0]` to `kerb[1]` (or back) across `road`.
struct TrafficCrossing {
    int road = -1;
    int node = -1;  // the junction it is next to
    glm::vec3 kerb[2]{glm::vec3(0.0f), glm::vec3(0.0f)};
    glm::vec3 center{0.0f};
    float half_width = 3.5f;          // half the road's width
    int walkway[2]{-1, -1};           // the pavement at each kerb
    float walkway_along[2]{0.0f, 0.0f};  // where on that pavement the kerb is
};

// One pavement along one side of a road; corners join pavements round a junction.
struct TrafficWalkway {
    int road = -1;
    int side = 1;  // +1 right of the road's from->to direction, -1 left
    TrafficPath path;
    // At each end (0 start, 1 end): the pavement round the corner (-1 at a dead end), and
    // the crossing at that end (-1 when none).
    int corner[2]{-1, -1};
    bool corner_from_start[2]{true, true};  // whether the corner pavement is entered at its start
    // Where the two pavements' lines meet: walkers round the corner through it, off the road.
    glm::vec3 corner_via[2]{glm::vec3(0.0f), glm::vec3(0.0f)};
    int crossing[2]{-1, -1};
};

struct TrafficJunction {
    glm::vec3 center{0.0f};
    float half = 0.0f;
    int roads = 0;  // how many roads meet; cars yield only where 3 or more do
};

// A solid box of the player's truck in world space, as the cars look ahead for it.
struct TrafficTruckBox {
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 half{0.0f};
    glm::quat inverse{1.0f, 0.0f, 0.0f, 0.0f};  // of `rotation`, taken once for all the cars' looks
};

// The truck's boxes as they stand in one physics step: gathered by the first car that needs them
// and read by the rest, since the truck does not move between the cars' steps.
struct TrafficTruckBoxes {
    const void* truck = nullptr;
    std::uint64_t frame = 0;
    double step = -1.0;  // the step's place in its frame (the engine's fixed accumulator)
    std::vector<TrafficTruckBox> boxes;
    // Where the truck drives: its place, flat heading and speed, and the lane it is on (-1 off
    // the lanes, as inside a junction) with its metres along that lane.
    glm::vec3 position{0.0f}, forward{0.0f, 0.0f, 1.0f};
    float speed = 0.0f;
    int lane = -1;
    float along = 0.0f;
};

// The live agents of the scene, so each can see the others without searching the scene, and
// where they are: each car under the path it drives on (a lane or a curve across a junction, by
// the network's path number), each pedestrian walking over a crossing under that crossing. The
// agents keep these up to date as they move (TrafficMembership).
struct TrafficAgents {
    std::vector<TrafficCar*> cars;
    std::vector<Pedestrian*> pedestrians;
    std::vector<std::vector<TrafficCar*>> cars_on_path;
    std::vector<std::vector<Pedestrian*>> pedestrians_on_crossing;
    float widest_car = 0.0f;  // of the cars listed on paths so far
    // Every car looks at every car and pedestrian, without the lists: the plain way, slower, kept
    // to hold the lists' answers against.
    bool ask_everyone = false;
    std::uint64_t asking = 0;  // a number for each look, so a car met twice is taken once
    TrafficTruckBoxes truck_boxes;
};

// A path that comes within some metres of another one, and how near (on the ground).
struct TrafficNearPath {
    int path = -1;
    float distance = 0.0f;
};
struct TrafficNearCrossing {
    int crossing = -1;
    float distance = 0.0f;  // to the line pedestrians walk across it
};

class TrafficNetwork {
public:
    TrafficNetwork() = default;
    explicit TrafficNetwork(const TrafficLayout& layout);

    // The network of the active scene; nullptr when the scene has no roads for traffic.
    static const TrafficNetwork* of(const Engine& engine);
    // The same, shared, for an agent that must not outlive it.
    static std::shared_ptr<TrafficNetwork> shared_of(const Engine& engine);

    // Free places on lanes / pavements whose distance from `player` (on the ground) lies in
    // [min_m, max_m], away from junctions, crossings and the agents already there.
    std::vector<TrafficSlot> car_slots(glm::vec3 player, float min_m, float max_m) const;
    std::vector<TrafficSlot> walk_slots(glm::vec3 player, float min_m, float max_m) const;

    // The lane place nearest `p` among lanes running within 60 degrees of `facing`, and the
    // pavement place nearest `p`; a slot with lane -1 when there is none.
    TrafficSlot nearest_lane(glm::vec3 p, glm::vec3 facing) const;
    TrafficSlot nearest_walkway(glm::vec3 p) const;

    const std::vector<TrafficLane>& lanes() const { return lanes_; }
    const std::vector<TrafficCrossing>& crossings() const { return crossings_; }
    const std::vector<TrafficWalkway>& walkways() const { return walkways_; }
    const std::vector<TrafficJunction>& junctions() const { return junctions_; }

    // Every path a car drives has a number: the lanes first (a lane's number is its index), then
    // the curves across the junctions, lane by lane in the order of its `next`.
    int path_count() const { return static_cast<int>(lanes_.size()) + turn_count_; }
    int turn_path(int lane, int turn) const {
        return static_cast<int>(lanes_.size()) + turn_base_[static_cast<std::size_t>(lane)] + turn;
    }
    const TrafficPath& path(int id) const;
    // The paths that come within kNearPaths metres of path `id` (itself among them, at 0), and the
    // crossings whose walking line comes within kNearCrossings metres of it; worked out on first ask.
    static constexpr float kNearPaths = 6.0f;
    static constexpr float kNearCrossings = 9.0f;
    const std::vector<TrafficNearPath>& paths_near(int id) const;
    const std::vector<TrafficNearCrossing>& crossings_near(int id) const;

    // True when a point stands inside a building block.
    bool in_block(glm::vec3 p) const;

    // The agents register themselves while they are enabled.
    TrafficAgents& agents() const { return agents_; }

private:
    std::vector<TrafficLane> lanes_;
    std::vector<TrafficCrossing> crossings_;
    std::vector<TrafficWalkway> walkways_;
    std::vector<TrafficJunction> junctions_;
    std::vector<LayoutBlock> blocks_;
    std::vector<int> turn_base_;  // per lane: its first curve's place among all the curves
    int turn_count_ = 0;
    mutable std::vector<std::vector<TrafficNearPath>> near_paths_;
    mutable std::vector<std::vector<TrafficNearCrossing>> near_crossings_;
    mutable std::vector<char> near_known_;
    mutable std::vector<glm::vec4> path_boxes_;
    mutable std::vector<glm::vec3> scratch_;  // the agents' places during one search for free places
    mutable TrafficAgents agents_;
};

// Holds the scene's network (the city builder puts one on the city's root). Agents and producers
// ask for it at every spawn; the answer of the scene search is kept until a host comes, goes or is
// switched on or off.
class TrafficNetworkHost : public Component {
    TG_COMPONENT(TrafficNetworkHost)
public:
    std::shared_ptr<TrafficNetwork> network;
    template <class V>
    void describe(V&) {}
    TrafficNetworkHost();
    ~TrafficNetworkHost() override;
    void on_enable() override;
    void on_disable() override;
};

}  // namespace tg
