/*
 * Walks a pedestrian over the traffic network's walkways, one fixed step at a time, as a small
 * state machine. It stays idle until start or place sets it on a walkway; walking then advances a
 * distance along that path until a kerb or the path's end. Corners and crossings are straight legs
 * off the path, begun by start_leg, and follow_leg finishes them by entering the walkway stored
 * for afterwards. State changes also tell the network which crossing is being walked over, which
 * is how cars find the pedestrian.
 */
#include "kits/traffic/pedestrian.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "kits/traffic/traffic_car.h"
#include "platform/engine.h"

namespace tg {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
float chance(Engine& e) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(e.random()); }
// A vertical or zero vector has no heading, so +z stands in for it and nothing is divided by zero.
glm::vec3 flat_unit(glm::vec3 d) {
    d.y = 0.0f;
    float l = glm::length(d);
    return l > 1e-5f ? d / l : glm::vec3(0.0f, 0.0f, 1.0f);
}
}  // namespace

void Pedestrian::on_enable() { net_.join(*this); }

void Pedestrian::on_disable() { net_.leave(); }

void Pedestrian::start() {
    // A pedestrian already placed before start runs is no longer idle and keeps its place.
    if (state_ != State::Idle || !net_.join(*this)) return;
    TrafficSlot slot = net_->nearest_walkway(position());
    glm::vec3 f = game_object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    slot.heading = glm::degrees(std::atan2(f.x, f.z));
    if (slot.lane >= 0) place(slot);
}

glm::vec3 Pedestrian::position() const { return game_object().world_position(); }

glm::vec3 Pedestrian::forward() const { return flat_unit(game_object().world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f)); }

void Pedestrian::place(const TrafficSlot& slot) {
    if (!net_.join(*this) || slot.lane < 0 || slot.lane >= static_cast<int>(net_->walkways().size())) return;
    const TrafficPath& p = net_->walkways()[static_cast<std::size_t>(slot.lane)].path;
    glm::vec3 facing{std::sin(glm::radians(slot.heading)), 0.0f, std::cos(glm::radians(slot.heading))};
    decided_ = -1;
    float along = std::clamp(slot.along, 0.0f, p.length());
    // The sign of the dot product picks the walking direction: heading 90 faces +x, so on a path
    // running towards -x it is negative and the pedestrian walks towards the path's start.
    enter_walkway(slot.lane, along, glm::dot(facing, p.direction(along)) >= 0.0f ? 1 : -1);
    set_pose(p.point(along_), p.direction(along_) * static_cast<float>(dir_));
}

void Pedestrian::enter_walkway(int walkway, float along, int dir) {
    walkway_ = walkway;
    along_ = along;
    dir_ = dir;
    crossing_ = -1;
    set_state(State::Walking);
}

void Pedestrian::set_state(State state) {
    state_ = state;
    // Only a crossing being walked over is reported. One waiting at the kerb reports -1, so cars
    // do not stop for it.
    net_.occupy(state_ == State::Crossing ? crossing_ : -1);
}

// The leg starts from the object's present position, so the pose must be up to date before this
// call. It also clears any second leg, so a caller that wants one sets it afterwards.
void Pedestrian::start_leg(State state, glm::vec3 to, int walkway, float along, int dir) {
    set_state(state);
    leg_from_ = position();
    leg_to_ = to;
    leg_s_ = 0.0f;
    leg_then_.reset();
    then_walkway_ = walkway;
    then_along_ = along;
    then_dir_ = dir;
}

void Pedestrian::swing_limbs(float metres) {
    // The search through all descendants runs once, on the first step, and takes the rotations
    // found then as the rest pose. Limbs added later are not swung.
    if (!limbs_found_) {
        limbs_found_ = true;
        std::vector<GameObject*> todo{&game_object()};
        while (!todo.empty()) {
            GameObject* o = todo.back();
            todo.pop_back();
            for (const auto& c : o->children()) todo.push_back(c.get());
            const std::string& n = o->name();
            if (n == "LegL" || n == "ArmR") limbs_.push_back({Handle<GameObject>(o), o->transform().rotation, 1.0f});
            if (n == "LegR" || n == "ArmL") limbs_.push_back({Handle<GameObject>(o), o->transform().rotation, -1.0f});
        }
    }
    // One stride of both legs every 1.3 m; standing still brings the limbs back to rest.
    stride_ = metres > 0.0f ? std::fmod(stride_ + metres / 1.3f, 1.0f) : 0.0f;
    // Up to 0.45 radians either way, applied to the rest pose rather than the last one, so errors
    // do not build up. At 1.4 m/s a step is 0.028 m, about 46 steps to a stride.
    float swing = metres > 0.0f ? 0.45f * std::sin(stride_ * 6.2831853f) : 0.0f;
    for (auto& l : limbs_)
        if (GameObject* o = l.object.get())
            o->transform().rotation = l.rest * glm::angleAxis(swing * l.side, glm::vec3(1.0f, 0.0f, 0.0f));
}

void Pedestrian::fixed_update() {
    if (!net_) return;
    float dt = 0.02f;
    swing_limbs(state_ == State::Waiting || state_ == State::Idle ? 0.0f : walkSpeed * dt);
    switch (state_) {
        case State::Walking: walk(dt); break;
        case State::Waiting:
            if (road_clear()) {
                const TrafficCrossing& x = net_->crossings()[static_cast<std::size_t>(crossing_)];
                int to = 1 - from_kerb_;
                start_leg(State::Crossing, x.kerb[to], x.walkway[to], x.walkway_along[to], chance(engine()) < 0.5f ? 1 : -1);
            }
            break;
        case State::Turning:
        case State::Crossing: follow_leg(dt); break;
        case State::Idle: break;
    }
}

void Pedestrian::walk(float dt) {
    const TrafficWalkway& w = net_->walkways()[static_cast<std::size_t>(walkway_)];
    float len = w.path.length();
    float before = along_;
    along_ += static_cast<float>(dir_) * walkSpeed * dt;
    int end = dir_ > 0 ? 1 : 0;
    // Passing the kerb of a crossing: cross it, or walk on.
    int c = w.crossing[end];
    if (c >= 0 && c != decided_) {
        const TrafficCrossing& x = net_->crossings()[static_cast<std::size_t>(c)];
        int k = x.walkway[0] == walkway_ ? 0 : 1;
        float kerb = x.walkway_along[k];
        // Tests whether this step went over the kerb, since a step seldom lands exactly on it:
        // with the kerb at 10, going from 9.99 to 10.018 counts. Starting exactly on the kerb does
        // not.
        bool passed = dir_ > 0 ? (before < kerb && along_ >= kerb) : (before > kerb && along_ <= kerb);
        if (passed) {
            // Recorded whichever way the choice falls, so the same crossing is not asked about
            // again before the walkway's end.
            decided_ = c;
            if (chance(engine()) < crossChance) {
                along_ = kerb;
                crossing_ = c;
                from_kerb_ = k;
                set_state(State::Waiting);
                set_pose(w.path.point(along_), x.kerb[1 - k] - x.kerb[k]);
                return;
            }
        }
    }
    if (along_ >= len || along_ <= 0.0f) {
        along_ = std::clamp(along_, 0.0f, len);
        // The pose is set before the end is handled because a corner leg starts from the object's
        // position.
        set_pose(w.path.point(along_), w.path.direction(along_) * static_cast<float>(dir_));
        at_walkway_end(end);
        return;
    }
    set_pose(w.path.point(along_), w.path.direction(along_) * static_cast<float>(dir_));
}

void Pedestrian::at_walkway_end(int end) {
    const TrafficWalkway& w = net_->walkways()[static_cast<std::size_t>(walkway_)];
    int next = w.corner[end];
    decided_ = -1;
    if (next < 0) {  // a dead end: back the way it came
        dir_ = -dir_;
        return;
    }
    bool from_start = w.corner_from_start[end];
    const TrafficPath& n = net_->walkways()[static_cast<std::size_t>(next)].path;
    float along = from_start ? 0.0f : n.length();
    start_leg(State::Turning, w.corner_via[end], next, along, from_start ? 1 : -1);
    // Set after start_leg, which clears it. The corner is two legs: to the via point, then to
    // where the next walkway is entered.
    leg_then_ = n.point(along);
}

// Clear when no car is on the crossing or coming at it within `safeSeconds`.
bool Pedestrian::road_clear() const {
    const TrafficCrossing& x = net_->crossings()[static_cast<std::size_t>(crossing_)];
    for (const TrafficCar* car : net_->agents().cars) {
        glm::vec3 rel = x.center - car->position();
        rel.y = 0.0f;
        if (glm::length(rel) > 80.0f) continue;
        glm::vec3 f = car->forward();
        // Positive while the crossing's centre is still in front of the car; `side` is how far
        // that centre lies off the car's line.
        float ahead = glm::dot(rel, f);
        float side = std::abs(f.x * rel.z - f.z * rel.x);
        if (side > x.half_width + 0.5f) continue;
        float front = car->length * 0.5f;
        if (ahead < -front - 1.0f) continue;  // past it
        // A car 4 m long at 10 m/s blocks within 10 * 3 + 2 + 2 = 34 m with the default
        // safeSeconds. One that is nearly standing blocks only within 3 m, so a car waiting
        // further back does not hold the pedestrian at the kerb.
        float reach = car->speed() < 0.5f ? front + 1.0f : car->speed() * safeSeconds + front + 2.0f;
        if (ahead <= reach) return false;
    }
    return true;
}

void Pedestrian::follow_leg(float dt) {
    float len = glm::length(leg_to_ - leg_from_);
    leg_s_ += walkSpeed * dt;
    glm::vec3 dir = leg_to_ - leg_from_;
    // A leg of zero length fails this test, so the division by `len` is never reached with zero.
    if (leg_s_ < len) {
        set_pose(leg_from_ + dir * (leg_s_ / len), dir);
        return;
    }
    if (leg_then_) {
        // The overshoot carries into the second leg, keeping the pace even round the corner. The
        // call with zero time only sets the pose, or finishes if that leg is already used up; it
        // recurses once at most, as the second leg has been cleared.
        leg_s_ -= len;
        leg_from_ = leg_to_;
        leg_to_ = *leg_then_;
        leg_then_.reset();
        follow_leg(0.0f);
        return;
    }
    // Read before enter_walkway, which resets both the state and the crossing.
    int c = state_ == State::Crossing ? crossing_ : -1;
    enter_walkway(then_walkway_, then_along_, then_dir_);
    decided_ = c;  // just crossed here: walk on rather than straight back
    const TrafficPath& p = net_->walkways()[static_cast<std::size_t>(walkway_)].path;
    set_pose(p.point(along_), p.direction(along_) * static_cast<float>(dir_));
}

void Pedestrian::set_pose(glm::vec3 at, glm::vec3 dir) {
    GameObject& o = game_object();
    glm::vec3 f = flat_unit(dir);
    glm::quat rot = glm::angleAxis(std::atan2(f.x, f.z), kUp);
    // The transform is relative to the parent, so under one the parent's rotation is taken out to
    // leave the wanted world heading.
    if (GameObject* parent = o.parent()) {
        o.set_world_position(at);
        o.transform().rotation = glm::inverse(parent->world_rotation()) * rot;
    } else {
        o.transform().position = at;
        o.transform().rotation = rot;
    }
}

}  // namespace tg
