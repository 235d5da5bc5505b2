#pragma once
// A pedestrian: walks a pavement, turns corners, and at a zebra crossing may wait at the kerb
// until no car is close, then crosses. Cars see it while it is on the road.
#include <memory>

#include <glm/glm.hpp>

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

    enum class State { Idle, Walking, Waiting, Crossing };

    // Puts the pedestrian on a pavement place; it walks on from the next physics step.
    void place(const TrafficSlot& slot);

    State state() const { return state_; }
    bool on_road() const { return state_ == State::Crossing; }
    int crossing() const { return crossing_; }
    glm::vec3 position() const;

    void on_enable() override;
    void on_disable() override;
    void fixed_update() override;

private:
    void walk(float dt);
    void cross(float dt);
    bool road_clear() const;
    void at_walkway_end(int end);
    void enter_walkway(int walkway, float along, int dir);
    void apply_pose(glm::vec3 dir);

    bool attach();
    std::shared_ptr<TrafficNetwork> net_;
    State state_ = State::Idle;
    int walkway_ = -1;
    float along_ = 0.0f;
    int dir_ = 1;              // +1 towards the walkway's end, -1 towards its start
    int crossing_ = -1;        // the crossing it waits at or walks across
    int from_kerb_ = 0;
    float cross_s_ = 0.0f;
    glm::vec3 cross_at_{0.0f};
    int decided_ = -1;         // the crossing it last made up its mind about
};

}  // namespace tg
