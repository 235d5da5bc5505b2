#include "kits/traffic/pedestrian.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "kits/traffic/traffic_car.h"
#include "platform/engine.h"

namespace tg {

namespace {
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
float chance(Engine& e) { return std::uniform_real_distribution<float>(0.0f, 1.0f)(e.random()); }
}  // namespace

bool Pedestrian::attach() {
    if (!net_) {
        net_ = TrafficNetwork::shared_of(engine());
        if (net_) net_->agents().pedestrians.push_back(this);
    }
    return net_ != nullptr;
}

void Pedestrian::on_enable() { attach(); }

void Pedestrian::on_disable() {
    if (!net_) return;
    auto& all = net_->agents().pedestrians;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    net_.reset();
}

glm::vec3 Pedestrian::position() const { return game_object().world_position(); }

void Pedestrian::place(const TrafficSlot& slot) {
    if (!attach() || slot.lane < 0 || slot.lane >= static_cast<int>(net_->walkways().size())) return;
    decided_ = -1;
    enter_walkway(slot.lane, slot.along, chance(engine()) < 0.5f ? 1 : -1);
    apply_pose(net_->walkways()[static_cast<std::size_t>(walkway_)].path.direction(along_) * static_cast<float>(dir_));
}

void Pedestrian::enter_walkway(int walkway, float along, int dir) {
    walkway_ = walkway;
    along_ = along;
    dir_ = dir;
    crossing_ = -1;
    state_ = State::Walking;
}

void Pedestrian::fixed_update() {
    if (!net_ || state_ == State::Idle) return;
    float dt = 0.02f;
    switch (state_) {
        case State::Walking: walk(dt); break;
        case State::Waiting:
            if (road_clear()) {
                state_ = State::Crossing;
                cross_s_ = 0.0f;
                cross_at_ = net_->crossings()[static_cast<std::size_t>(crossing_)].kerb[from_kerb_];
            }
            break;
        case State::Crossing: cross(dt); break;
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
        bool passed = dir_ > 0 ? (before < kerb && along_ >= kerb) : (before > kerb && along_ <= kerb);
        if (passed) {
            decided_ = c;
            if (chance(engine()) < crossChance) {
                along_ = kerb;
                crossing_ = c;
                from_kerb_ = k;
                state_ = State::Waiting;
                apply_pose(glm::normalize(x.kerb[1 - k] - x.kerb[k]));
                return;
            }
        }
    }
    if (along_ >= len || along_ <= 0.0f) {
        along_ = std::clamp(along_, 0.0f, len);
        at_walkway_end(end);
    }
    const TrafficWalkway& now = net_->walkways()[static_cast<std::size_t>(walkway_)];
    apply_pose(now.path.direction(along_) * static_cast<float>(dir_));
}

void Pedestrian::at_walkway_end(int end) {
    const TrafficWalkway& w = net_->walkways()[static_cast<std::size_t>(walkway_)];
    int next = w.corner[end];
    if (next < 0) {  // a dead end: back the way it came
        dir_ = -dir_;
        decided_ = -1;
        return;
    }
    bool from_start = w.corner_from_start[end];
    const TrafficWalkway& n = net_->walkways()[static_cast<std::size_t>(next)];
    decided_ = -1;
    enter_walkway(next, from_start ? 0.0f : n.path.length(), from_start ? 1 : -1);
}

// Clear when no car is on the crossing or coming at it within `safeSeconds`.
bool Pedestrian::road_clear() const {
    const TrafficCrossing& x = net_->crossings()[static_cast<std::size_t>(crossing_)];
    for (const TrafficCar* car : net_->agents().cars) {
        glm::vec3 rel = x.center - car->position();
        rel.y = 0.0f;
        if (glm::length(rel) > 60.0f) continue;
        glm::vec3 f = car->forward();
        float ahead = glm::dot(rel, f);
        float side = std::abs(f.x * rel.z - f.z * rel.x);
        if (side > x.half_width + 0.5f) continue;
        float front = car->length * 0.5f;
        if (ahead < -front - 1.0f) continue;  // past it
        float reach = car->speed() < 0.5f ? front + 1.0f : car->speed() * safeSeconds + front + 2.0f;
        if (ahead <= reach) return false;
    }
    return true;
}

void Pedestrian::cross(float dt) {
    const TrafficCrossing& x = net_->crossings()[static_cast<std::size_t>(crossing_)];
    glm::vec3 a = x.kerb[from_kerb_], b = x.kerb[1 - from_kerb_];
    float len = glm::length(b - a);
    cross_s_ += walkSpeed * dt;
    glm::vec3 dir = glm::normalize(b - a);
    if (cross_s_ < len) {
        cross_at_ = a + dir * cross_s_;
        apply_pose(dir);
        return;
    }
    // Over: on along the far pavement, either way.
    int to = 1 - from_kerb_;
    int c = crossing_;
    enter_walkway(x.walkway[to], x.walkway_along[to], chance(engine()) < 0.5f ? 1 : -1);
    decided_ = c;
    walk(0.0f);
}

void Pedestrian::apply_pose(glm::vec3 dir) {
    GameObject& o = game_object();
    glm::vec3 at;
    if (state_ == State::Crossing && crossing_ >= 0) {
        at = cross_at_;
    } else {
        at = net_->walkways()[static_cast<std::size_t>(walkway_)].path.point(along_);
    }
    float yaw = std::atan2(dir.x, dir.z);
    glm::quat rot = glm::angleAxis(yaw, kUp);
    if (GameObject* parent = o.parent()) {
        o.set_world_position(at);
        o.transform().rotation = glm::inverse(parent->world_rotation()) * rot;
    } else {
        o.transform().position = at;
        o.transform().rotation = rot;
    }
}

}  // namespace tg
