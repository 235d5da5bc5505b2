#pragma once
// The "GameOver" scene's screen: it reads the outcome a timed mission wrote (won, failed or out of
// time, and the time figure), shows it with the mission's number, and leads home to the menu, to
// the next mission after a win, or back into the same mission after a loss.
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

class GameOverScript : public Component {
    TG_COMPONENT(GameOverScript)
public:
    static inline Handle<GameOverScript> instance;

    AsyncHandle async;
    Handle<Text> OutcomeTxt, TimeTxt, MissionTxt;
    Handle<GameObject> NextBtn, RetryBtn;
    Handle<GameObject> LoadingPanel;
    Handle<Slider> LoadingSlider;
    Handle<Text> LoadingTxt;

    void awake() override;
    void start() override;

    void Home();
    void NextMission();
    void Retry();

    Routine LoadBar(float maxLoadingTime);
    Routine LoadScene(const std::string& scene, float maxLoadingTime);

    // The title for an outcome key value: "Mission Complete", "Mission Failed", "Time Up".
    static std::string outcome_title(const std::string& outcome);

    static constexpr int kLastMission = 19;
    static constexpr float kLoadingTime = 2.5f;

    template <class V>
    void describe(V& v) {
        v.field("OutcomeTxt", OutcomeTxt);
        v.field("TimeTxt", TimeTxt);
        v.field("MissionTxt", MissionTxt);
        v.field("NextBtn", NextBtn);
        v.field("RetryBtn", RetryBtn);
        v.field("LoadingPanel", LoadingPanel);
        v.field("LoadingSlider", LoadingSlider);
        v.field("LoadingTxt", LoadingTxt);
        v.operation("Home", &GameOverScript::Home);
        v.operation("NextMission", &GameOverScript::NextMission);
        v.operation("Retry", &GameOverScript::Retry);
    }

private:
    void leave_to(const std::string& scene);
    int mission_ = 0;  // the index played, within the missions
    bool won_ = false;
    bool leaving_ = false;
};

}  // namespace tg
