#pragma once
// A pedestrian: walks a pavement, turns corners, and at a zebra crossing may wait at the kerb
// until no car is close, then crosses. Cars see it while it is on the road.
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "kits/traffic/traffic_membership.h"
#include "kits/traffic/traffic_network.h"
#include "platform/component.h"

namespace tg {

class Pedestrian : public Component {
    TG_COMPONENT(Pedestrian)
public:
    float walkSpeed = 1.4f;     // m/s
    float crossChance = 0.6f;   // of crossing where a pavement reaches a crossing
    float safeSeconds = 3.0f;   // a car this many seconds away (or nearer) keeps it at the kerb
    template <class V>
    void describe(V& v) {
        v.field("walkSpeed", walkSpeed);
        v.field("crossChance", crossChance);
        v.field("safeSeconds", safeSeconds);
    }

    // Turning: walking round a corner from one pavement to the next.
    enum class State { Idle, Walking, Turning, Waiting, Crossing };

    // Puts the pedestrian on a pavement place, walking the way `slot.heading` faces along it;
    // it walks on from the next physics step.
    void place(const TrafficSlot& slot);

    State state() const { return state_; }
    bool on_road() const { return state_ == State::Crossing; }
    int crossing() const { return crossing_; }
    glm::vec3 position() const;
    glm::vec3 forward() const;  // flat, the way it faces

    void on_enable() override;
    void on_disable() override;
    // One put into a scene by hand takes the nearest pavement.
    void start() override;
    void fixed_update() override;

private:
    void walk(float dt);
    void follow_leg(float dt);
    bool road_clear() const;
    void at_walkway_end(int end);
    void enter_walkway(int walkway, float along, int dir);
    void start_leg(State state, glm::vec3 to, int walkway, float along, int dir);
    void set_pose(glm::vec3 at, glm::vec3 dir);
    // Every change of state goes through here, so the network knows who walks over which crossing.
    void set_state(State state);
    void swing_limbs(float metres);

    TrafficMembership<Pedestrian, &TrafficAgents::pedestrians, &TrafficAgents::pedestrians_on_crossing> net_;
    State state_ = State::Idle;
    int walkway_ = -1;
    float along_ = 0.0f;
    int dir_ = 1;              // +1 towards the walkway's end, -1 towards its start
    int crossing_ = -1;        // the crossing it waits at or walks across
    int from_kerb_ = 0;
    // A straight leg off the pavements (a corner or a crossing), then the pavement it leads to.
    glm::vec3 leg_from_{0.0f}, leg_to_{0.0f};
    std::optional<glm::vec3> leg_then_;  // a second leg's end (round a corner)
    float leg_s_ = 0.0f;
    int then_walkway_ = -1;
    float then_along_ = 0.0f;
    int then_dir_ = 1;
    int decided_ = -1;         // the crossing it last made up its mind about
    // Arms and legs of every look (children named LegL, LegR, ArmL, ArmR), swung as it walks.
    struct Limb {
        Handle<GameObject> object;
        glm::quat rest{1.0f, 0.0f, 0.0f, 0.0f};
        float side = 1.0f;
    };
    std::vector<Limb> limbs_;
    bool limbs_found_ = false;
    float stride_ = 0.0f;
};

}  // namespace tg
