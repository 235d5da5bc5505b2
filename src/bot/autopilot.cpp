#include "bot/autopilot.h"

#include <algorithm>
#include <cmath>

#include "kits/vehicle/road_path.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"

namespace tg {

namespace {
glm::vec2 flat(glm::vec3 v) { return {v.x, v.z}; }
float ground(glm::vec3 a, glm::vec3 b) { return glm::length(flat(a) - flat(b)); }
glm::vec3 heading_of(const VehicleController& t) {
    glm::vec3 f = t.game_object().world_rotation() * glm::vec3(0, 0, 1);
    f.y = 0.0f;
    return glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0, 0, 1);
}
// Beyond this a road point is not the road the truck is on.
constexpr float kOnRoad = 30.0f;
}  // namespace

Autopilot::Autopilot(const Engine& engine, const VehicleController& truck, glm::vec3 target) {
    glm::vec3 pos = truck.game_object().world_position();
    glm::vec3 fwd = heading_of(truck);
    auto start = nearest_road_point(engine, pos);
    auto end = nearest_road_point(engine, target);
    // Along the road when both ends lie on the same one, in its driving order.
    if (start && end && start->path == end->path && ground(start->position, pos) < kOnRoad &&
        ground(end->position, target) < kOnRoad) {
        const RoadPath& path = *start->path;
        std::size_t i = start->index;
        if (glm::dot(flat(path.points[i] - pos), flat(fwd)) < 0.0f) i = path.next(i);
        for (std::size_t n = 0; n <= path.points.size(); ++n) {
            // The last road point before the target is skipped when the target lies short of it.
            if (i == end->index) {
                if (ground(path.points[i], pos) + 1.0f < ground(target, pos) ||
                    glm::dot(flat(target - path.points[i]), flat(path.points[path.next(i)] - path.points[i])) > 0.0f)
                    route_.push_back(path.points[i]);
                break;
            }
            route_.push_back(path.points[i]);
            std::size_t j = path.next(i);
            if (j == i) break;
            i = j;
        }
    }
    route_.push_back(target);
}

Autopilot::Autopilot(std::vector<glm::vec3> points, float slow_metres)
    : route_(std::move(points)), slow_metres_(slow_metres), follow_line_(true) {
    if (route_.empty()) route_.push_back(glm::vec3(0.0f));
}

float Autopilot::distance_left(const VehicleController& truck) const {
    return ground(truck.game_object().world_position(), route_.back());
}

float Autopilot::route_left(glm::vec3 pos) const {
    float d = 0.0f;
    glm::vec3 at = pos;
    for (std::size_t i = next_; i < route_.size(); ++i) {
        d += ground(at, route_[i]);
        at = route_[i];
    }
    return d;
}

float Autopilot::along_route_to(const VehicleController& truck, glm::vec3 p, float half_width, float horizon) const {
    glm::vec2 q = flat(p);
    glm::vec2 at = flat(truck.game_object().world_position());
    float walked = 0.0f;
    for (std::size_t i = next_; i < route_.size() && walked < horizon; ++i) {
        glm::vec2 b = flat(route_[i]);
        glm::vec2 ab = b - at;
        float len = glm::length(ab);
        if (len > 1e-3f) {
            float t = std::clamp(glm::dot(q - at, ab) / (len * len), 0.0f, 1.0f);
            if (glm::length(q - (at + ab * t)) <= half_width && (t > 0.0f || i > next_))
                return walked + t * len <= horizon ? walked + t * len : -1.0f;
        }
        walked += len;
        at = b;
    }
    return -1.0f;
}

glm::vec3 Autopilot::look_ahead_point(glm::vec3 pos, float distance) const {
    glm::vec3 at = pos;
    for (std::size_t i = next_; i < route_.size(); ++i) {
        float seg = ground(at, route_[i]);
        if (seg >= distance) return at + (route_[i] - at) * (distance / seg);
        distance -= seg;
        at = route_[i];
    }
    return route_.back();
}

float Autopilot::bend_speed(glm::vec3 pos, float horizon) const {
    // The sharpest bend within the horizon: its radius from the turn between two segments.
    float best = 1e9f, walked = ground(pos, route_[next_]);
    for (std::size_t i = next_; i + 2 < route_.size() + 1 && i + 1 < route_.size() && walked < horizon; ++i) {
        glm::vec2 a = flat(route_[i]) - (i == next_ ? flat(pos) : flat(route_[i - 1]));
        glm::vec2 b = flat(route_[i + 1]) - flat(route_[i]);
        float la = glm::length(a), lb = glm::length(b);
        walked += lb;
        if (la < 0.5f || lb < 0.5f) continue;
        float turn = std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f));
        if (turn < 0.02f) continue;
        float radius = std::min(la, lb) / (2.0f * std::sin(turn / 2.0f));
        // Braking for it in time: the speed here that slows to the bend's by the time it arrives.
        float v_bend = std::sqrt(kLateralAccel * radius);
        float ahead = std::max(0.0f, walked - lb);
        best = std::min(best, std::sqrt(v_bend * v_bend + 2.0f * kStopDecel * ahead));
    }
    return best;
}

DrivingInput Autopilot::drive(const VehicleController& truck) {
    glm::vec3 pos = truck.game_object().world_position();
    glm::vec3 fwd = heading_of(truck);
    // Route points the truck has reached or passed drop off the front of the route.
    while (next_ + 1 < route_.size()) {
        glm::vec3 p = route_[next_];
        // A line of points is passed along the line (the truck may start facing away from it, as
        // in a yard); a road's points by the truck's heading.
        glm::vec3 along = follow_line_ ? route_[next_ + 1] - p : fwd;
        bool behind = glm::dot(flat(p - pos), flat(along)) < 0.0f && ground(p, pos) < 15.0f;
        if (ground(p, pos) < 6.0f || behind) ++next_;
        else break;
    }
    float v = truck.speed();
    float wheelbase = std::max(2.0f, truck.wheelbase());
    float look = std::clamp(2.5f * wheelbase + 0.6f * std::abs(v), 8.0f, 30.0f);
    glm::vec3 aim = look_ahead_point(pos, look);
    glm::vec2 to = flat(aim - pos);
    float ld = std::max(1.0f, glm::length(to));
    glm::vec2 f2 = flat(fwd), right{f2.y, -f2.x};  // +X is a +Z-facing truck's right
    float alpha = std::atan2(glm::dot(to, right), glm::dot(to, f2));
    float delta = std::atan(2.0f * wheelbase * std::sin(alpha) / ld);
    float limit = glm::radians(std::max(1.0f, truck.steer_limit_degrees()));

    DrivingInput in;
    in.steer = std::clamp(delta / limit, -1.0f, 1.0f);
    // The aim behind the truck (turning round in a yard): full lock towards it.
    if (std::abs(alpha) > 1.5f) in.steer = alpha > 0.0f ? 1.0f : -1.0f;
    float left = route_left(pos);
    float top = truck.effective_top_speed_kmh() / 3.6f * 0.9f;
    float stop = std::sqrt(2.0f * kStopDecel * std::max(0.0f, left - 0.5f));
    float want = std::min({top, bend_speed(pos, 80.0f), stop});
    if (left < slow_metres_) want = std::min(want, kSlowSpeed);
    // Facing away from the aim: crawl round rather than charge.
    if (std::abs(alpha) > 1.2f) want = std::min(want, 3.0f);

    double now = truck.engine().time().time;
    if (reverse_until_ > 0.0) {
        if (now < reverse_until_) return back_up(truck);
        // Backed up: a fresh start for the stuck watch.
        reverse_until_ = 0.0;
        progress_from_ = pos;
        progress_at_ = now;
    }
    // Still rolling back after backing up: the throttle stops it first, which is no sign of
    // being stuck.
    if (want > 1.0f && left > 1.5f && v < -0.3f) {
        progress_from_ = pos;
        progress_at_ = now;
    } else if (want > 1.0f && left > 1.5f) {
        watch_progress(pos, now);
        if (now - progress_at_ > kStuckSeconds) {
            ++retries_;
            // Each retry backs further, for a longer run-up at whatever holds it (a kerb, a step).
            reverse_until_ = now + kReverseSeconds * (1.0 + 0.5 * std::min(retries_ - 1, 4));
            // Backing with the wheels turned away from the aim swings the nose towards it; with
            // the aim straight ahead it backs straight.
            reverse_steer_ = std::abs(alpha) < 0.35f ? 0.0f : alpha > 0.0f ? -kReverseSteer : kReverseSteer;
            return back_up(truck);
        }
    } else {
        progress_from_ = pos;
        progress_at_ = now;
    }
    if (v < want - 0.5f) {
        in.throttle = std::clamp((want - v) * 0.4f, 0.25f, 1.0f);
    } else if (v > want + 0.5f) {
        in.brake = std::clamp((v - want) * 0.6f, 0.15f, 1.0f);
        // Never hold the brake at a standstill: that would back the truck up.
        if (std::abs(v) < 0.4f) in.brake = 0.0f;
    }
    return in;
}

void Autopilot::watch_progress(glm::vec3 pos, double now) {
    // Moving at all counts: turning round in a yard takes the truck away from the goal first.
    if (progress_at_ < 0.0 || ground(pos, progress_from_) > kStuckMetres) {
        progress_from_ = pos;
        progress_at_ = now;
    }
}

DrivingInput Autopilot::back_up(const VehicleController& truck) const {
    DrivingInput in;
    // Held at a standstill the brake puts the gearbox in reverse; rolling forward it stops first.
    in.brake = 1.0f;
    in.steer = truck.speed() < 0.3f ? reverse_steer_ : 0.0f;
    return in;
}

}  // namespace tg
