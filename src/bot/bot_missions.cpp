/*
 * Plays one mission as a chain of phases that `step` moves along. Each call first clears whatever
 * covers the game, then looks for the new drive's script, checks whether the mission has ended,
 * reads the clock and finally acts for the current phase. `script_` empties when the drive goes
 * away, so what the later phases and the caller need is kept in `report_` and `drive_id_`. Loading
 * and the button phases share `waiting_since_` to measure their patience, with -1 meaning that no
 * wait is running.
 */
#include "bot/bot_missions.h"

#include <cmath>

#include <fmt/format.h>

#include "bot/bot_clock.h"
#include "bot/bot_hands.h"
#include "bot/bot_overlays.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/save_store.h"
#include "state/keys.h"

namespace tg {

namespace {
constexpr const char* kStartEngine = "GamePlayScript.StartEngineClick";
constexpr const char* kObjectiveOk = "GamePlayScript.ObjectiveOkClick";
constexpr const char* kNextMission = "GameOverScript.NextMission";

// Distance in the x-z plane, so height is left out: from (0, 0, 0) to (3, 10, 4) it is 5.
float ground(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

MissionDrive::MissionDrive(Say say, std::uint64_t after_drive) : say_(std::move(say)), after_drive_(after_drive) {
    report_.kind = "mission";
}
MissionDrive::~MissionDrive() = default;

std::string MissionDrive::won_line(int) const {
    const LevelReport& r = report_;
    std::string clock = "no countdown";
    if (r.countdown > 0 && r.time_bomb)
        clock = fmt::format("{} s left of the {} s time bomb", r.time_left, r.countdown);
    else if (r.countdown > 0)
        clock = fmt::format("{} s left of {} s", r.time_left, r.countdown);
    return fmt::format("{}, {:.1f} s from the engine start, {}", r.outcome, r.delivered_at - r.started_at, clock);
}

void MissionDrive::read_clock() {
    // The clock on screen: its first reading is the mission's whole time. The objective said
    // whether it is a time bomb.
    std::optional<int> shown = countdown_on_screen(script_->timeRemaning);
    // With no clock on screen the last reading stays, so the report still has its time left after
    // the drive is gone.
    if (!shown) return;
    // Only the first reading sets the whole time: readings of 150, 149 and 148 leave a countdown
    // of 150 and a time left of 148.
    if (report_.countdown <= 0) report_.countdown = *shown;
    report_.time_bomb = report_.time_bomb || script_->isTimeBomb;
    report_.time_left = *shown;
}

BotProgress MissionDrive::stuck(std::string why) {
    stuck_reason_ = std::move(why);
    return BotProgress::Stuck;
}

// Working comes back both while waiting and after a tap, so `tapped` is what tells the caller to
// change phase. A tap the hands refuse counts as waiting.
BotProgress MissionDrive::tap_when_shown(Engine& engine, BotHands& hands, const char* operation, const char* what,
                                         bool& tapped) {
    tapped = false;
    double now = engine.time().time;
    if (now < next_look_ || hands.tapping()) return BotProgress::Working;
    next_look_ = now + BotMenu::kLookEvery;
    if (waiting_since_ < 0.0) waiting_since_ = now;
    if (Button* b = tappable_bound_to(engine, operation); b && hands.tap(*b)) {
        // Ends this wait, so the next button gets its full patience. A wait begun at 10 s gives up
        // at the first look after 50 s.
        waiting_since_ = -1.0;
        tapped = true;
        return BotProgress::Working;
    }
    if (now - waiting_since_ > BotMenu::kPatience)
        return stuck(fmt::format("stuck: no {} to tap for {:.0f} s ({})", what, BotMenu::kPatience,
                                 why_none_tappable(engine, operation)));
    return BotProgress::Working;
}

// Needs a live `script_` and a `pilot_`; `step` calls it only while driving, after it has checked
// the script and once the objective's OK has made the pilot.
BotProgress MissionDrive::drive(BotHands& hands) {
    GamePlayScript& gs = *script_;
    VehicleController* truck = gs.ActiveVehicle ? gs.ActiveVehicle->get_component<VehicleController>() : nullptr;
    if (!truck) return stuck("the mission has no truck");
    // The twelfth retry is still allowed; the thirteenth ends the drive.
    if (pilot_->retries() > kMostRetries)
        return stuck(fmt::format("stuck: backed up {} times, {:.0f} m short of the finish", pilot_->retries(),
                                 ground(truck->game_object().world_position(), goals_.back())));
    // The finish line ends the mission as the truck crosses it; short of it, keep going.
    hands.drive(pilot_->drive(*truck));
    return BotProgress::Working;
}

BotProgress MissionDrive::step(Engine& engine, BotHands& hands, bool tap_next) {
    double now = engine.time().time;
    // A tap on an overlay uses up this call, so no phase acts until a later one.
    if (std::string_view cleared = clear_overlay(engine, hands); !cleared.empty()) {
        say_(std::string(cleared));
        return BotProgress::Working;
    }
    if (phase_ == Phase::Loading) {
        GamePlayScript* gs = GamePlayScript::instance.get();
        // Right after Next mission the previous drive's script can still be the current instance;
        // its id tells it apart, so the old mission isn't taken for the new one.
        if (!gs || gs->instance_id() == after_drive_) {
            if (waiting_since_ < 0.0) waiting_since_ = now;
            if (now - waiting_since_ > BotMenu::kPatience)
                return stuck(fmt::format("stuck: no mission to play on scene \"{}\" for {:.0f} s",
                                         engine.active_scene_name(), BotMenu::kPatience));
            return BotProgress::Working;
        }
        waiting_since_ = -1.0;
        script_ = gs;
        drive_id_ = gs->instance_id();
        // `LevelIndex` counts from 0 and the report from 1: index 0 is mission 1.
        report_.level = gs->LevelIndex + 1;
        GameObject* content = gs->Level.at(static_cast<std::size_t>(gs->LevelIndex)).PlayerStartPoint->parent();
        // The guide points are optional; without a "Route" the finish line is the only goal.
        if (GameObject* route = content->find("Route"))
            for (auto& p : route->children()) goals_.push_back(p->world_position());
        GameObject* finish = gs->Level.at(static_cast<std::size_t>(gs->LevelIndex)).PlayerFinishPoint.get();
        if (!finish) return stuck(fmt::format("mission {} has no finish line", report_.level));
        // The finish goes in last, since the distances elsewhere are measured to `goals_.back()`.
        goals_.push_back(finish->world_position());
        phase_ = Phase::Starting;
    }
    // The mission's end: "GameOver" shows what the drive wrote.
    if (phase_ != Phase::Won && engine.active_scene_name() == "GameOver") {
        // Pedals and steering are released before the outcome is judged, so a failed mission lets
        // go of them too.
        hands.let_go();
        std::string outcome = engine.store().get_string(keys::GameOver);
        if (outcome != "LevelComplete") return stuck(fmt::format("failed: the mission ended with \"{}\"", outcome));
        report_.outcome = outcome;
        // This is the moment "GameOver" is first handled here, so the reported time includes the
        // change of scene after the finish line.
        report_.delivered_at = now;
        phase_ = Phase::Won;
        // When the next mission is wanted, the same call goes on to the Won phase below and may
        // already tap.
        if (!tap_next) return BotProgress::Done;
    }
    // Between the drive and "GameOver" (the finish crossed, the scene changing) the truck is let go.
    if (phase_ == Phase::Driving && !script_) {
        hands.let_go();
        // Moving to Ending keeps the check below from reporting a missing script as stuck; only a
        // script lost before driving began is an error there.
        phase_ = Phase::Ending;
    }
    if (phase_ != Phase::Won && phase_ != Phase::Ending && !script_)
        return stuck("the mission went away before it ended");
    if (script_) read_clock();
    bool tapped = false;
    switch (phase_) {
        case Phase::Loading: break;
        case Phase::Starting: {
            BotProgress p = tap_when_shown(engine, hands, kStartEngine, "engine start", tapped);
            if (p != BotProgress::Working) return p;
            if (tapped) {
                // The reported driving time starts at this tap, not when the scene was loaded.
                report_.started_at = now;
                say_("engine started");
                phase_ = Phase::Objective;
            }
            break;
        }
        case Phase::Objective: {
            BotProgress p = tap_when_shown(engine, hands, kObjectiveOk, "objective OK", tapped);
            if (p != BotProgress::Working) return p;
            if (tapped) {
                say_(fmt::format("objective read, {} m to the finish",
                                 static_cast<int>(ground(script_->ActiveVehicle->world_position(), goals_.back()))));
                // Along the guide points round the turn and on over the finish line.
                pilot_ = std::make_unique<Autopilot>(goals_);
                phase_ = Phase::Driving;
            }
            break;
        }
        case Phase::Driving:
            // The hands are still finishing a tap, so the truck gets no new input in this call.
            if (hands.tapping()) break;
            return drive(hands);
        case Phase::Ending: break;
        case Phase::Won: {
            // Once Next mission is tapped the button isn't looked for again; only the scene is
            // watched.
            if (next_tapped_) {
                // Done once the next mission's drive is up, so the bot never sees a scene between.
                if (engine.active_scene_name() == "GamePlay") return BotProgress::Done;
                break;
            }
            BotProgress p = tap_when_shown(engine, hands, kNextMission, "Next mission", tapped);
            if (p != BotProgress::Working) return p;
            next_tapped_ = tapped;
            break;
        }
    }
    return BotProgress::Working;
}

BotSettings missions_bot_settings(int levels) {
    BotSettings s;
    s.levels = levels;
    s.last_next_to_menu = false;
    s.result_scene = "GameOver";
    s.menu.pick_level = "LevelSelection.LoadLevel(0)";
    s.menu.play_level = "LevelSelection.PlayClick";
    s.menu.drive_scene = "GamePlay";
    // Makes a fresh drive for each mission; `after` is the id of the drive to ignore while the new
    // one loads.
    s.make_drive = [](BotLevelDrive::Say say, std::uint64_t after) -> std::unique_ptr<BotLevelDrive> {
        return std::make_unique<MissionDrive>(std::move(say), after);
    };
    return s;
}

}  // namespace tg
