#pragma once
// The bot's drive of one delivery level, as a player drives it: start the engine, follow the
// route line to the cargo and into it, sit out the coupling, follow the second line to the
// delivery, wait for the complete panel and tap Next. It sees the route points, its truck's
// place and speed and the HUD; it moves the truck only with the pedals and the steering.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/autopilot.h"
#include "bot/bot_level_drive.h"
#include "bot/bot_menu.h"
#include "drive/gameplay_manager.h"
#include "platform/object.h"

namespace tg {

class BotHands;
class Engine;
class GameObject;

class DeliveryDrive : public BotLevelDrive {
public:
    // Plays the level of the next drive to come up after the one whose instance id is given (0: any).
    explicit DeliveryDrive(Say say, std::uint64_t after_drive = 0);
    ~DeliveryDrive() override;

    // Done once the level was delivered and Next tapped (or, with `tap_next` false, once the
    // complete panel shows); Stuck when the level failed or the truck cannot get on.
    BotProgress step(Engine& engine, BotHands& hands, bool tap_next = true) override;
    const std::string& stuck_reason() const override { return stuck_reason_; }
    const LevelReport& report() const override { return report_; }
    std::string won_line(int coins) const override;
    std::uint64_t drive_id() const override { return manager_ ? manager_->instance_id() : 0; }

    // Backing up more often than this on one leg: stuck for good.
    static constexpr int kMostRetries = 12;
    // Past the route's last point with no coupling or delivery: the trigger is not where the line ends.
    static constexpr double kPastTheEnd = 20.0;
    static constexpr float kYardMetres = 30.0f;  // the last stretch of a leg, driven slowly
    static constexpr float kArrived = 2.5f;      // metres from a leg's last point
    static constexpr float kLookAhead = 45.0f;   // metres it watches for a traffic car ahead
    static constexpr float kCarGap = 5.0f;       // metres it stops short of one
    static constexpr double kCarPatience = 10.0;  // seconds behind a car before driving on regardless
    static constexpr double kCrossingPatience = 5.0;  // ... behind one standing across the way
    static constexpr double kFacingPatience = 2.5;    // ... in front of one facing the truck
    static constexpr double kPushOnSeconds = 6.0;
    static constexpr float kCarHalfLength = 2.3f;
    static constexpr float kLaneHalf = 1.6f;      // metres either side of the route line: its lane
    static constexpr float kRightInFront = 3.0f;  // metres before the cab a car is in the way, route or not
    static constexpr std::uint64_t kGlanceFrames = 6;
    // A car crossing the road ahead is watched this far ahead in time; it is in the way when the
    // truck would come within kCrossingRoom of where it crosses.
    static constexpr float kCrossingSeconds = 3.0f;
    static constexpr float kCrossingRoom = 8.0f;

private:
    enum class Phase { Loading, Starting, Leg1, Coupling, Leg2, Delivering, Complete, Left };
    BotProgress stuck(std::string why);
    void start_leg(Engine& engine, const GameObject& line);
    BotProgress drive_leg(Engine& engine, BotHands& hands);
    // Metres from the cab's front to the traffic car ahead in its lane, or kLookAhead when none.
    float traffic_gap(Engine& engine, const VehicleController& truck);

    Say say_;
    std::uint64_t after_drive_ = 0;
    Phase phase_ = Phase::Loading;
    Handle<GamePlayManager> manager_;
    std::unique_ptr<Autopilot> pilot_;
    double leg_end_at_ = -1.0;
    bool extended_ = false;
    double waiting_since_ = -1.0;  // for a button to tap
    bool start_said_ = false;      // the countdown was first seen running
    double car_wait_since_ = -1.0;  // behind a traffic car
    float blocker_along_ = 1.0f;    // how the nearest car in the way faces: 1 the truck's way, -1 at it
    // The traffic cars of the last glance, with how each was seen moving.
    struct SeenCar {
        Handle<GameObject> car;
        glm::vec3 last{0.0f};
        double at = -1.0;
        glm::vec3 velocity{0.0f};
    };
    std::vector<SeenCar> cars_;
    std::uint64_t next_glance_ = 0;
    double push_on_until_ = 0.0;    // not slowing for cars until then  // drove on from the line's end to the cargo or mark itself
    double next_look_ = 0.0;
    LevelReport report_;
    std::string stuck_reason_;
};

}  // namespace tg
