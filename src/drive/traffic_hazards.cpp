/*
 * Reacts to traffic through trigger and collision callbacks. CollisionTraffic removes a car while
 * its guard is open, closes the guard, and lets update count the time down until it opens again.
 * TrafficHazardPart passes its own contacts to that shared instance, so both volumes use one guard
 * and one count. TrafficCollision has a separate cooldown per car, and DisableTraffic removes cars
 * with no delay.
 */
#include "drive/traffic_hazards.h"

#include "drive/gameplay_manager.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace tg {

// ---- CollisionTraffic ----------------------------------------------------------------------------

void CollisionTraffic::awake() { instance = this; }

// The hazard volume comes on with the truck, and so does its engine.
void CollisionTraffic::on_enable() { Player->StartEngine(); }

// timerCheck true means the guard is open. With the default values the first update opens it;
// after a hit the timer runs from 2 s down to 0 before the next car can be taken.
void CollisionTraffic::update() {
    if (!timerCheck) timer -= engine().time().delta;
    if (timer <= 0.0f) timerCheck = true;
}

void CollisionTraffic::on_trigger_enter(Collider& other) {
    GameObject& car = other.game_object();
    // A car already marked for destruction can still report contacts; skipping it keeps one car
    // from counting twice.
    if (!timerCheck || !car.compare_tag(kTrafficTag) || car.destroy_requested()) return;
    ++collosioncount;
    Particle->set_active(true);
    Particle->set_world_position(car.world_position());
    engine().destroy(car);
    sound->play();
    timerCheck = false;
    timer = kGuardSeconds;
    start_routine("PopupOff", PopupOff());
    // The count was raised above, so the sixth car is the first to pass: 6 > 5.
    if (collosioncount > kHitsBeforeChild)
        if (GameObject* shown = game_object().child(1)) shown->set_active(true);
}

void CollisionTraffic::on_trigger_stay(Collider& other) { on_trigger_enter(other); }

// The effect lasts 1 s, less than the 2 s guard, so it is off again before another car can restart
// it.
Routine CollisionTraffic::PopupOff() {
    co_await wait_seconds(kEffectSeconds);
    Particle->set_active(false);
}

std::optional<FieldProblem> CollisionTraffic::check_scene_data() const {
    bool has_volume = false;
    for (auto& c : game_object().components())
        if (auto* box = dynamic_cast<const BoxCollider*>(c.get())) has_volume = has_volume || box->is_trigger;
    if (!has_volume)
        return FieldProblem{"BoxCollider", "is missing: the hazard volume is a trigger box on the same object"};
    if (!game_object().child(1))
        return FieldProblem{"children", "need a child 1, shown from the sixth car removed"};
    return std::nullopt;
}

// ---- TrafficHazardPart ---------------------------------------------------------------------------

void TrafficHazardPart::on_trigger_enter(Collider& other) {
    // This is a direct call, so whether the hazard is active and enabled has to be tested here.
    if (CollisionTraffic* hazard = CollisionTraffic::instance.get(); hazard && hazard->is_active_and_enabled())
        hazard->on_trigger_enter(other);
}

void TrafficHazardPart::on_trigger_stay(Collider& other) { on_trigger_enter(other); }

// ---- TrafficCollision ----------------------------------------------------------------------------

void TrafficCollision::on_collision_enter(Collision& collision) {
    // The tag is looked up on the object that owns the rigidbody, since the collider struck may
    // sit on an untagged part. Without a body the struck object itself is used.
    GameObject* struck = collision.rigidbody ? &collision.rigidbody->game_object() : collision.game_object;
    // CanCollid works as a block: while it is true, further hits make no sound.
    if (!struck || !struck->compare_tag(kPlayerTag) || CanCollid) return;
    log().info("Traffic hit Player");
    GamePlayManager::instance->TrafficCollisionSound->play();
    CanCollid = true;
    start_routine("CanCollids", CanCollids());
}

Routine TrafficCollision::CanCollids() {
    co_await wait_seconds(kCooldownSeconds);
    CanCollid = false;
}

// ---- DisableTraffic ------------------------------------------------------------------------------

void DisableTraffic::on_trigger_enter(Collider& other) {
    GameObject& car = other.game_object();
    if (!car.compare_tag(kTrafficTag)) return;
    log().info("Traffic Collided");
    engine().destroy(car);
}

}  // namespace tg
