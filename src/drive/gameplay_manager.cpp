/*
 * Runs one delivery drive, from the saved level and truck to the scene that follows it. awake
 * reads the saved indices, on_enable switches the chosen truck on and puts it at the level's start
 * point, and start sets the time limit and steering. StartEngineClick then sets isStart, which
 * lets update count TotalTime down. A pause, a failure or the cutscene stops parts of the drive
 * through hold_drive, and release_drive gives back the share it is handed. outcome_ records how
 * far the level has come to its end, and the loading routines lead to the menu or into the
 * GamePlay scene again.
 */
#include "drive/gameplay_manager.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "drive/player_script.h"
#include "kits/vehicle/follow_camera.h"
#include "kits/vehicle/steering_input.h"
#include "platform/physics.h"
#include "platform/save_store.h"
#include "services/ads_manager.h"
#include "services/analytics_reporter.h"
#include "services/loading_sequences.h"
#include "services/sound_manager.h"
#include "services/transitions.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

namespace {
// An index the scene's arrays cannot hold is brought inside them, once, with a line saying so.
int clamp_to(int value, std::size_t size, const char* what, Log& log) {
    // With an empty array there is no valid index, so the value comes back unchanged. Otherwise,
    // with 6 entries, a saved 9 becomes 5 and a saved -2 becomes 0.
    if (size == 0 || (value >= 0 && static_cast<std::size_t>(value) < size)) return value;
    int clamped = std::clamp(value, 0, static_cast<int>(size) - 1);
    log.info(std::string("Saved ") + what + " " + std::to_string(value) + " is outside the drive's " +
             std::to_string(size) + ", using " + std::to_string(clamped));
    return clamped;
}
}  // namespace

// ---- Set-up --------------------------------------------------------------------------------------

void GamePlayManager::awake() {
    instance = this;
    engine().device().sleep_timeout = kSleepNever;
    if (Environment) Environment->set_active(true);
    LevelIndex = clamp_to(store().get_int(keys::LevelIndex), Level.size(), "level", log());
    UnlockIndex = Progress(store()).highest_unlocked();
    if (store().get_int(keys::TrafficIntensity) == 0 && TraficSystem) TraficSystem->set_active(false);
}

void GamePlayManager::on_enable() {
    int truck_index = clamp_to(store().get_int(keys::Vehicle), Vehicles.size(), "truck", log());
    // at() throws when Vehicles is empty, as clamp_to cannot mend an index for an empty list.
    ActiveVehicle = Vehicles.at(static_cast<std::size_t>(truck_index));
    ActiveVehicle->set_active(true);
    // The engine runs from the truck's activation, but the drive begins with START ENGINE.
    if (VehicleController* v = truck()) v->held = !engine_started_;
    if (Levels* level = current_level(); level && level->PlayerStartPoint) {
        glm::vec3 pos = level->PlayerStartPoint->world_position();
        glm::quat rot = level->PlayerStartPoint->world_rotation();
        if (Rigidbody* body = truck_body()) {
            body->teleport(pos, rot);
        } else {
            ActiveVehicle->transform().rotation = rot;
            ActiveVehicle->set_world_position(pos);
        }
    }
    if (VehicleController* v = truck(); v && Speedbar) Speedbar->max_value = v->top_speed_kmh;
    CamPositionAccordingVehicle();
    SwitchControlls();
    LevelnoTxt->text = std::to_string(LevelIndex + 1);
}

void GamePlayManager::start() {
    Levels& level = Level.at(static_cast<std::size_t>(LevelIndex));
    // The start point's parent is the level's root, which check_scene_data demands, so this
    // switches on the played level together with the cargo below that root.
    level.PlayerStartPoint->parent()->set_active(true);
    TotalTime = level.Time;
    CIndex = store().get_int(keys::ControlIndex);
    // ControlIndex gets the value SwitchControlls leaves behind after choosing the same mode, so
    // the next switch moves on from the saved one: a saved 1 gives Buttons, and the next call
    // gives Tilt. This overrides the step on_enable took.
    if (CIndex == 0) {
        engine().steering().mode = SteeringMode::Wheel;
        ControlIndex = 0;
    } else if (CIndex == 1) {
        engine().steering().mode = SteeringMode::Buttons;
        ControlIndex = 1;
    } else if (CIndex == 2) {
        engine().steering().mode = SteeringMode::Tilt;
        ControlIndex = -1;
    }
    AdsManager::instance->hideAllBanners();
    AdsManager::instance->showBannerTopLeft();
}

void GamePlayManager::update() {
    if (isStart) TimeCalcultion();
    if (VehicleController* v = truck(); v && GearTxt)
        GearTxt->text = v->current_gear == -1 ? "R" : std::to_string(v->current_gear);
}

namespace {
// `root` or the first object below it with this tag.
const GameObject* tagged_within(const GameObject& root, std::string_view tag) {
    if (root.compare_tag(tag)) return &root;
    for (auto& ch : root.children())
        if (const GameObject* found = tagged_within(*ch, tag)) return found;
    return nullptr;
}
}  // namespace

// Reports the first problem found and stops. Within a level the start point and its parent come
// first, because the search for the cargo begins at that parent.
std::optional<FieldProblem> GamePlayManager::check_scene_data() const {
    if (Level.empty()) return FieldProblem{"Level", "needs at least one level"};
    for (auto [field, pay] : {std::pair{"LevelPay", LevelPay}, {"BonusPay", BonusPay}})
        if (pay < 0) return FieldProblem{field, fmt::format("must be 0 or more coins, got {}: a delivery would take coins", pay)};
    for (std::size_t i = 0; i < Level.size(); ++i) {
        const Levels& level = Level[i];
        std::string at = "Level[" + std::to_string(i) + "]";
        // The negated comparison refuses a NaN time as well; a test for Time <= 0 would be false
        // for NaN and let it through.
        if (!(level.Time > 0.0f))
            return FieldProblem{at + ".Time", fmt::format("must be above 0 seconds, got {}: the countdown would "
                                                          "fail the level at once", level.Time)};
        const GameObject* start = level.PlayerStartPoint.get();
        if (!start) return FieldProblem{at + ".PlayerStartPoint", "is not set: the truck has nowhere to start"};
        const GameObject* root = start->parent();
        if (!root)
            return FieldProblem{at + ".PlayerStartPoint", "\"" + start->path() + "\" needs a parent: the level's root"};
        const GameObject* cargo = tagged_within(*root, "Container");
        if (!cargo)
            return FieldProblem{at, "the level \"" + root->path() + "\" has no cargo (an object tagged \"Container\")"};
        if (!cargo->get_component<Collider>())
            return FieldProblem{at, "the cargo \"" + cargo->path() + "\" has no collider, so it can never be coupled"};
        const GameObject* finish = level.FinishPoint.get();
        if (!finish) return FieldProblem{at + ".FinishPoint", "is not set: the level has no delivery point"};
        if (!finish->compare_tag("Finish"))
            return FieldProblem{at + ".FinishPoint", "\"" + finish->path() + "\" is tagged \"" + finish->tag() +
                                                         "\", not \"Finish\": the cargo could never be delivered there"};
        if (!finish->get_component<Collider>())
            return FieldProblem{at + ".FinishPoint",
                                "\"" + finish->path() + "\" has no collider, so the truck can never arrive there"};
    }
    return std::nullopt;
}

GamePlayManager::Levels* GamePlayManager::current_level() {
    if (LevelIndex < 0 || static_cast<std::size_t>(LevelIndex) >= Level.size()) return nullptr;
    return &Level[static_cast<std::size_t>(LevelIndex)];
}

VehicleController* GamePlayManager::truck() const {
    return ActiveVehicle ? ActiveVehicle->get_component<VehicleController>() : nullptr;
}

Rigidbody* GamePlayManager::truck_body() const {
    return ActiveVehicle ? ActiveVehicle->get_component<Rigidbody>() : nullptr;
}

GameObject* GamePlayManager::main_camera() const {
    // The camera object sits two levels below DrvCam: the first child of its first child.
    // Reordering those children in the scene changes which camera the cutscene switches off.
    GameObject* rig_child = DrvCam ? DrvCam->child(0) : nullptr;
    return rig_child ? rig_child->child(0) : nullptr;
}

FollowCamera* GamePlayManager::follow_camera() const {
    return DrvCam ? DrvCam->get_component<FollowCamera>() : nullptr;
}

// The distances go by position in Vehicles, and the first entry active in the hierarchy decides.
// With entry 1 active the camera gets distance 18.2 and height 6; an active entry past the sixth
// leaves the camera as it was and still ends the search.
void GamePlayManager::CamPositionAccordingVehicle() {
    static constexpr float kDistance[] = {16.0f, 18.2f, 17.0f, 17.0f, 18.5f, 18.2f};
    FollowCamera* cam = follow_camera();
    for (std::size_t i = 0; i < Vehicles.size(); ++i) {
        if (!Vehicles[i] || !Vehicles[i]->active_in_hierarchy()) continue;
        if (i < std::size(kDistance) && cam) {
            cam->distance = kDistance[i];
            cam->height = 6.0f;
        }
        return;
    }
}

// ControlIndex stands for the mode in use: 0 wheel, 1 buttons, -1 tilt. A call moves one step
// round, so 1 leads to tilt and is stored as -1, from where the next call picks the wheel.
void GamePlayManager::SwitchControlls() {
    int c = ControlIndex;
    ControlIndex = c + 1;
    if (c == -1) engine().steering().mode = SteeringMode::Wheel;
    if (c == 0) engine().steering().mode = SteeringMode::Buttons;
    if (c == 1) {
        engine().steering().mode = SteeringMode::Tilt;
        ControlIndex = -1;
    }
}

// ---- Countdown, complete and fail ----------------------------------------------------------------

std::string GamePlayManager::countdown_text(float seconds_left) {
    int s = static_cast<int>(seconds_left);  // toward zero
    // The test uses the uncut value: 59.9 shows as 59Sec, 60 as 1:00 and 125.7 as 2:05. A figure
    // just below zero, which the last countdown step can leave, shows as 0Sec.
    if (seconds_left < 60.0f) return std::to_string(s) + "Sec";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
    return buf;
}

void GamePlayManager::TimeCalcultion() {
    if (level_over()) return;  // a resume after the end must not fail a delivered level
    // The step that passes zero still writes the store and the text; the failure comes on the
    // following call. With 0.01 left and a frame of 0.016, TotalTime becomes -0.006 and is stored
    // as 0, then the next call takes the other branch.
    if (TotalTime >= 0.0f) {
        TotalTime -= engine().time().delta;
        store().set_int(keys::Time, static_cast<int>(TotalTime));
        timeRemaning->text = countdown_text(TotalTime);
    } else {
        LevelFailed();
        // Cleared here because the hold that LevelFailed takes leaves the countdown flag alone.
        isStart = false;
    }
}

// Returns false once the level is over. Otherwise it marks a delivery under way, a state
// LevelCompleted still accepts, since that refuses only Completed and Failed.
bool GamePlayManager::begin_delivery() {
    if (level_over()) return false;
    outcome_ = Outcome::Delivering;
    return true;
}

void GamePlayManager::LevelCompleted() {
    if (outcome_ == Outcome::Completed || outcome_ == Outcome::Failed) return;
    outcome_ = Outcome::Completed;
    CompleteSound->play();
    store().set_int(keys::LevelEarning, LevelPay);
    store().set_int(keys::Earning, BonusPay);
    Progress progress(store());
    int unlocked = progress.highest_unlocked();
    int played = store().get_int(keys::LevelIndex);
    // Only finishing the furthest open level opens the next: with 4 unlocked and 4 played, 5
    // becomes the highest. Replaying 2 after that changes nothing.
    if (unlocked == played) {
        progress.set_highest_unlocked(unlocked + 1);
        progress.open_delivery_level(played + 1);
    }
    truck()->KillEngine();
    start_routine("LoadComplete", LoadComplete());
    if (engine().device().network_reachable) AnalyticsReporter::LevelComplete(engine(), std::to_string(LevelIndex));
}

Routine GamePlayManager::LoadComplete() {
    LevelCompletePanel->set_active(true);
    int level_earning = store().get_int(keys::LevelEarning);
    int earning = store().get_int(keys::Earning);
    LevelEarningTxt->text = std::to_string(level_earning);
    TotalEarningTxt->text = std::to_string(earning);
    TotalBonus = level_earning + earning;
    // Pay and bonus go to earn as one sum, so 500 and 200 would arrive as 700. LevelCompleted
    // refuses a second completion, which keeps this from being paid twice.
    checkbonus = Progress(store()).earn(TotalBonus);
    AdsManager::instance->hideTopLeftBanner();
    AdsManager::instance->showRectangleBannerBottomLeft();
    // Nothing follows the wait, but a co_await is what makes this function a coroutine; without it
    // the body would be a plain function that returns no Routine.
    co_await wait_seconds(0.001);
}

void GamePlayManager::LevelFailed() {
    if (level_over()) return;
    outcome_ = Outcome::Failed;
    FailSound->play();
    hold_drive(HoldReason::Failed);
    truck()->KillEngine();
    FadePanel->set_active(true);
    start_routine("LoadFailed", LoadFailed());
    if (engine().device().network_reachable) AnalyticsReporter::LevelFail(engine(), std::to_string(LevelIndex));
}

Routine GamePlayManager::LoadFailed() { return timed_show(LevelFailPanel, 2.0f); }

void GamePlayManager::LevelCompleteSound() { CompleteSound->play(); }
void GamePlayManager::LevelFailSound() { FailSound->play(); }

// ---- Holding and releasing the drive ------------------------------------------------------------

GamePlayManager::DriveHold GamePlayManager::share_of(HoldReason why) {
    switch (why) {
        case HoldReason::Coupling:
        case HoldReason::Delivery:
        case HoldReason::Pause:
            return {.countdown = true, .controls = true, .minimap = true, .truck = true};
        case HoldReason::Failed:
        case HoldReason::Cutscene:
            return {.countdown = false, .controls = true, .minimap = true, .truck = false};
    }
    return {};
}

// Returns what was really taken. A caller that may find the controls already hidden should hand
// this result to release_drive, not the full share.
GamePlayManager::DriveHold GamePlayManager::hold_drive(HoldReason why) {
    DriveHold held = share_of(why);
    // The cutscene takes only controls that were shown, so its release never shows hidden ones.
    if (why == HoldReason::Cutscene) held.controls = AllControls && AllControls->active_self();
    if (held.countdown) isStart = false;
    if (held.controls) show_drive_controls(false);
    if (held.minimap) show_minimap(false);
    if (held.truck) {
        // The motion must be read before freeze_truck turns the body kinematic. An existing
        // snapshot is kept, so a second pause in a row cannot replace the driving speed with the
        // frozen state.
        Rigidbody* body = truck_body();
        if (why == HoldReason::Pause && body && !paused_motion_)
            paused_motion_ = BodyMotion{body->velocity(), body->angular_velocity(), body->is_kinematic()};
        freeze_truck();
    }
    return held;
}

void GamePlayManager::release_drive(const DriveHold& held) {
    if (held.controls) show_drive_controls(true);
    if (held.minimap) show_minimap(true);
    if (held.countdown) isStart = true;
    if (!held.truck) return;
    // The truck goes on as it was: at its speed, or still frozen when the pause came during a
    // coupling or a delivery.
    Rigidbody* body = truck_body();
    if (paused_motion_ && body) {
        body->set_kinematic(paused_motion_->kinematic);
        if (!paused_motion_->kinematic) {
            body->set_velocity(paused_motion_->velocity);
            body->set_angular_velocity(paused_motion_->angular_velocity);
        }
        // Dropping the snapshot lets the next pause take a fresh one, and sends a later release
        // after a coupling or delivery to the plain unfreeze below.
        paused_motion_.reset();
    } else {
        unfreeze_truck();
    }
}

void GamePlayManager::freeze_truck() {
    if (Rigidbody* body = truck_body()) body->set_kinematic(true);
}

void GamePlayManager::unfreeze_truck() {
    if (Rigidbody* body = truck_body()) body->set_kinematic(false);
}

void GamePlayManager::show_drive_controls(bool on) {
    if (AllControls) AllControls->set_active(on);
}

void GamePlayManager::show_minimap(bool on) {
    // Hidden by transparency, unlike the controls: the canvas object is not switched off, so
    // active_self does not tell whether the map is visible.
    if (MiniMapCanvas) MiniMapCanvas->alpha = on ? 1.0f : 0.0f;
}

void GamePlayManager::show_forward_gear() {
    if (Gearboxup) Gearboxup->set_active(true);
    if (Gearboxdown) Gearboxdown->set_active(false);
}

// ---- In-drive buttons ----------------------------------------------------------------------------

void GamePlayManager::StartEngineClick() {
    engine_started_ = true;
    if (VehicleController* v = truck()) v->held = false;
    isStart = true;
    start_routine("waitforstart", waitforstart());
}

Routine GamePlayManager::waitforstart() {
    co_await wait_seconds(1.0);
    // After the last track the cycle's index is -1; the engine start then plays the first.
    play_track(index < 0 ? 0 : index);
}

void GamePlayManager::play_track(int track) {
    // An index with no track is ignored and the current clip is left alone, which lets the callers
    // name tracks 0, 1 and 2 whatever the size of GpMusic.
    if (track < 0 || static_cast<std::size_t>(track) >= GpMusic.size()) return;
    MusicSound->clip = GpMusic[static_cast<std::size_t>(track)];
    MusicSound->play();
}

void GamePlayManager::PauseClick() {
    SoundManager::instance->ButtonClick();
    hold_drive(HoldReason::Pause);
    PausePanel->set_active(true);
    if (engine().device().network_reachable) AnalyticsReporter::LevelPause(engine(), std::to_string(LevelIndex));
    AdsManager::instance->hideTopLeftBanner();
    AdsManager::instance->showRectangleBannerBottomLeft();
    engine().set_time_scale(0.0f);
}

void GamePlayManager::Resume() {
    engine().set_time_scale(1.0f);
    SoundManager::instance->ButtonClick();
    PausePanel->set_active(false);
    // PauseClick does not keep the hold it got, so the share is built anew. That works because a
    // pause takes its full share, with no exception like the cutscene's.
    release_drive(share_of(HoldReason::Pause));
    AdsManager::instance->hideBottomLeftBanner();
    AdsManager::instance->showBannerTopLeft();
}

void GamePlayManager::Restart() {
    // Undoes the zero time scale from PauseClick before the timed loading begins. There is no
    // release_drive here: a truck frozen by the pause stays frozen while the GamePlay scene is on
    // its way.
    engine().set_time_scale(1.0f);
    SoundManager::instance->ButtonClick();
    show_minimap(false);
    PausePanel->set_active(false);
    show_drive_controls(true);
    start_routine("loadRestart", loadRestart());
    AdsManager::instance->hideAllBanners();
}

void GamePlayManager::Home() {
    engine().set_time_scale(1.0f);
    SoundManager::instance->ButtonClick();
    show_minimap(false);
    PausePanel->set_active(false);
    start_routine("LoadHome", LoadHome());
    AdsManager::instance->hideAllBanners();
}

void GamePlayManager::NextClick() {
    AdsManager::instance->hideAllBanners();
    // Saved before the load because awake reads the level from this key when GamePlay comes up
    // again. When the new index equals kLastLevels, the menu is loaded instead.
    store().set_int(keys::LevelIndex, store().get_int(keys::LevelIndex) + 1);
    int n = store().get_int(keys::LevelIndex);
    LoadingPanel->set_active(true);
    start_routine("LoadBar", LoadBar(kNextLoadingTime));
    if (n == kLastLevels)
        start_routine("LoadScene", LoadScene(kNextLoadingTime));
    else
        start_routine("waitForRestart", waitForRestart(kNextLoadingTime));
    start_routine("loadNext", loadNext());
}

Routine GamePlayManager::loadRestart() {
    return loading_sequence(*this, LoadingPanel, {"LoadBar", LoadBar(kLeaveLoadingTime)},
                            {"waitForRestart", waitForRestart(kLeaveLoadingTime)});
}

Routine GamePlayManager::LoadHome() {
    return loading_sequence(*this, LoadingPanel, {"LoadBar", LoadBar(kLeaveLoadingTime)},
                            {"LoadScene", LoadScene(kLeaveLoadingTime)});
}

Routine GamePlayManager::loadNext() { return interstitial_after(2.0f); }

Routine GamePlayManager::LoadBar(float maxLoadingTime) { return progress_bar(LoadingSlider, LoadingTxt, maxLoadingTime); }

Routine GamePlayManager::LoadScene(float maxLoadingTime) {
    return delayed_scene_load(engine(), "MainMenu", maxLoadingTime, &async);
}

Routine GamePlayManager::waitForRestart(float maxLoadingTime) {
    return delayed_scene_load(engine(), "GamePlay", maxLoadingTime, &async);
}

Routine GamePlayManager::SpriteOff() { return timed_hide(RotateSprite, 1.0f); }

// Cruise works through the race button: its pressing flag is set here without a touch and cleared
// by DisableCruis.
void GamePlayManager::EnableCruis() { RaceBtn->get_component<VehicleButton>()->pressing = true; }

void GamePlayManager::DisableCruis() {
    RaceBtn->get_component<VehicleButton>()->pressing = false;
    BrakeSound->play();
}

// Braking here means more drag on the body: 0.3 is about fourteen times the 0.022 that BrakeUp
// sets. BrakeUp writes that fixed figure whatever the drag was before.
void GamePlayManager::BrakeDown() { truck_body()->drag = 0.3f; }
void GamePlayManager::BrakeUp() { truck_body()->drag = 0.022f; }

void GamePlayManager::Respawn() { truck()->Respawn(); }

void GamePlayManager::BusHornPlay() { Horn->play(); }
void GamePlayManager::BusHornStop() { Horn->stop(); }
void GamePlayManager::ReverseSoundPlay() { ReverseSound->play(); }
void GamePlayManager::ReverseSoundStop() { ReverseSound->stop(); }

// PlayMusicBtn is the button shown while music plays and PauseMusicBtn the one shown while it is
// paused, so swapping them by name would reverse the display.
void GamePlayManager::PlayMusic() {
    MusicSound->play();
    PauseMusicBtn->set_active(false);
    PlayMusicBtn->set_active(true);
}

void GamePlayManager::PauseMusic() {
    MusicSound->pause();
    PlayMusicBtn->set_active(false);
    PauseMusicBtn->set_active(true);
}

// With three tracks, index becomes -1 after track 2 so that the next step lands on 0. With two
// tracks the step to 2 meets the size test and wraps to 0. An empty list ends at index 0, and
// play_track ignores the call.
void GamePlayManager::NextMusic() {
    int tracks = static_cast<int>(GpMusic.size());
    index = index + 1;
    if (index >= tracks) {
        index = 0;
        play_track(0);
    } else if (index == 0) {
        play_track(0);
    }
    if (index == 1) play_track(1);
    if (index == 2) {
        play_track(2);
        index = -1;
    }
}

void GamePlayManager::PrevMusic() {
    index = index - 1;
    if (index < 0) index = static_cast<int>(GpMusic.size()) - 1;
    if (index == 0) play_track(0);
    if (index == 1) play_track(1);
    if (index == 2) {
        play_track(2);
        index = 0;
    }
}

void GamePlayManager::switchCameraFunction() {
    CameraTarget = DrvCam;
    FollowCamera* cam = follow_camera();
    // cameraPosition holds the next view to show, not the present one: at 3 the call shows the
    // first-person view and stores 4, and the top view at 4 leads back to 1. Other values leave
    // the view as it is. DrvCam must carry a FollowCamera.
    switch (cameraPosition) {
        case 1:
            cam->set_view(CameraView::ThirdPerson);
            cameraPosition = 2;
            break;
        case 2:
            cam->set_view(CameraView::ThirdPersonOrbit);
            RotateSprite->set_active(true);
            start_routine("SpriteOff", SpriteOff());
            cameraPosition = 3;
            break;
        case 3:
            cam->set_view(CameraView::FirstPerson);
            cameraPosition = 4;
            break;
        case 4:
            cam->set_view(CameraView::TopView);
            cameraPosition = 1;
            break;
        default:
            break;
    }
}

void GamePlayManager::ShowSideMirrors() { PlayerScript::instance->SideMirrors(); }

}  // namespace tg
