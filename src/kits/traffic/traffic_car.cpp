#include "kits/traffic/traffic_car.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "kits/traffic/pedestrian.h"
#include "platform/engine.h"
#include "platform/physics.h"

namespace tg {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kFar = std::numeric_limits<float>::infinity();
constexpr float kApproach = 40.0f;    // metres before its stop line a car asks for the junction
constexpr float kStopBack = 5.5f;     // the stop line, back from the lane's end, before the zebra
constexpr float kClearAfter = 6.0f;   // metres into the next lane a car still holds the junction

float flat_distance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

bool contains(const TrafficTruckBox& b, glm::vec3 p, float pad) {
    glm::vec3 l = b.inverse * (p - b.center);
    return std::abs(l.x) <= b.half.x + pad && std::abs(l.z) <= b.half.z + pad && std::abs(l.y) <= b.half.y + 2.0f;
}

void gather_truck_boxes(VehicleController& truck, std::vector<TrafficTruckBox>& out) {
    out.clear();
    std::vector<BoxCollider*> cols;
    truck.game_object().get_components_in_children<BoxCollider>(cols);
    for (BoxCollider* c : cols) {
        if (c->is_trigger || !c->is_active_and_enabled()) continue;
        GameObject& o = c->game_object();
        glm::mat4 m = o.world_matrix();
        glm::vec3 scale{glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))};
        glm::quat r = o.world_rotation();
        out.push_back({glm::vec3(m * glm::vec4(c->center, 1.0f)), r, c->size * scale * 0.5f, glm::inverse(r)});
    }
}

// Beyond this from a lane's line the truck is not on that lane.
constexpr float kTruckOnLane = 3.5f;

// The truck as it stands in this physics step (its boxes, its lane), gathered once for all the
// cars of the network.
const TrafficTruckBoxes& truck_view(const Engine& engine, const TrafficNetwork& net, VehicleController& truck) {
    TrafficTruckBoxes& cache = net.agents().truck_boxes;
    const TimeState& t = engine.time();
    if (cache.truck != &truck || cache.frame != t.frame_count || cache.step != t.fixed_accumulator) {
        gather_truck_boxes(truck, cache.boxes);
        cache.truck = &truck;
        cache.frame = t.frame_count;
        cache.step = t.fixed_accumulator;
        const GameObject& o = truck.game_object();
        glm::vec3 f = o.world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        f.y = 0.0f;
        cache.position = o.world_position();
        cache.forward = glm::length(f) > 1e-5f ? glm::normalize(f) : glm::vec3(0.0f, 0.0f, 1.0f);
        cache.speed = truck.speed();
        TrafficSlot on = net.nearest_lane(cache.position, cache.forward);
        bool near = on.lane >= 0 && flat_distance(on.position, cache.position) < kTruckOnLane;
        cache.lane = near ? on.lane : -1;
        cache.along = near ? on.along : 0.0f;
    }
    return cache;
}

}  // namespace

void TrafficCar::awake() {
    if (!colors.empty()) {
        std::uniform_int_distribution<std::size_t> pick(0, colors.size() - 1);
        glm::vec4 c = colors[pick(engine().random())];
        for (auto& part : paintedParts)
            if (part) part->color = c;
    }
    if (indicatorLeft) indicatorLeft->set_active(false);
    if (indicatorRight) indicatorRight->set_active(false);
}

void TrafficCar::on_enable() { net_.join(*this); }

void TrafficCar::on_disable() {
    if (!net_.leave()) return;
    granted_ = false;
    junction_ = -1;
}

void TrafficCar::start() {
    if (placed() || !net_.join(*this)) return;
    TrafficSlot slot = net_->nearest_lane(position(), forward());
    if (slot.lane >= 0) place(slot);
}

glm::vec3 TrafficCar::position() const { return game_object().world_position(); }

glm::vec3 TrafficCar::forward() const {
    glm::vec3 f = game_object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    f.y = 0.0f;
    float l = glm::length(f);
    return l > 1e-5f ? f / l : glm::vec3(0.0f, 0.0f, 1.0f);
}

void TrafficCar::place(const TrafficSlot& slot) {
    if (!net_.join(*this) || slot.lane < 0 || slot.lane >= static_cast<int>(net_->lanes().size())) return;
    const TrafficLane& lane = net_->lanes()[static_cast<std::size_t>(slot.lane)];
    plan_.clear();
    plan_.push_back({&lane.path, slot.lane, -1, slot.lane});
    s_ = std::clamp(slot.along, 0.0f, lane.path.length());
    lane_ = slot.lane;
    in_turn_ = false;
    speed_ = 0.0f;
    junction_ = -1;
    granted_ = false;
    waiting_since_ = -1.0;
    priority_ = lane.priority;
    extend_plan();
    occupy_front();
    apply_pose();
}

// The network lists the car under the path it is on, for the others' looks ahead.
void TrafficCar::occupy_front() {
    net_.occupy(plan_.front().id);
    float& widest = net_->agents().widest_car;
    widest = std::max(widest, width);
}

float TrafficCar::leg_left() const { return plan_.front().path->length() - s_; }

// Keeps the planned way at least a look-ahead long, choosing a turn at each lane's end.
void TrafficCar::extend_plan() {
    float ahead = leg_left();
    for (std::size_t i = 1; i < plan_.size(); ++i) ahead += plan_[i].path->length();
    while (ahead < 90.0f) {
        const Leg& last = plan_.back();
        if (last.turn >= 0) {
            const TrafficLane& from = net_->lanes()[static_cast<std::size_t>(last.lane)];
            int to = from.next[static_cast<std::size_t>(last.turn)];
            const TrafficLane& lane = net_->lanes()[static_cast<std::size_t>(to)];
            plan_.push_back({&lane.path, to, -1, to});
            ahead += lane.path.length();
            continue;
        }
        const TrafficLane& lane = net_->lanes()[static_cast<std::size_t>(last.lane)];
        if (lane.next.empty()) break;
        // Straight on is likelier than a turn; a U-turn is taken only where nothing else goes.
        std::vector<float> weight;
        for (std::size_t k = 0; k < lane.next.size(); ++k) {
            const TrafficLane& nx = net_->lanes()[static_cast<std::size_t>(lane.next[k])];
            bool u_turn = nx.road == lane.road;
            weight.push_back(u_turn ? (lane.next.size() == 1 ? 1.0f : 0.0f) : (lane.turn_sign[k] == 0 ? 2.0f : 1.0f));
        }
        std::discrete_distribution<int> pick(weight.begin(), weight.end());
        int k = pick(engine().random());
        plan_.push_back({&lane.turns[static_cast<std::size_t>(k)], last.lane, k, net_->turn_path(last.lane, k)});
        ahead += lane.turns[static_cast<std::size_t>(k)].length();
    }
}

// Intelligent-driver acceleration towards `desired` speed with a gap (bumper to obstacle) and
// the obstacle's speed along the way.
float TrafficCar::acceleration_for(float gap, float lead_speed, float desired) const {
    float v = speed_;
    float free = desired > 0.1f ? 1.0f - std::pow(v / desired, 4.0f) : -1.0f;
    if (!std::isfinite(gap)) return acceleration * free;
    float dv = v - lead_speed;
    float want = stopGap + std::max(0.0f, v * timeGap + v * dv / (2.0f * std::sqrt(acceleration * braking)));
    float g = std::max(gap, 0.1f);
    return acceleration * (free - (want / g) * (want / g));
}

// The truck on this car's lane behind it (or on the lane before, through a bend), near enough
// to be held up by it.
bool TrafficCar::truck_behind(const TrafficTruckBoxes& truck) const {
    constexpr float kQueue = 150.0f;  // metres of queue the truck may stand at the back of
    if (in_turn_) return false;
    // Just ahead of its cab going its way, wherever the truck stands (leaving a yard, turning).
    glm::vec3 d = position() - truck.position;
    d.y = 0.0f;
    float ahead = glm::dot(d, truck.forward);
    float aside = glm::length(d - truck.forward * ahead);
    if (ahead > 0.0f && ahead < 25.0f && aside < kTruckOnLane && glm::dot(forward(), truck.forward) > 0.5f) return true;
    if (truck.lane < 0) return false;
    if (truck.lane == lane_) return truck.along < s_ && s_ - truck.along < kQueue;
    const TrafficLane& before = net_->lanes()[static_cast<std::size_t>(truck.lane)];
    const TrafficLane& mine = net_->lanes()[static_cast<std::size_t>(lane_)];
    if (before.to != mine.from || net_->junctions()[static_cast<std::size_t>(mine.from)].roads >= 3) return false;
    if (std::find(before.next.begin(), before.next.end(), lane_) == before.next.end()) return false;
    return before.path.length() - truck.along + s_ < kQueue;
}

// The truck in the junction, or driving up to it too near to stop for a car pulling out.
bool TrafficCar::truck_coming_into(int node, const TrafficTruckBoxes& truck) const {
    constexpr float kInside = 5.0f;        // metres past the junction's edge its trailer may still reach
    constexpr float kWarnSeconds = 4.0f;   // how far ahead in time a car looks for it
    constexpr float kWarnMetres = 12.0f;
    const TrafficJunction& j = net_->junctions()[static_cast<std::size_t>(node)];
    if (flat_distance(truck.position, j.center) < j.half + kInside) return true;
    if (truck.lane < 0 || truck.speed < 1.0f) return false;
    const TrafficLane& on = net_->lanes()[static_cast<std::size_t>(truck.lane)];
    if (on.to != node) return false;
    return on.path.length() - truck.along < std::max(kWarnMetres, truck.speed * kWarnSeconds);
}

bool TrafficCar::may_enter(int node) const {
    const TrafficLane& mine = net_->lanes()[static_cast<std::size_t>(lane_)];
    // The truck cannot be asked to yield: cars give way to it, except the one it queues behind.
    if (truck_ && !leads_truck_ && truck_coming_into(node, *truck_)) return false;
    for (const TrafficCar* o : net_->agents().cars) {
        if (o == this || o->junction() != node || o->lane_ < 0) continue;
        const TrafficLane& theirs = net_->lanes()[static_cast<std::size_t>(o->lane_)];
        if (theirs.road == mine.road) continue;  // the same approach: the gap keeps them apart
        // Oncoming cars pass each other unless one of them turns left across the other.
        bool oncoming = glm::dot(o->approach(), approach_) < -0.8f;
        if (oncoming && turn_sign_ != -1 && o->turn_at_junction() != -1) continue;
        if (o->granted()) return false;
        if (!o->first_in_line()) continue;
        // The queue with the truck in it first.
        if (o->leads_truck() != leads_truck_) {
            if (o->leads_truck()) return false;
            continue;
        }
        // Among those waiting: the wider road first, then who came first.
        if (o->priority() > priority_) return false;
        if (o->priority() == priority_) {
            if (o->waiting_since() < waiting_since_) return false;
            if (o->waiting_since() == waiting_since_ && o->instance_id() < instance_id()) return false;
        }
    }
    // Room on the lane it turns into.
    const Leg& into = plan_.size() > 2 ? plan_[2] : plan_.back();
    if (into.turn < 0 && into.lane != lane_) {
        const TrafficLane& exit = net_->lanes()[static_cast<std::size_t>(into.lane)];
        for (const TrafficCar* o : net_->agents().cars) {
            if (o == this) continue;
            if (o->speed() < 1.0f && flat_distance(o->position(), exit.path.points.front()) < length + 3.0f) return false;
        }
    }
    return true;
}

// Until a car is committed (it could no longer stop at its line) it looks again each step, so
// the outcome does not hang on which car happened to look first.
void TrafficCar::update_junction(float to_stop, bool first_in_line) {
    first_in_line_ = false;
    go_ = false;
    leads_truck_ = false;
    truck_ = nullptr;
    if (in_turn_ || junction_ < 0 || granted_) return;
    if (!first_in_line || to_stop > kApproach) return;
    first_in_line_ = true;
    if (auto* truck = player_.get(engine())) {
        truck_ = &truck_view(engine(), *net_, *truck);
        leads_truck_ = truck_behind(*truck_);
    }
    // First come, first served: the order is when each car would reach its line.
    if (waiting_since_ < 0.0) waiting_since_ = engine().time().time + std::max(0.0f, to_stop) / std::max(speed_, 3.0f);
    go_ = may_enter(junction_);
    if (go_ && to_stop < speed_ * speed_ / (2.0f * braking) + 0.5f) granted_ = true;
}

TrafficCar::Look TrafficCar::look_ahead() const {
    Look l;
    l.look = std::max(30.0f, speed_ * speed_ / (2.0f * braking) + speed_ * timeGap + 20.0f);
    l.front = length * 0.5f;
    l.here = position();
    l.reach = l.look + length + 4.0f;
    return l;
}

TrafficCar::JunctionAhead TrafficCar::junction_ahead() {
    const TrafficLane& cur_lane = net_->lanes()[static_cast<std::size_t>(lane_)];
    JunctionAhead j{kFar, 0, false};
    if (in_turn_) return j;
    j.to_lane_end = leg_left();
    if (plan_.size() > 1 && plan_[1].turn >= 0) {
        j.next_turn = cur_lane.turn_sign[static_cast<std::size_t>(plan_[1].turn)];
        int node = cur_lane.to;
        j.controlled = net_->junctions()[static_cast<std::size_t>(node)].roads >= 3;
        if (j.controlled && junction_ != node) {
            junction_ = node;
            granted_ = false;
            waiting_since_ = -1.0;
            turn_sign_ = j.next_turn;
            approach_ = cur_lane.path.direction(cur_lane.path.length());
        }
    }
    return j;
}

// Released once clear of the junction and the zebra after it.
void TrafficCar::release_junction_behind() {
    const TrafficLane& cur_lane = net_->lanes()[static_cast<std::size_t>(lane_)];
    if (junction_ >= 0 && !in_turn_ && cur_lane.from == junction_ && s_ > kClearAfter) {
        junction_ = -1;
        granted_ = false;
        waiting_since_ = -1.0;
    }
}

// How many legs of the plan the samples of `look` metres can reach (a little more, never less).
std::size_t TrafficCar::legs_within(float look) const {
    std::size_t n = 1;
    float left = leg_left();
    while (n < plan_.size() && left < look + 2.0f) left += plan_[n++].path->length();
    return n;
}

// Who could be on the way: the cars on the paths that come near the legs ahead (the lane, the
// curve across the junction, the lanes that meet it there), and the pedestrians walking over the
// crossings near those legs. A car beside the way no nearer than both cars' half widths cannot be
// met, so its path is not asked.
void TrafficCar::gather_nearby(std::size_t legs) {
    near_cars_.clear();
    near_walkers_.clear();
    near_crossings_.clear();
    TrafficAgents& all = net_->agents();
    std::uint64_t ask = ++all.asking;
    // Rounding of places and distances is far below this.
    constexpr float kSlack = 0.05f;
    float aside = (width + all.widest_car) * 0.5f + 0.2f + kSlack;
    if (all.ask_everyone) {
        near_cars_.assign(all.cars.begin(), all.cars.end());
        near_walkers_.assign(all.pedestrians.begin(), all.pedestrians.end());
        return;
    }
    if (aside > TrafficNetwork::kNearPaths) {
        // Wider than the network's lists reach: every car.
        near_cars_.assign(all.cars.begin(), all.cars.end());
    } else {
        for (std::size_t i = 0; i < legs; ++i) {
            for (const TrafficNearPath& np : net_->paths_near(plan_[i].id)) {
                if (np.distance > aside || static_cast<std::size_t>(np.path) >= all.cars_on_path.size()) continue;
                for (TrafficCar* o : all.cars_on_path[static_cast<std::size_t>(np.path)]) {
                    if (o->asked_ == ask || np.distance > (width + o->width) * 0.5f + 0.2f + kSlack) continue;
                    o->asked_ = ask;
                    near_cars_.push_back(o);
                }
            }
        }
    }
    constexpr float kWalkerNear = 8.0f;  // the look for pedestrians, below
    for (std::size_t i = 0; i < legs; ++i) {
        for (const TrafficNearCrossing& nc : net_->crossings_near(plan_[i].id)) {
            if (nc.distance > kWalkerNear + kSlack) continue;
            if (std::find(near_crossings_.begin(), near_crossings_.end(), nc.crossing) != near_crossings_.end()) continue;
            near_crossings_.push_back(nc.crossing);
            if (static_cast<std::size_t>(nc.crossing) >= all.pedestrians_on_crossing.size()) continue;
            for (const Pedestrian* w : all.pedestrians_on_crossing[static_cast<std::size_t>(nc.crossing)])
                near_walkers_.push_back(w);
        }
    }
}

// Samples along the planned way, one a metre: laid out once a step (only when something is near),
// each one's point worked out only when a look needs it.
std::size_t TrafficCar::way(float look) {
    if (sampled_) return samples_.size();
    sampled_ = true;
    samples_.clear();
    float d = 1.0f;
    std::size_t leg = 0;
    float s = s_ + 1.0f;
    while (d <= look && leg < plan_.size()) {
        const TrafficPath& p = *plan_[leg].path;
        if (s > p.length()) {
            s -= p.length();
            ++leg;
            continue;
        }
        samples_.push_back({d, s, leg, false, glm::vec3(0.0f), glm::vec3(0.0f)});
        d += 1.0f;
        s += 1.0f;
    }
    return samples_.size();
}

const TrafficCar::Sample& TrafficCar::sample(std::size_t i) {
    Sample& k = samples_[i];
    if (!k.known) {
        const TrafficPath& p = *plan_[k.leg].path;
        k.p = p.point(k.s);
        k.dir = p.direction(k.s);
        k.known = true;
    }
    return k;
}

namespace {
// Samples are a metre apart along the way, so a thing `dist` metres from one is at least
// `dist - n` from the n-th after it: those that cannot come within `within` are passed over.
// The slack covers rounding over a whole look.
std::size_t samples_out_of_reach(float dist, float within) {
    float spare = std::min(dist - within - 0.1f, 1.0e6f);  // nothing at all (no truck box): past every sample
    return spare >= 1.0f ? static_cast<std::size_t>(spare) : 0;
}
}  // namespace

void TrafficCar::yield_to_cars(const Look& l, Ahead& a) {
    // Metres along the way to a thing first found beside sample `k`.
    auto along_to = [](const Sample& k, glm::vec3 at) { return k.d + glm::dot(at - k.p, k.dir); };
    for (const TrafficCar* o : near_cars_) {
        if (o == this || !o->placed()) continue;
        glm::vec3 op = o->position();
        if (flat_distance(op, l.here) > l.reach) continue;
        float pad = (width + o->width) * 0.5f + 0.2f;
        std::size_t n = way(l.look);
        for (std::size_t i = 0; i < n; ++i) {
            const Sample& k = sample(i);
            float dist = flat_distance(k.p, op);
            if (dist > pad || std::abs(k.p.y - op.y) > 3.0f) {
                i += samples_out_of_reach(dist, pad);
                continue;
            }
            float gap = along_to(k, op) - (length + o->length) * 0.5f;
            float along = std::max(0.0f, glm::dot(o->forward(), forward())) * o->speed();
            a.acc = std::min(a.acc, acceleration_for(gap, along, maxSpeed));
            a.nearest = std::min(a.nearest, gap);
            if (k.d - l.front < a.stop_line) a.car_before_stop = true;
            break;
        }
    }
}

// Pedestrians on the road: stop for one in the way, and for one still walking towards the way.
void TrafficCar::yield_to_pedestrians(const Look& l, Ahead& a) {
    for (const Pedestrian* w : near_walkers_) {
        if (!w->on_road()) continue;
        glm::vec3 wp = w->position();
        if (flat_distance(wp, l.here) > l.reach) continue;
        const Sample* at = nullptr;
        float best = 8.0f;
        std::size_t n = way(l.look);
        for (std::size_t i = 0; i < n; ++i) {
            const Sample& k = sample(i);
            float d = flat_distance(k.p, wp);
            if (d < best) {
                best = d;
                at = &k;
            }
        }
        if (!at) continue;
        glm::vec3 right = glm::cross(kUp, at->dir);
        float side = glm::dot(wp - at->p, right);
        float heading_in = -glm::dot(w->forward(), right) * (side >= 0.0f ? 1.0f : -1.0f);
        bool in_way = std::abs(side) < width * 0.5f + 0.8f;
        bool coming = heading_in > 0.3f;
        if (!in_way && !coming) continue;
        float gap = at->d + glm::dot(wp - at->p, at->dir) - l.front - 0.3f;
        a.acc = std::min(a.acc, acceleration_for(gap, 0.0f, maxSpeed));
        a.nearest = std::min(a.nearest, gap);
    }
}

// The player's truck and its trailer.
void TrafficCar::yield_to_truck(const Look& l, Ahead& a) {
    auto* truck = player_.get(engine());
    if (!truck || !(flat_distance(truck->game_object().world_position(), l.here) < l.reach + 20.0f)) return;
    const auto& boxes = truck_view(engine(), *net_, *truck).boxes;
    float pad = width * 0.5f + 0.3f;
    std::size_t n = way(l.look);
    for (std::size_t i = 0; i < n; ++i) {
        const Sample& k = sample(i);
        // A box holds no point further from its centre than its corner (the pad and the height
        // allowance added): those samples need no turning into the box's frame.
        float clear = kFar;
        bool hit = false;
        for (const TrafficTruckBox& b : boxes) {
            glm::vec3 c{b.half.x + pad, b.half.y + 2.0f, b.half.z + pad};
            float corner = glm::length(c) * 1.01f + 0.05f;
            float dist = flat_distance(k.p, b.center);
            if (dist > corner) {
                clear = std::min(clear, dist - corner);
                continue;
            }
            clear = 0.0f;
            if (contains(b, k.p, pad)) hit = true;
        }
        if (!hit) {
            i += samples_out_of_reach(clear, 0.0f);
            continue;
        }
        // The sample is a pad's width inside the box's outline; its face is further on.
        float gap = k.d + width * 0.5f - l.front;
        a.acc = std::min(a.acc, acceleration_for(gap, 0.0f, maxSpeed));
        a.nearest = std::min(a.nearest, gap);
        break;
    }
}

// Slow for the turn ahead, and through the junction.
void TrafficCar::slow_for_turns(const JunctionAhead& j, const Look& l, Ahead& a) const {
    if (j.next_turn != 0 && std::isfinite(j.to_lane_end)) {
        float v = std::sqrt(turnSpeed * turnSpeed + 2.0f * braking * std::max(0.0f, j.to_lane_end - l.front));
        a.acc = std::min(a.acc, acceleration_for(kFar, 0.0f, std::min(maxSpeed, v)));
    }
    if (in_turn_) a.acc = std::min(a.acc, acceleration_for(kFar, 0.0f, turnSpeed * (turn_sign_ == 0 ? 1.6f : 1.0f)));
}

// Waits at the stop line when it is not this car's turn.
void TrafficCar::hold_at_line(const Look& l, Ahead& a) {
    update_junction(a.stop_line - l.front, !a.car_before_stop);
    if (granted_ || go_) return;
    float gap = a.stop_line - l.front + stopGap;  // stops with its bumper at the line
    a.acc = std::min(a.acc, acceleration_for(gap, 0.0f, maxSpeed));
    a.nearest = std::min(a.nearest, gap - stopGap);
}

float TrafficCar::plan_acceleration(float /*dt*/) {
    const Look l = look_ahead();
    const JunctionAhead j = junction_ahead();
    release_junction_behind();
    Ahead a{acceleration_for(kFar, 0.0f, maxSpeed), kFar, j.controlled ? j.to_lane_end - kStopBack : kFar};
    sampled_ = false;
    gather_nearby(legs_within(l.look));
    yield_to_cars(l, a);
    yield_to_pedestrians(l, a);
    yield_to_truck(l, a);
    slow_for_turns(j, l, a);
    if (j.controlled) hold_at_line(l, a);
    if (a.nearest < 0.2f) return -kFar;  // touching: stand
    return std::max(a.acc, -emergencyBraking);
}

void TrafficCar::advance(float metres) {
    s_ += metres;
    while (plan_.size() > 1 && s_ >= plan_.front().path->length()) {
        s_ -= plan_.front().path->length();
        plan_.pop_front();
        in_turn_ = plan_.front().turn >= 0;
        if (in_turn_ && junction_ >= 0) granted_ = true;
        lane_ = plan_.front().lane;
        if (!in_turn_) priority_ = net_->lanes()[static_cast<std::size_t>(lane_)].priority;
    }
    s_ = std::min(s_, plan_.front().path->length());
    occupy_front();
    extend_plan();
}

void TrafficCar::apply_pose() {
    const TrafficPath& p = *plan_.front().path;
    glm::vec3 at = p.point(s_);
    glm::vec3 ahead = p.point(s_ + 1.0f), behind = p.point(s_ - 1.0f);
    glm::vec3 d = ahead - behind;
    if (glm::length(glm::vec2(d.x, d.z)) < 1e-4f) d = p.direction(s_);
    float yaw = std::atan2(d.x, d.z);
    float pitch = -std::atan2(d.y, glm::length(glm::vec2(d.x, d.z)));
    glm::quat rot = glm::angleAxis(yaw, kUp) * glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f));
    GameObject& o = game_object();
    if (GameObject* parent = o.parent()) {
        o.set_world_position(at);
        o.transform().rotation = glm::inverse(parent->world_rotation()) * rot;
    } else {
        o.transform().position = at;
        o.transform().rotation = rot;
    }
}

void TrafficCar::fixed_update() {
    if (!placed() || !net_) return;
    float dt = 0.02f;
    float acc = plan_acceleration(dt);
    if (!std::isfinite(acc)) {
        speed_ = 0.0f;
    } else {
        speed_ = std::clamp(speed_ + acc * dt, 0.0f, maxSpeed);
    }
    advance(speed_ * dt);
    apply_pose();
}

void TrafficCar::update_signal(float dt) {
    int want = 0;
    if (placed()) {
        // Only turns at a junction are signalled, not the road's own bends.
        const Leg* turn = nullptr;
        if (in_turn_) {
            turn = &plan_.front();
        } else if (plan_.size() > 1 && plan_[1].turn >= 0 && leg_left() < 35.0f) {
            turn = &plan_[1];
        }
        if (turn) {
            const TrafficLane& from = net_->lanes()[static_cast<std::size_t>(turn->lane)];
            if (net_->junctions()[static_cast<std::size_t>(from.to)].roads >= 3)
                want = from.turn_sign[static_cast<std::size_t>(turn->turn)];
        }
    }
    if (want != signal_) blink_ = 0.0f;
    signal_ = want;
    blink_ += dt;
    bool lit = std::fmod(blink_, 0.8f) < 0.4f;
    if (indicatorLeft) indicatorLeft->set_active(signal_ < 0 && lit);
    if (indicatorRight) indicatorRight->set_active(signal_ > 0 && lit);
}

void TrafficCar::update() { update_signal(engine().time().delta); }

}  // namespace tg
