#pragma once
// The timed-mission drive: up to twenty missions, each with its start point, its bars, an
// engine-start screen and an objective dialog before the truck is released, and for some a
// countdown or a time bomb. The outcome goes to the saved keys and the "GameOver" scene shows it.
// It stands alone: nothing here needs the delivery drive's controller.
#include <array>
#include <string>
#include <vector>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/ui.h"

namespace tg {

class GamePlayScript : public Component {
    TG_COMPONENT(GamePlayScript)
public:
    // One mission, filled in the scene.
    struct Levels {
        std::string levelno;
        Handle<GameObject> PlayerStartPoint;  // its parent is the mission's content
        Handle<GameObject> PlayerFinishPoint;
        float Time = 0.0f;
        bool isPickAndDropMission = false;

        template <class V>
        void describe(V& v) {
            v.field("levelno", levelno);
            v.field("PlayerStartPoint", PlayerStartPoint);
            v.field("PlayerFinishPoint", PlayerFinishPoint);
            v.field("Time", Time);
            v.field("isPickAndDropMission", isPickAndDropMission);
        }
    };

    static constexpr int kMissions = 20;
    static inline Handle<GamePlayScript> instance;

    std::string StartEngineSound;
    Handle<AudioSource> BusHorn;
    AsyncHandle async;
    std::vector<Handle<GameObject>> Vehicles;
    Handle<GameObject> ActiveVehicle;
    Handle<GameObject> AllControlls;
    std::vector<Handle<GameObject>> ObjectiveDialogs;
    std::array<Handle<GameObject>, kMissions> ObjectiveDialog;  // ObjectiveDialog1 .. ObjectiveDialog20
    Handle<GameObject> pauseDialog;
    Handle<GameObject> DRVCamera, ParkingCam;
    Handle<GameObject> Player;
    Handle<GameObject> LoadingPanel;
    Handle<Slider> LoadingSlider;
    Handle<Text> LoadingTxt;
    std::vector<Levels> Level;
    int LevelIndex = 0;
    int UnlockIndex = 0;
    float TotalTime = 0.0f;
    Handle<Text> timeRemaning;
    float BombBlastTime = 0.0f;
    Handle<GameObject> Timebar, StartEnginePanel;
    Handle<Button> StartEngineBtn;
    Handle<GameObject> FuelBar, GiftBar, HealthBar;
    Handle<Text> ScoreTxt, GiftCountTxt;
    Handle<GameObject> ScoreBar;
    std::vector<Handle<GameObject>> checkpoints;
    float mytime = 0.0f;
    Handle<VehicleController> BusController;
    bool isStart = false;
    bool useFuelConsumption = false;
    bool isScoreMode = false;
    bool isTimeBomb = false;
    bool IsClicked = false;
    Handle<GameObject> CoinPosition;
    std::vector<Handle<GameObject>> CharacterLevel2, CharacterLevel3, CharacterLevel4, CharacterLevel5,
        CharacterLevel7, CharacterLevel9;
    int LevelNo = 0;
    // The fireball shown where the truck stands when the bomb goes off.
    Handle<GameObject> BlastEffect;

    void awake() override;
    void start() override;
    void update() override;
    // Each mission needs its start point under its content, and the drive a truck to give it.
    std::optional<FieldProblem> check_scene_data() const override;

    // Bound to buttons and events of the scene.
    void StartEngineClick();
    void ObjectiveOkClick();
    void ObjectiveInfo();
    void PauseClick();
    void Resume();
    void Restart();
    void Home();
    void HandBreakDown();
    void HandBreakUp();
    void HornClick();
    void LevelComplete();
    void LevelFailed();
    // Invoked by name after a delay.
    void StartEngine();
    void BombBlast();
    // Internal.
    void CheckLevels(int levelNum);
    void TimeCalcultion();
    void TimeBombCalcultion();
    void TimeOver();
    void StartEngineSounds();

    Routine LoadBar(float maxLoadingTime);
    Routine LoadScene(float maxLoadingTime);
    Routine waitForRestart(float maxLoadingTime);

    // The objective dialog of mission `index`; empty for an index outside 0..19.
    Handle<GameObject> objective_dialog(int index) const;
    Rigidbody* truck_body() const;

    static constexpr float kStartEngineDelay = 0.8f;
    static constexpr float kBlastDelay = 0.5f;
    static constexpr float kFailAfterBlast = 3.6f;
    static constexpr float kLeaveLoadingTime = 2.5f;

    template <class V>
    void describe(V& v) {
        static constexpr const char* kDialogNames[kMissions] = {
            "ObjectiveDialog1",  "ObjectiveDialog2",  "ObjectiveDialog3",  "ObjectiveDialog4",  "ObjectiveDialog5",
            "ObjectiveDialog6",  "ObjectiveDialog7",  "ObjectiveDialog8",  "ObjectiveDialog9",  "ObjectiveDialog10",
            "ObjectiveDialog11", "ObjectiveDialog12", "ObjectiveDialog13", "ObjectiveDialog14", "ObjectiveDialog15",
            "ObjectiveDialog16", "ObjectiveDialog17", "ObjectiveDialog18", "ObjectiveDialog19", "ObjectiveDialog20"};
        v.field("StartEngineSound", StartEngineSound);
        v.field("BusHorn", BusHorn);
        v.field("Vehicles", Vehicles);
        v.field("ActiveVehicle", ActiveVehicle);
        v.field("AllControlls", AllControlls);
        v.field("ObjectiveDialogs", ObjectiveDialogs);
        for (int i = 0; i < kMissions; ++i) v.field(kDialogNames[i], ObjectiveDialog[static_cast<std::size_t>(i)]);
        v.field("pauseDialog", pauseDialog);
        v.field("DRVCamera", DRVCamera);
        v.field("ParkingCam", ParkingCam);
        v.field("Player", Player);
        v.field("LoadingPanel", LoadingPanel);
        v.field("LoadingSlider", LoadingSlider);
        v.field("LoadingTxt", LoadingTxt);
        v.field("Level", Level);
        v.field("LevelIndex", LevelIndex);
        v.field("UnlockIndex", UnlockIndex);
        v.field("TotalTime", TotalTime);
        v.field("timeRemaning", timeRemaning);
        v.field("BombBlastTime", BombBlastTime);
        v.field("Timebar", Timebar);
        v.field("StartEnginePanel", StartEnginePanel);
        v.field("StartEngineBtn", StartEngineBtn);
        v.field("FuelBar", FuelBar);
        v.field("GiftBar", GiftBar);
        v.field("HealthBar", HealthBar);
        v.field("ScoreTxt", ScoreTxt);
        v.field("GiftCountTxt", GiftCountTxt);
        v.field("ScoreBar", ScoreBar);
        v.field("checkpoints", checkpoints);
        v.field("mytime", mytime);
        v.field("BusController", BusController);
        v.field("isStart", isStart);
        v.field("useFuelConsumption", useFuelConsumption);
        v.field("isScoreMode", isScoreMode);
        v.field("isTimeBomb", isTimeBomb);
        v.field("IsClicked", IsClicked);
        v.field("CoinPosition", CoinPosition);
        v.field("CharacterLevel2", CharacterLevel2);
        v.field("CharacterLevel3", CharacterLevel3);
        v.field("CharacterLevel4", CharacterLevel4);
        v.field("CharacterLevel5", CharacterLevel5);
        v.field("CharacterLevel7", CharacterLevel7);
        v.field("CharacterLevel9", CharacterLevel9);
        v.field("LevelNo", LevelNo);
        v.field("BlastEffect", BlastEffect);
        v.operation("StartEngineClick", &GamePlayScript::StartEngineClick);
        v.operation("ObjectiveOkClick", &GamePlayScript::ObjectiveOkClick);
        v.operation("ObjectiveInfo", &GamePlayScript::ObjectiveInfo);
        v.operation("PauseClick", &GamePlayScript::PauseClick);
        v.operation("Resume", &GamePlayScript::Resume);
        v.operation("Restart", &GamePlayScript::Restart);
        v.operation("Home", &GamePlayScript::Home);
        v.operation("HandBreakDown", &GamePlayScript::HandBreakDown);
        v.operation("HandBreakUp", &GamePlayScript::HandBreakUp);
        v.operation("HornClick", &GamePlayScript::HornClick);
        v.operation("LevelComplete", &GamePlayScript::LevelComplete);
        v.operation("LevelFailed", &GamePlayScript::LevelFailed);
        v.operation("StartEngine", &GamePlayScript::StartEngine);
        v.operation("BombBlast", &GamePlayScript::BombBlast);
    }

private:
    void place_truck_at_start();
    // Writes the outcome keys in order and loads "GameOver"; a second outcome after the first is
    // dropped, so a late bomb or finish line cannot overwrite the result being shown.
    bool outcome_taken() const { return outcome_loading_; }
    void load_game_over();
    bool outcome_loading_ = false;
};

}  // namespace tg
