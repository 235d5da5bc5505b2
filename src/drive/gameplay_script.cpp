/*
 * Plays one mission from its saved choices to its saved result. Loading takes the mission and
 * truck indices from the store, clamps them to what the scene holds and puts the truck at the
 * mission's start; the mission number then decides which bars show and which countdown flags are
 * set. Those flags are what the per-frame update looks at. The player goes through engine start,
 * then the objective dialog, whose OK releases the truck. A win, a failure or a time-out writes
 * the result keys and loads the "GameOver" scene, and the first of them blocks the others.
 */
#include "drive/gameplay_script.h"

#include <algorithm>

#include "drive/gameplay_manager.h"
#include "kits/camera_shake.h"
#include "platform/render.h"
#include "platform/save_store.h"
#include "services/transitions.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

namespace {
constexpr const char* kPlayerCarTag = "PlayerCar";

// The handle is not tested here, so fields that may be empty, such as BlastEffect, are checked by
// the caller instead.
void show(const Handle<GameObject>& o, bool on) { o->set_active(on); }
}  // namespace

// ---- Set-up --------------------------------------------------------------------------------------

void GamePlayScript::awake() {
    instance = this;
    engine().device().sleep_timeout = kSleepNever;
    // The controls stay away through engine start and objective; ObjectiveOkClick brings them back
    // as it releases the truck.
    show(AllControlls, false);
    int stored = store().get_int(keys::LevelIndex);
    LevelIndex = stored;
    // A saved index past the last mission (or below the first) plays the nearest mission rather
    // than reading beyond the scene's missions.
    int last = std::min(kMissions, static_cast<int>(Level.size())) - 1;
    // With 20 missions `last` is 19, so a stored 25 plays 19 and a stored -1 plays 0. With no
    // missions `last` is -1 and the clamp is skipped, because its lower bound must not exceed its
    // upper one.
    if (last >= 0 && (stored < 0 || stored > last)) {
        LevelIndex = std::clamp(stored, 0, last);
        log().info("Saved LevelIndex " + std::to_string(stored) + " is outside the missions, playing index " +
                   std::to_string(LevelIndex));
    }
    UnlockIndex = Progress(store()).highest_unlocked();
    int truck = store().get_int(keys::Vehicle);
    // With 3 trucks a saved 7 becomes 2. The correction holds for this drive only; the stored
    // value is not rewritten.
    if (!Vehicles.empty() && (truck < 0 || truck >= static_cast<int>(Vehicles.size()))) {
        int kept = std::clamp(truck, 0, static_cast<int>(Vehicles.size()) - 1);
        log().info("Saved Vehicle " + std::to_string(truck) + " is outside the trucks, using " + std::to_string(kept));
        truck = kept;
    }
    // An empty list skips the clamp above, and at() then throws instead of reading outside the
    // vector.
    ActiveVehicle = Vehicles.at(static_cast<std::size_t>(truck));
    // Every truck of the scene carries the tag; the one the hand brake acts on is the one driven.
    if (ActiveVehicle->tag() == kPlayerCarTag) {
        Player = ActiveVehicle;
    } else {
        auto tagged = engine().find_with_tag(kPlayerCarTag);
        if (!tagged.empty()) Player = tagged.front();
    }
    place_truck_at_start();
}

// Reports the first problem found, trucks before missions, and nullopt when there is none. The
// parent is required because start() activates it without testing it.
std::optional<FieldProblem> GamePlayScript::check_scene_data() const {
    if (Vehicles.empty()) return FieldProblem{"Vehicles", "needs at least one truck"};
    for (std::size_t i = 0; i < Vehicles.size(); ++i)
        if (!Vehicles[i]) return FieldProblem{"Vehicles[" + std::to_string(i) + "]", "is not set"};
    if (Level.empty()) return FieldProblem{"Level", "needs at least one mission"};
    for (std::size_t i = 0; i < Level.size(); ++i) {
        const GameObject* start = Level[i].PlayerStartPoint.get();
        std::string field = "Level[" + std::to_string(i) + "].PlayerStartPoint";
        if (!start) return FieldProblem{field, "is not set"};
        if (!start->parent()) return FieldProblem{field, "\"" + start->path() + "\" needs a parent: the mission's content"};
    }
    return std::nullopt;
}

// Called at the end of awake(), once LevelIndex and ActiveVehicle are settled, so the truck
// already stands at its start point when start() shows it.
void GamePlayScript::place_truck_at_start() {
    GameObject& start = *Level.at(static_cast<std::size_t>(LevelIndex)).PlayerStartPoint;
    glm::quat rot = start.world_rotation();
    glm::vec3 pos = start.world_position();
    ActiveVehicle->transform().rotation = rot;
    ActiveVehicle->set_world_position(pos);
}

void GamePlayScript::start() {
    engine().instantiate("Environment");
    CheckLevels(LevelIndex);
    show(ActiveVehicle, true);
    Level.at(static_cast<std::size_t>(LevelIndex)).PlayerStartPoint->parent()->set_active(true);
}

// Takes the zero-based index, so case 3 is the fourth mission. It only switches things on: flags
// already set in the scene stay set, and an index outside 0..19 changes nothing. Of the flags,
// isStart and isTimeBomb make update() run a countdown.
void GamePlayScript::CheckLevels(int levelNum) {
    if (levelNum < 0 || levelNum >= kMissions) return;
    log().info("This is level " + std::to_string(levelNum + 1));
    switch (levelNum) {
        case 0: case 1: case 2: case 4: case 6: case 8: case 9: case 17:
            isScoreMode = true;
            show(ScoreBar, true);
            break;
        case 3:
            useFuelConsumption = true;
            show(FuelBar, true);
            break;
        case 10:
            isScoreMode = true;
            isStart = true;
            show(ScoreBar, true);
            show(Timebar, true);
            break;
        case 12: case 16: case 19:
            show(HealthBar, true);
            break;
        // The bomb uses the same time bar but does not set isStart, since the plain countdown
        // writes the same text and the same saved key.
        case 13:
            isScoreMode = true;
            isTimeBomb = true;
            show(ScoreBar, true);
            show(Timebar, true);
            break;
        case 14:
            isScoreMode = true;
            show(ScoreBar, true);
            show(HealthBar, true);
            break;
        case 15:
            isStart = true;
            show(Timebar, true);
            break;
        case 18:
            isScoreMode = true;
            isStart = true;
            useFuelConsumption = true;
            show(ScoreBar, true);
            show(Timebar, true);
            show(FuelBar, true);
            break;
        default:  // 5, 7, 11
            break;
    }
}

// ---- Countdowns ----------------------------------------------------------------------------------

void GamePlayScript::update() {
    if (isStart) TimeCalcultion();
    if (isTimeBomb) TimeBombCalcultion();
}

void GamePlayScript::TimeCalcultion() {
    if (TotalTime < 0.0f) {
        isStart = false;
        TimeOver();
        return;
    }
    TotalTime -= engine().time().delta;
    store().set_int(keys::Time, static_cast<int>(TotalTime));
    timeRemaning->text = GamePlayManager::countdown_text(TotalTime);
}

void GamePlayScript::TimeBombCalcultion() {
    if (BombBlastTime < 0.0f) {
        isTimeBomb = false;
        invoke(&GamePlayScript::BombBlast, kBlastDelay, "BombBlast");
        return;
    }
    BombBlastTime -= engine().time().delta;
    store().set_int(keys::Time, static_cast<int>(BombBlastTime));
    timeRemaning->text = GamePlayManager::countdown_text(BombBlastTime);
}

// A missing shake is logged and a missing effect is skipped, so neither keeps the failure from
// being scheduled.
void GamePlayScript::BombBlast() {
    Camera* cam = main_camera(engine());
    CameraShake* shake = cam ? cam->game_object().get_component<CameraShake>() : nullptr;
    if (shake) shake->set_enabled(true);
    else log().error("BombBlast: the main camera has no CameraShake");
    if (BlastEffect) {
        // Moved before it is activated, so the effect first appears at the truck.
        if (ActiveVehicle) BlastEffect->set_world_position(ActiveVehicle->world_position());
        BlastEffect->set_active(true);
    }
    invoke(&GamePlayScript::LevelFailed, kFailAfterBlast, "LevelFailed");
}

// ---- Engine start and objective ------------------------------------------------------------------

void GamePlayScript::StartEngineClick() {
    StartEngineSounds();
    // Relies on the panel's layout: its first child holds at least two children, the first shown
    // before the tap and the second after it.
    GameObject* prompt = StartEnginePanel->child(0);
    prompt->child(0)->set_active(false);
    prompt->child(1)->set_active(true);
    // Blocks a second tap during the 0.8 delay, which would schedule StartEngine again.
    StartEngineBtn->interactable = false;
    invoke(&GamePlayScript::StartEngine, kStartEngineDelay, "StartEngine");
}

void GamePlayScript::StartEngineSounds() {
    AudioSource* own = get_component<AudioSource>();
    if (!own) throw MissingReference("GamePlayScript needs an AudioSource on its own object");
    own->play_one_shot(StartEngineSound);
}

Handle<GameObject> GamePlayScript::objective_dialog(int index) const {
    if (index < 0 || index >= kMissions) return {};
    return ObjectiveDialog[static_cast<std::size_t>(index)];
}

void GamePlayScript::StartEngine() {
    show(StartEnginePanel, false);
    // An index without a dialog yields an empty handle, and nothing is shown.
    if (Handle<GameObject> d = objective_dialog(LevelIndex)) d->set_active(true);
}

// Throws rather than returning null, so callers use the result without a test.
Rigidbody* GamePlayScript::truck_body() const {
    Rigidbody* body = ActiveVehicle->get_component<Rigidbody>();
    if (!body) throw MissingReference("the active truck has no Rigidbody");
    return body;
}

void GamePlayScript::ObjectiveOkClick() {
    if (Handle<GameObject> d = objective_dialog(LevelIndex)) d->set_active(false);
    truck_body()->set_kinematic(false);
    show(AllControlls, true);
}

// The reverse of ObjectiveOkClick: the truck is held kinematic and the controls go. It reads the
// ObjectiveDialogs list, not the twenty single fields, so that list must reach LevelIndex or at()
// throws.
void GamePlayScript::ObjectiveInfo() {
    show(ObjectiveDialogs.at(static_cast<std::size_t>(LevelIndex)), true);
    truck_body()->set_kinematic(true);
    show(AllControlls, false);
}

// ---- Pause and leaving ---------------------------------------------------------------------------

void GamePlayScript::PauseClick() {
    show(AllControlls, false);
    show(pauseDialog, true);
    engine().set_time_scale(0.0f);
}

void GamePlayScript::Resume() {
    engine().set_time_scale(1.0f);
    show(AllControlls, true);
    show(pauseDialog, false);
}

void GamePlayScript::Restart() {
    // PauseClick left the engine's time scale at 0 and Resume does not run on this path, so it is
    // restored here; Home does the same.
    engine().set_time_scale(1.0f);
    show(pauseDialog, false);
    show(AllControlls, true);
    show(LoadingPanel, true);
    // Both routines get the same 2.5, so the bar is timed to match the delayed load.
    start_routine("LoadBar", LoadBar(kLeaveLoadingTime));
    start_routine("waitForRestart", waitForRestart(kLeaveLoadingTime));
}

void GamePlayScript::Home() {
    engine().set_time_scale(1.0f);
    show(pauseDialog, false);
    show(LoadingPanel, true);
    start_routine("LoadBar", LoadBar(kLeaveLoadingTime));
    start_routine("LoadScene", LoadScene(kLeaveLoadingTime));
}

Routine GamePlayScript::LoadBar(float maxLoadingTime) { return progress_bar(LoadingSlider, LoadingTxt, maxLoadingTime); }

// Despite its general name it loads the main menu; waitForRestart is the one that loads the drive
// again.
Routine GamePlayScript::LoadScene(float maxLoadingTime) {
    return delayed_scene_load(engine(), "MainMenu", maxLoadingTime, &async);
}

Routine GamePlayScript::waitForRestart(float maxLoadingTime) {
    return delayed_scene_load(engine(), "GamePlay", maxLoadingTime, &async);
}

// ---- Hand brake and horn -------------------------------------------------------------------------

void GamePlayScript::HandBreakDown() {
    Rigidbody* body = Player->get_component<Rigidbody>();
    body->drag = 5.0f;
    body->angular_drag = 1.0f;
}

// Writes fixed values, not those the body had before the press, so a drag tuned in the scene is
// replaced after the first use.
void GamePlayScript::HandBreakUp() {
    Rigidbody* body = Player->get_component<Rigidbody>();
    body->drag = 0.05f;
    body->angular_drag = 0.1f;
}

void GamePlayScript::HornClick() { BusHorn->play(); }

// ---- Outcomes ------------------------------------------------------------------------------------

void GamePlayScript::LevelComplete() {
    if (outcome_taken()) return;
    store().set_float(keys::Time, 20.0f);
    store().set_string(keys::GameOver, "LevelComplete");
    load_game_over();
}

// Also reached by the delayed call from BombBlast, which may arrive after another outcome; the
// guard then drops it before any key is touched.
void GamePlayScript::LevelFailed() {
    if (outcome_taken()) return;
    store().set_int(keys::Earning, 0);
    store().set_float(keys::Time, 0.0f);
    store().set_int(keys::TotalBonus, 0);
    store().set_string(keys::GameOver, "LevelFailed");
    load_game_over();
}

// Differs from LevelFailed in the result name, "TimeUp", which tells a run-out countdown from
// other failures.
void GamePlayScript::TimeOver() {
    if (outcome_taken()) return;
    store().set_int(keys::Earning, 0);
    store().set_int(keys::Time, 0);
    store().set_int(keys::TotalBonus, 0);
    store().set_string(keys::GameOver, "TimeUp");
    load_game_over();
}

void GamePlayScript::load_game_over() {
    // Not reset anywhere in this class, so each component yields one outcome at most.
    outcome_loading_ = true;
    async = engine().load_scene_async("GameOver");
}

}  // namespace tg
