#include "bot/bot_drive.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bot/bot_clock.h"
#include "bot/bot_hands.h"
#include "bot/bot_overlays.h"
#include "bot/bot_route.h"
#include "drive/gameplay_manager.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"

namespace tg {

namespace {

constexpr const char* kStartEngine = "GamePlayManager.StartEngineClick";
constexpr const char* kNext = "GamePlayManager.NextClick";

bool shown(const Handle<GameObject>& o) { return o && o->active_in_hierarchy(); }

float ground(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// The nearest shown object with the tag below `root`: the cargo or the delivery mark a player
// sees at the end of the line.
GameObject* nearest_tagged(GameObject& root, std::string_view tag, glm::vec3 from) {
    GameObject* best = nullptr;
    float best_d = 1e30f;
    std::vector<GameObject*> todo{&root};
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (!o->active_in_hierarchy()) continue;
        if (o->compare_tag(tag) && ground(o->world_position(), from) < best_d) {
            best = o;
            best_d = ground(o->world_position(), from);
        }
        for (const auto& c : o->children()) todo.push_back(c.get());
    }
    return best;
}

glm::vec3 heading(const GameObject& o) {
    glm::vec3 f = o.world_rotation() * glm::vec3(0, 0, 1);
    f.y = 0.0f;
    return glm::length(f) > 1e-4f ? glm::normalize(f) : glm::vec3(0, 0, 1);
}

}  // namespace

float DeliveryDrive::traffic_gap(Engine& engine, const VehicleController& truck) {
    // A glance round every few frames for the traffic cars in sight; looking casts no rays, so the
    // bot never disturbs the physics it drives in (a recorded drive replays the same).
    double now = engine.time().time;
    if (engine.time().frame_count >= next_glance_) {
        next_glance_ = engine.time().frame_count + kGlanceFrames;
        std::vector<SeenCar> seen;
        for (GameObject* o : engine.find_with_tag("IaCar")) {
            auto before = std::find_if(cars_.begin(), cars_.end(), [o](const SeenCar& c) { return c.car.get() == o; });
            seen.push_back(before != cars_.end() ? *before : SeenCar{Handle<GameObject>(o)});
        }
        cars_ = std::move(seen);
    }
    const GameObject& t = truck.game_object();
    glm::vec3 fwd = heading(t), at = t.world_position();
    glm::vec3 right{fwd.z, 0.0f, -fwd.x};
    float front = truck.wheelbase() + 1.5f;  // the cab's front, from the truck's origin
    float v_truck = std::max(0.0f, truck.speed());
    float gap = kLookAhead;
    blocker_along_ = 1.0f;
    for (SeenCar& seen : cars_) {
        const GameObject* car = seen.car.get();
        if (!car || !car->active_in_hierarchy()) continue;
        glm::vec3 p = car->world_position();
        // How it moves, from where it was a moment ago.
        if (seen.at < 0.0) {
            seen.last = p;
            seen.at = now;
        } else if (now - seen.at > 0.09) {
            seen.velocity = (p - seen.last) / static_cast<float>(now - seen.at);
            seen.velocity.y = 0.0f;
            seen.last = p;
            seen.at = now;
        }
        glm::vec3 d = p - at;
        if (std::abs(d.y) > 4.0f) continue;
        // One coming across the road ahead (out of a side road at a junction): in the way when it
        // crosses the lane about when the truck gets there.
        glm::vec3 car_dir = heading(*car);
        if (std::abs(glm::dot(car_dir, fwd)) < 0.7f && glm::length(seen.velocity) > 0.5f) {
            for (float s = 0.5f; s <= kCrossingSeconds; s += 0.5f) {
                float on_way = pilot_->along_route_to(truck, p + seen.velocity * s, kLaneHalf + 1.0f, kLookAhead + front);
                if (on_way < 0.0f) continue;
                float ahead = on_way - front - kCarHalfLength;
                if (ahead < -kCarHalfLength) continue;
                if (ahead - v_truck * s < kCrossingRoom && std::max(0.0f, ahead) < gap) {
                    gap = std::max(0.0f, ahead);
                    blocker_along_ = glm::dot(car_dir, fwd);
                }
                break;
            }
        }
        // In the truck's way: ahead of the cab on the road it is about to drive, within its lane
        // (and a little more), or right in front of the cab whichever way it points, as when
        // turning. A car waiting in the next lane as the truck swings round is not in the way.
        float on_way = pilot_->along_route_to(truck, p, kLaneHalf, kLookAhead + front);
        float ahead = on_way >= 0.0f ? on_way - front - kCarHalfLength : glm::dot(d, fwd) - front - kCarHalfLength;
        bool in_front = std::abs(glm::dot(d, right)) <= kLaneHalf && ahead < kRightInFront;
        if (ahead < -kCarHalfLength || (on_way < 0.0f && !in_front)) continue;
        if (std::max(0.0f, ahead) < gap) {
            gap = std::max(0.0f, ahead);
            blocker_along_ = glm::dot(heading(*car), fwd);
        }
    }
    return gap;
}

DeliveryDrive::DeliveryDrive(Say say, std::uint64_t after_drive) : say_(std::move(say)), after_drive_(after_drive) {}
DeliveryDrive::~DeliveryDrive() = default;

std::string DeliveryDrive::won_line(int coins) const {
    return fmt::format("delivered, {} s left of {} s, coins {}", report_.time_left, report_.countdown, coins);
}

BotProgress DeliveryDrive::stuck(std::string why) {
    stuck_reason_ = std::move(why);
    return BotProgress::Stuck;
}

void DeliveryDrive::start_leg(Engine&, const GameObject& line) {
    pilot_ = std::make_unique<Autopilot>(route_points(line), kYardMetres);
    leg_end_at_ = -1.0;
    extended_ = false;
}

BotProgress DeliveryDrive::drive_leg(Engine& engine, BotHands& hands) {
    GamePlayManager& gm = *manager_;
    VehicleController* truck = gm.truck();
    if (!truck) return stuck("the drive has no truck");
    double now = engine.time().time;
    if (pilot_->retries() > kMostRetries)
        return stuck(fmt::format("stuck: backed up {} times and still no way on, {:.0f} m short of the {}",
                                 pilot_->retries(), pilot_->distance_left(*truck),
                                 phase_ == Phase::Leg1 ? "cargo" : "delivery"));
    if (pilot_->distance_left(*truck) > kArrived) {
        DrivingInput in = pilot_->drive(*truck);
        // A car ahead: slow so as to stop a few metres short of it, and wait while it stands.
        float gap = now < push_on_until_ ? kLookAhead : traffic_gap(engine, *truck) - kCarGap;
        if (gap >= kLookAhead - kCarGap || pilot_->reversing()) car_wait_since_ = -1.0;
        if (gap < kLookAhead - kCarGap && !pilot_->reversing()) {
            // A car that stays (one that waits for the truck itself) is pushed past after a while;
            // the drive takes away a traffic car that hits the truck.
            if (std::abs(truck->speed()) >= 0.5f) car_wait_since_ = -1.0;
            else if (car_wait_since_ < 0.0) car_wait_since_ = now;
            // One facing the truck, or across its way, stands there for the truck itself.
            double patience = blocker_along_ < -0.3f ? kFacingPatience : blocker_along_ < 0.7f ? kCrossingPatience : kCarPatience;
            if (car_wait_since_ >= 0.0 && now - car_wait_since_ > patience) push_on_until_ = now + kPushOnSeconds;
            float v = truck->speed();
            float allowed = std::sqrt(2.0f * Autopilot::kStopDecel * std::max(0.0f, gap));
            if (v > allowed) {
                in.throttle = 0.0f;
                // Never at a standstill: held there the brake backs the truck up.
                in.brake = std::abs(v) > 0.4f ? std::clamp((v - allowed) * 0.8f + 0.3f, 0.0f, 1.0f) : 0.0f;
            }
            if (gap < 1.0f) in.throttle = 0.0f;
            if (std::abs(v) < 0.5f) pilot_->hold_on(now);
        }
        hands.drive(in);
        return BotProgress::Working;
    }
    // At the line's end with nothing happening: on to the cargo or the mark itself, once.
    if (!extended_) {
        extended_ = true;
        GameObject* root = gm.current_level() && gm.current_level()->PlayerStartPoint
                               ? gm.current_level()->PlayerStartPoint->parent()
                               : nullptr;
        glm::vec3 at = truck->game_object().world_position();
        GameObject* goal = root ? nearest_tagged(*root, phase_ == Phase::Leg1 ? "Container" : "Finish", at) : nullptr;
        if (goal && ground(goal->world_position(), at) > kArrived) {
            pilot_ = std::make_unique<Autopilot>(std::vector<glm::vec3>{goal->world_position()}, kYardMetres);
            return BotProgress::Working;
        }
    }
    if (leg_end_at_ < 0.0) leg_end_at_ = now;
    DrivingInput hold;
    if (std::abs(truck->speed()) > 0.4f) hold.brake = 1.0f;
    hands.drive(hold);
    if (now - leg_end_at_ > kPastTheEnd)
        return stuck(fmt::format("stuck: at the end of the route line for {:.0f} s and no {}", kPastTheEnd,
                                 phase_ == Phase::Leg1 ? "coupling" : "delivery"));
    return BotProgress::Working;
}

BotProgress DeliveryDrive::step(Engine& engine, BotHands& hands, bool tap_next) {
    double now = engine.time().time;
    if (phase_ == Phase::Loading) {
        GamePlayManager* gm = GamePlayManager::instance.get();
        if (!gm || gm->instance_id() == after_drive_ || !gm->current_level()) {
            if (waiting_since_ < 0.0) waiting_since_ = now;
            if (now - waiting_since_ > BotMenu::kPatience)
                return stuck(fmt::format("stuck: no level to play on scene \"{}\" for {:.0f} s",
                                         engine.active_scene_name(), BotMenu::kPatience));
            return BotProgress::Working;
        }
        waiting_since_ = -1.0;
        manager_ = gm;
        report_.level = gm->LevelIndex + 1;
        phase_ = Phase::Starting;
    }
    if (!manager_) return stuck("the drive went away in the middle of the level");
    GamePlayManager& gm = *manager_;
    GamePlayManager::Levels* level = gm.current_level();
    // What the screen shows: the countdown, and the controls, which go while the truck is held (the
    // coupling, the delivery) and when the time has run out.
    bool controls = shown(gm.AllControls);
    if (std::optional<int> clock = countdown_on_screen(gm.timeRemaning); clock && phase_ >= Phase::Leg1) {
        report_.time_left = *clock;
        if (!start_said_) {
            start_said_ = true;
            report_.countdown = *clock;
            say_(fmt::format("engine started, {} s on the countdown", report_.countdown));
        }
    }
    bool driving = phase_ == Phase::Leg1 || phase_ == Phase::Leg2;
    bool ran_out = driving && start_said_ && report_.time_left == 0 && !controls;
    if (phase_ != Phase::Complete && phase_ != Phase::Left && (shown(gm.LevelFailPanel) || ran_out)) {
        hands.let_go();
        VehicleController* truck = gm.truck();
        return stuck(fmt::format("failed: the countdown of {} s ran out{}", report_.countdown,
                                 pilot_ && truck ? fmt::format(", {:.0f} m short of the {}", pilot_->distance_left(*truck),
                                                               phase_ == Phase::Leg2 ? "delivery" : "cargo")
                                                 : std::string()));
    }
    // An advert over the drive (after Next) is closed before anything else is tapped.
    if (std::string_view cleared = clear_overlay(engine, hands); !cleared.empty()) {
        say_(std::string(cleared));
        return BotProgress::Working;
    }
    switch (phase_) {
        case Phase::Loading: break;
        case Phase::Starting: {
            if (now < next_look_ || hands.tapping()) break;
            next_look_ = now + BotMenu::kLookEvery;
            if (waiting_since_ < 0.0) waiting_since_ = now;
            Button* start = tappable_bound_to(engine, kStartEngine);
            if (!start || !hands.tap(*start)) {
                if (now - waiting_since_ > BotMenu::kPatience)
                    return stuck(fmt::format("stuck: no engine start to tap for {:.0f} s ({})", BotMenu::kPatience,
                                             why_none_tappable(engine, kStartEngine)));
                break;
            }
            waiting_since_ = -1.0;
            report_.started_at = now;
            if (!level->Way1) return stuck(fmt::format("level {} has no route line to the cargo", report_.level));
            start_leg(engine, *level->Way1);
            phase_ = Phase::Leg1;
            break;
        }
        case Phase::Leg1:
            if (hands.tapping()) break;
            if (!controls || shown(level->Way2)) {
                hands.let_go();
                say_("coupled the cargo");
                phase_ = Phase::Coupling;
                break;
            }
            return drive_leg(engine, hands);
        case Phase::Coupling:
            if (controls && shown(level->Way2)) {
                start_leg(engine, *level->Way2);
                say_(fmt::format("on to the delivery, {} s left", report_.time_left));
                phase_ = Phase::Leg2;
            }
            break;
        case Phase::Leg2:
            if (!controls || shown(gm.LevelCompletePanel)) {
                hands.let_go();
                phase_ = Phase::Delivering;
                break;
            }
            return drive_leg(engine, hands);
        case Phase::Delivering:
            if (shown(gm.LevelCompletePanel)) {
                waiting_since_ = -1.0;
                report_.delivered_at = now;
                phase_ = Phase::Complete;
                if (!tap_next) return BotProgress::Done;
            }
            break;
        case Phase::Complete: {
            if (now < next_look_ || hands.tapping()) break;
            next_look_ = now + BotMenu::kLookEvery;
            if (waiting_since_ < 0.0) waiting_since_ = now;
            if (Button* next = tappable_bound_to(engine, kNext); next && hands.tap(*next)) {
                phase_ = Phase::Left;
                return BotProgress::Done;
            }
            if (now - waiting_since_ > BotMenu::kPatience)
                return stuck(fmt::format("stuck: no Next to tap on the complete panel for {:.0f} s ({})",
                                         BotMenu::kPatience, why_none_tappable(engine, kNext)));
            break;
        }
        case Phase::Left: return BotProgress::Done;
    }
    return BotProgress::Working;
}

}  // namespace tg
