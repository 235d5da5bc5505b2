/*
 * Script lines about driving become actions in two stages: the outer lambda of a command checks
 * its arguments while the script is read, and the inner lambda it returns touches the engine only
 * when the script runs. hold and drive-to write the engine's input state and then run frames, so
 * the truck is moved through input. hold uses the driving inputs and drive-to the pad, and both
 * clear what they wrote afterwards, while tilt leaves its reading in place for later commands.
 * Objects are looked up at run time, through helpers that stop the command when nothing suitable
 * is found.
 */
#include "qa/qa_drive_commands.h"

#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include "bot/autopilot.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "qa/qa_errors.h"
#include "session/game_session.h"

namespace tg {

namespace {

// Each input has a bit of its own, so several held together fit in one mask.
enum HeldInput : unsigned { kThrottle = 1, kBrake = 2, kLeft = 4, kRight = 8, kHandbrake = 16 };

// Splits a word at its plus signs and ORs the bits together: left+throttle gives 4 | 1 = 5. Order
// and repeats make no difference.
unsigned read_inputs(const QaArgs& a, std::size_t i) {
    static const std::pair<const char*, unsigned> names[] = {
        {"throttle", kThrottle}, {"brake", kBrake}, {"left", kLeft}, {"right", kRight}, {"handbrake", kHandbrake}};
    unsigned mask = 0;
    std::stringstream all(a.word(i));
    std::string part;
    while (std::getline(all, part, '+')) {
        unsigned bit = 0;
        for (auto& [n, b] : names)
            if (part == n) bit = b;
        // An empty part, as between the signs of throttle++left, matches no name either and is
        // refused here, before anything runs.
        if (!bit) a.fail(fmt::format("\"{}\" is not an input (throttle, brake, left, right, handbrake)", part));
        mask |= bit;
    }
    return mask;
}

// A component stands for the object it sits on. The last call has to leave by an exception, since
// a field gives no object to return.
GameObject& object_of(QaContext& qa, const QaTarget& t) {
    QaReached at = qa.resolve(t);
    if (at.object) return *at.object;
    if (at.component) return at.component->game_object();
    qa.cannot_run(fmt::format("{} is a field, not something in the world", t.text));
}

// Asked for when a command runs, not when it is parsed, because an earlier line may have loaded
// another scene.
VehicleController& player_truck(QaContext& qa) {
    VehicleController* v = VehicleController::player(qa.engine());
    if (!v) qa.cannot_run("no active player vehicle in this scene");
    return *v;
}

}  // namespace

// The actions capture by value: the QaArgs given to the outer lambda is a temporary of the parser
// and is gone when the action runs.
void add_drive_qa_commands(QaCommands& c) {
    c.add("load-scene", {"load-scene NAME", [](const QaArgs& a) -> QaAction {
                             a.expect_count(1);
                             std::string name = a.text(0);
                             return [name](QaContext& qa) {
                                 try {
                                     qa.engine().load_scene(name);
                                 } catch (const std::exception& e) {
                                     // Reports a failed load as a command that cannot run, keeping
                                     // the message of the original exception.
                                     qa.cannot_run(e.what());
                                 }
                             };
                         }});
    c.add("hold", {"hold INPUT[+INPUT...] SECONDS", [](const QaArgs& a) -> QaAction {
                       a.expect_count(2);
                       unsigned mask = read_inputs(a, 0);
                       double s = a.number(1);
                       if (s < 0) a.fail("a hold cannot last less than nothing");
                       return [mask, s](QaContext& qa) {
                           // The keyboard's inputs, as a player holding keys: they steer in every mode.
                           DrivingInput& in = qa.engine().input().driving;
                           in.throttle = mask & kThrottle ? 1.0f : 0.0f;
                           in.brake = mask & kBrake ? 1.0f : 0.0f;
                           // Right is positive: right alone gives 1, left alone -1, and both
                           // together cancel to 0.
                           in.steer = (mask & kRight ? 1.0f : 0.0f) - (mask & kLeft ? 1.0f : 0.0f);
                           in.handbrake = (mask & kHandbrake) != 0;
                           // Rounds to the nearest whole frame: 0.5 s with a dt of 0.02 s is 25
                           // frames.
                           qa.run_frames(std::llround(s / qa.dt()));
                           // Without this the keys would stay held during the commands that
                           // follow. After a quit the engine is not asked for again.
                           if (!qa.has_quit()) qa.engine().input().driving = DrivingInput{};
                       };
                   }});
    c.add("tilt", {"tilt X (-1 to 1)", [](const QaArgs& a) -> QaAction {
                       a.expect_count(1);
                       float x = a.float_number(0);
                       // The range also keeps 1 - x * x from going below zero under the square
                       // root.
                       if (x < -1.0f || x > 1.0f) a.fail("a tilt lies between -1 and 1");
                       return [x](QaContext& qa) {
                           // Gravity across the screen: x is the sine of the tilt, right side down positive.
                           Input& in = qa.engine().input();
                           in.tilt_sensor = true;
                           // The vector has length 1 at every tilt: x = 0.6 gives (0.6, -0.8, 0),
                           // and x = 0 points straight down.
                           in.acceleration = {x, -std::sqrt(1.0f - x * x), 0.0f};
                       };
                   }});
    c.add("drive-to", {"drive-to TARGET [SECONDS]", [](const QaArgs& a) -> QaAction {
                           a.expect_count(1, 2);
                           QaTarget t = a.target(0);
                           double limit = a.size() > 1 ? a.number(1) : 120.0;
                           if (limit <= 0) a.fail("the time limit must be above 0 seconds");
                           return [t, limit](QaContext& qa) {
                               GameObject& goal = object_of(qa, t);
                               // Any frame run below may destroy the goal or the truck. The
                               // handles can be tested for that, while the plain references
                               // cannot.
                               Handle<GameObject> goal_h(goal);
                               VehicleController& truck = player_truck(qa);
                               Handle<VehicleController> truck_h(truck);
                               Autopilot pilot(qa.engine(), truck, goal.world_position());
                               Input& in = qa.engine().input();
                               bool had_pad = in.pad_connected;
                               // The autopilot drives as a pad would: a proportional stick and triggers.
                               in.pad_connected = true;
                               // The limit counts simulated time, not wall-clock time: 120 s with
                               // a dt of 0.02 s is 6000 frames.
                               long long frames = std::llround(limit / qa.dt());
                               bool arrived = false;
                               for (long long i = 0; i < frames && !qa.has_quit(); ++i) {
                                   // Has to come before the distance check, which dereferences the
                                   // truck's handle.
                                   if (!truck_h || !goal_h) break;
                                   // Tested before driving, so a truck that starts within 3 m
                                   // arrives without running a frame.
                                   if (pilot.distance_left(*truck_h) <= 3.0f) {
                                       arrived = true;
                                       break;
                                   }
                                   qa.engine().input().pad = pilot.drive(*truck_h);
                                   // One frame at a time, so the autopilot decides afresh from
                                   // where the truck has got to.
                                   qa.run_frames(1);
                               }
                               // Arrived: brake to a stand, letting go before the brake would back it up.
                               for (int i = 0; arrived && i < std::llround(15.0 / qa.dt()) && !qa.has_quit(); ++i) {
                                   // The absolute value covers rolling backwards too. If the truck
                                   // never gets this slow, the loop gives up after 15 s and the
                                   // arrival still counts.
                                   if (!truck_h || std::abs(truck_h->speed_kmh) < 1.5f) break;
                                   DrivingInput stop;
                                   stop.brake = 1.0f;
                                   qa.engine().input().pad = stop;
                                   qa.run_frames(1);
                               }
                               // The pad is put back before the checks below, because a failing
                               // one ends the command and would leave the brake or throttle held.
                               if (!qa.has_quit()) {
                                   qa.engine().input().pad = DrivingInput{};
                                   qa.engine().input().pad_connected = had_pad;
                               }
                               // Both handles are checked before the distance is measured, since
                               // that needs the two objects alive.
                               if (!goal_h) qa.fail(fmt::format("{} to stay while driving there", t.text), "it was destroyed");
                               if (!truck_h) qa.fail("the truck to stay while driving", "it was destroyed");
                               // Measured after braking, so it can differ from the 3 m that
                               // counted as arrival. It is only reported and does not decide the
                               // result.
                               float left = glm::length(goal_h->world_position() - truck_h->game_object().world_position());
                               if (!arrived)
                                   qa.fail(fmt::format("the truck within 3 m of {} in {} s", t.text, limit),
                                           fmt::format("{:.1f} m away", left));
                               // A passing script stays quiet; the log (shown with --verbose) tells how close.
                               qa.session().log().info(fmt::format("drive-to {}: arrived, {:.1f} m off", t.text, left));
                           };
                       }});
    c.add("expect-near", {"expect-near TARGET TARGET METRES", [](const QaArgs& a) -> QaAction {
                              a.expect_count(3);
                              QaTarget x = a.target(0), y = a.target(1);
                              double metres = a.number(2);
                              if (metres < 0) a.fail("a distance cannot be below 0");
                              return [x, y, metres](QaContext& qa) {
                                  // Both targets are looked up in the same frame. The distance is
                                  // a straight line in three dimensions, height included: offsets
                                  // of 3, 0 and 4 give 5 m, which passes a limit of 5 because only
                                  // a larger distance fails.
                                  glm::vec3 p = object_of(qa, x).world_position(), q = object_of(qa, y).world_position();
                                  float d = glm::length(p - q);
                                  if (d > metres)
                                      qa.fail(fmt::format("{} within {} m of {}", x.text, metres, y.text),
                                              fmt::format("{:.2f} m apart", d));
                              };
                          }});
}

}  // namespace tg
