#pragma once
// A traffic car: it drives the lane network on a kinematic body (moved along its lane each
// physics step, so the truck and other bodies get real contacts from it), keeps a time gap to
// whatever is ahead on its way (another car, a pedestrian on a crossing, the player's truck),
// waits its turn at junctions, and blinks its indicators before it turns.
#include <cstdint>
#include <deque>
#include <vector>

#include <glm/glm.hpp>

#include "kits/traffic/traffic_membership.h"
#include "kits/traffic/traffic_network.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/component.h"
#include "platform/render.h"

namespace tg {

class Pedestrian;

class TrafficCar : public Component {
    TG_COMPONENT(TrafficCar)
public:
    float maxSpeed = 11.0f;     // m/s on a free road
    float acceleration = 2.5f;  // m/s²
    float braking = 4.5f;       // comfortable deceleration, m/s²
    float emergencyBraking = 9.0f;
    float timeGap = 1.4f;       // seconds kept to what is ahead
    float stopGap = 2.5f;       // metres left when stopped behind something
    float length = 4.4f;        // bumper to bumper
    float width = 1.9f;
    float turnSpeed = 5.5f;     // m/s through a junction
    // Paint: one of `colors` goes onto every renderer of `paintedParts` when the car is made.
    std::vector<glm::vec4> colors;
    std::vector<Handle<MeshRenderer>> paintedParts;
    // Objects shown blinking while the car signals a turn to that side.
    Handle<GameObject> indicatorLeft, indicatorRight;

    template <class V>
    void describe(V& v) {
        v.field("maxSpeed", maxSpeed);
        v.field("acceleration", acceleration);
        v.field("braking", braking);
        v.field("emergencyBraking", emergencyBraking);
        v.field("timeGap", timeGap);
        v.field("stopGap", stopGap);
        v.field("length", length);
        v.field("width", width);
        v.field("turnSpeed", turnSpeed);
        v.field("colors", colors);
        v.field("paintedParts", paintedParts);
        v.field("indicatorLeft", indicatorLeft);
        v.field("indicatorRight", indicatorRight);
    }

    // Puts the car on a lane place, standing still; it drives from the next physics step.
    void place(const TrafficSlot& slot);

    // What others read.
    float speed() const { return speed_; }
    int lane() const { return lane_; }  // the lane it is on or, inside a junction, came from
    bool in_junction() const { return in_turn_; }
    int signal() const { return signal_; }  // -1 left, 0 none, +1 right, while blinking
    bool placed() const { return !plan_.empty(); }
    glm::vec3 position() const;
    glm::vec3 forward() const;
    // The junction it is waiting at or crossing: its node, and whether it is committed to it
    // (too near to stop, or inside).
    int junction() const { return junction_; }
    bool granted() const { return granted_; }
    // When it reaches (or reached) its stop line: the order of first come, first served.
    double waiting_since() const { return waiting_since_; }
    int turn_at_junction() const { return turn_sign_; }
    int priority() const { return priority_; }
    glm::vec3 approach() const { return approach_; }
    // Waiting at (or coming up to) its stop line with nothing between, not yet committed.
    bool first_in_line() const { return first_in_line_ && !granted_; }
    // First in line with the player's truck queued behind it: it goes before the other roads,
    // so a queue in front of the truck clears.
    bool leads_truck() const { return first_in_line() && leads_truck_; }

    void awake() override;
    void on_enable() override;
    void on_disable() override;
    // A car put into a scene by hand (not placed by code) takes the nearest lane it faces along.
    void start() override;
    void fixed_update() override;
    void update() override;

private:
    struct Leg {
        const TrafficPath* path = nullptr;
        int lane = -1;      // a lane leg: its index; a turn leg: the lane it leaves
        int turn = -1;      // a turn leg: which of the lane's `next`
        int id = -1;        // the network's number of `path`
    };
    // A point of the way ahead, `d` metres on (`s` metres along leg `leg`), and the way's
    // direction there; the point and direction are worked out when first asked for.
    struct Sample {
        float d;
        float s;
        std::size_t leg;
        bool known;
        glm::vec3 p, dir;
    };
    // How far this step looks, from where.
    struct Look {
        float look;     // metres of way sampled
        float reach;    // how far (in a straight line) a thing can be and still be on that way
        float front;    // half the car's length
        glm::vec3 here;
    };
    // What the junction at the end of the lane asks of this car.
    struct JunctionAhead {
        float to_lane_end;
        int next_turn;
        bool controlled;  // three or more roads meet: cars take turns
    };
    // The slowest acceleration the things ahead allow, and the bumper gap to the nearest.
    struct Ahead {
        float acc;
        float nearest;
        float stop_line;
        bool car_before_stop = false;
    };
    void extend_plan();
    float acceleration_for(float gap, float lead_speed, float desired) const;
    float plan_acceleration(float dt);
    Look look_ahead() const;
    JunctionAhead junction_ahead();
    void release_junction_behind();
    std::size_t legs_within(float look) const;
    void gather_nearby(std::size_t legs);
    std::size_t way(float look);
    const Sample& sample(std::size_t i);
    void yield_to_cars(const Look& l, Ahead& a);
    void yield_to_pedestrians(const Look& l, Ahead& a);
    void yield_to_truck(const Look& l, Ahead& a);
    void slow_for_turns(const JunctionAhead& j, const Look& l, Ahead& a) const;
    void hold_at_line(const Look& l, Ahead& a);
    void occupy_front();
    void update_junction(float to_stop, bool first_in_line);
    bool may_enter(int node) const;
    bool truck_behind(const TrafficTruckBoxes& truck) const;
    bool truck_coming_into(int node, const TrafficTruckBoxes& truck) const;
    void advance(float metres);
    void apply_pose();
    void update_signal(float dt);
    float leg_left() const;

    TrafficMembership<TrafficCar, &TrafficAgents::cars, &TrafficAgents::cars_on_path> net_;
    std::deque<Leg> plan_;  // current leg first
    float s_ = 0.0f;        // metres along the current leg
    float speed_ = 0.0f;
    int lane_ = -1;
    bool in_turn_ = false;
    int signal_ = 0;
    int junction_ = -1;
    bool granted_ = false;
    double waiting_since_ = -1.0;
    int turn_sign_ = 0;
    int priority_ = 0;
    glm::vec3 approach_{0.0f};  // flat direction it enters the junction in
    bool first_in_line_ = false;
    bool go_ = false;           // its turn at the junction, not yet committed
    bool leads_truck_ = false;
    const TrafficTruckBoxes* truck_ = nullptr;  // this step's view of the player's truck, if any
    float blink_ = 0.0f;
    PlayerVehicleCache player_;
    // This step's look ahead, kept between steps so a step allocates nothing.
    std::vector<Sample> samples_;
    bool sampled_ = false;
    std::vector<TrafficCar*> near_cars_;
    std::vector<const Pedestrian*> near_walkers_;
    std::vector<int> near_crossings_;
    std::uint64_t asked_ = 0;  // the last look (the network's count) that took this car in
};

}  // namespace tg
