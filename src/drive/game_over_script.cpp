#include "drive/game_over_script.h"

#include <algorithm>

#include "drive/gameplay_manager.h"
#include "platform/save_store.h"
#include "services/sound_manager.h"
#include "services/transitions.h"
#include "state/keys.h"
#include "state/progress.h"

namespace tg {

namespace {
// The mission drive writes "Time" as a float on a win or a fail and as a whole number when the
// countdown ran out; read whichever is there.
float stored_time(const SaveStore& store) {
    const StoredValue* v = store.find(keys::Time);
    if (v && std::holds_alternative<std::int32_t>(*v)) return static_cast<float>(std::get<std::int32_t>(*v));
    return store.get_float(keys::Time, 0.0f);
}
}  // namespace

std::string GameOverScript::outcome_title(const std::string& outcome) {
    if (outcome == "LevelComplete") return "Mission Complete";
    if (outcome == "LevelFailed") return "Mission Failed";
    if (outcome == "TimeUp") return "Time Up";
    return "Mission Over";
}

void GameOverScript::awake() { instance = this; }

void GameOverScript::start() {
    std::string outcome = store().get_string(keys::GameOver);
    mission_ = std::clamp(store().get_int(keys::LevelIndex), 0, kLastMission);
    won_ = outcome == "LevelComplete";
    OutcomeTxt->text = outcome_title(outcome);
    TimeTxt->text = "Time Left: " + GamePlayManager::countdown_text(stored_time(store()));
    MissionTxt->text = "Mission " + std::to_string(mission_ + 1);
    // A win opens the next numbered level when this one was the furthest open.
    Progress progress(store());
    if (won_ && progress.highest_unlocked() == mission_ && mission_ < kLastMission)
        progress.set_highest_unlocked(mission_ + 1);
    NextBtn->set_active(won_ && mission_ < kLastMission);
    RetryBtn->set_active(!won_);
}

void GameOverScript::Home() { leave_to("MainMenu"); }

void GameOverScript::NextMission() {
    if (!won_ || mission_ >= kLastMission) return;
    if (leaving_) return;
    store().set_int(keys::LevelIndex, mission_ + 1);
    leave_to("GamePlay");
}

void GameOverScript::Retry() { leave_to("GamePlay"); }

void GameOverScript::leave_to(const std::string& scene) {
    // One way out: a second tap while the bar fills would start a second load.
    if (leaving_) return;
    leaving_ = true;
    SoundManager::instance->ButtonClick();
    LoadingPanel->set_active(true);
    start_routine("LoadBar", LoadBar(kLoadingTime));
    start_routine("LoadScene", LoadScene(scene, kLoadingTime));
}

Routine GameOverScript::LoadBar(float maxLoadingTime) { return progress_bar(LoadingSlider, LoadingTxt, maxLoadingTime); }

Routine GameOverScript::LoadScene(const std::string& scene, float maxLoadingTime) {
    return delayed_scene_load(engine(), scene, maxLoadingTime, &async);
}

}  // namespace tg
