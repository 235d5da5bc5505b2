#pragma once
// The drive's answers to traffic touching the truck: a car that runs into the truck's hazard
// volume is taken away with an effect and a sound (`CollisionTraffic`), a car's body striking the
// truck sounds a crash at most every 3 s (`TrafficCollision`), and a car that enters a no-traffic
// zone such as a yard disappears (`DisableTraffic`). None of them ever ends the level.
#include <optional>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/audio.h"
#include "platform/component.h"
#include "platform/physics.h"

namespace tg {

inline constexpr const char* kTrafficTag = "IaCar";
inline constexpr const char* kPlayerTag = "Player";

// With the player truck, on the object that holds its hazard trigger volume. Child 1 of that
// object is switched on from the sixth car it removes.
class CollisionTraffic : public Component {
    TG_COMPONENT(CollisionTraffic)
public:
    static inline Handle<CollisionTraffic> instance;

    Handle<AudioSource> sound;
    Handle<GameObject> Particle;
    Handle<GameObject> BusFireParticle;
    float timer = 0.0f;
    bool timerCheck = false;
    bool CanCollid = false;
    int collosioncount = 0;
    Handle<VehicleController> Player;

    void awake() override;
    void on_enable() override;
    void update() override;
    void on_trigger_enter(Collider& other) override;
    // A car left alone while the guard was closed and still in the volume when it opens is taken
    // then: traffic cars cannot be pushed, so one stopped against the truck would block it for good.
    void on_trigger_stay(Collider& other) override;
    std::optional<FieldProblem> check_scene_data() const override;

    Routine PopupOff();

    template <class V>
    void describe(V& v) {
        v.field("sound", sound);
        v.field("Particle", Particle);
        v.field("BusFireParticle", BusFireParticle);
        v.field("timer", timer);
        v.field("timerCheck", timerCheck);
        v.field("CanCollid", CanCollid);
        v.field("collosioncount", collosioncount);
        v.field("Player", Player);
    }

    static constexpr float kGuardSeconds = 2.0f;
    static constexpr float kEffectSeconds = 1.0f;
    static constexpr int kHitsBeforeChild = 5;
};

// Another piece of the truck's hazard volume, on its trailer's trigger box: a car that runs into
// it, or that stands where the trailer appears, is handled by the drive's CollisionTraffic, guard
// and count included. Traffic cars cannot be pushed, so without it one touching the trailer would
// hold the truck for good. Scenes without a hazard (the test track) leave it idle.
class TrafficHazardPart : public Component {
    TG_COMPONENT(TrafficHazardPart)
public:
    void on_trigger_enter(Collider& other) override;
    void on_trigger_stay(Collider& other) override;

    template <class V>
    void describe(V&) {}
};

// On each traffic car template.
class TrafficCollision : public Component {
    TG_COMPONENT(TrafficCollision)
public:
    bool CanCollid = false;  // the crash sound is cooling down

    void on_collision_enter(Collision& collision) override;
    Routine CanCollids();

    template <class V>
    void describe(V& v) {
        v.field("CanCollid", CanCollid);
    }

    static constexpr float kCooldownSeconds = 3.0f;
};

// On a trigger zone where traffic must not be (a yard, a loading bay).
class DisableTraffic : public Component {
    TG_COMPONENT(DisableTraffic)
public:
    void on_trigger_enter(Collider& other) override;

    template <class V>
    void describe(V&) {}
};

}  // namespace tg
