#pragma once
// The delivery drive: reads the player's choices, puts the chosen truck at the level's start,
// runs the countdown while the drive is on, and ends the level as delivered or failed. The
// in-drive buttons (engine, pause, restart, home, next, cruise, music, cameras) are here too.
// Every other drive component reaches the drive through `instance`.
#include <optional>
#include <string>
#include <vector>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

class GamePlayManager : public Component {
    TG_COMPONENT(GamePlayManager)
public:
    // One delivery level, filled in the scene.
    struct Levels {
        std::string levelno;
        Handle<GameObject> PlayerStartPoint;  // its parent is the level's root
        Handle<GameObject> FinishPoint;
        Handle<GameObject> Way1;
        Handle<GameObject> Way2;
        // Seconds allowed for the level; start copies it into TotalTime, so the countdown leaves
        // this value alone.
        float Time = 0.0f;

        // The record describes itself because Level is passed to the visitor as a field.
        template <class V>
        void describe(V& v) {
            v.field("levelno", levelno);
            v.field("PlayerStartPoint", PlayerStartPoint);
            v.field("FinishPoint", FinishPoint);
            v.field("Way1", Way1);
            v.field("Way2", Way2);
            v.field("Time", Time);
        }
    };

    // Set in awake, so code that runs earlier finds no drive here.
    static inline Handle<GamePlayManager> instance;

    AsyncHandle async;
    Handle<GameObject> Environment;
    Handle<AudioSource> Horn, ReverseSound, IndicatorSound, BrakeSound, PullTrailerLegs, AttachTrailer, GearShifSound,
        TrafficCollisionSound;
    std::vector<Handle<GameObject>> Vehicles;
    Handle<GameObject> ActiveVehicle;
    Handle<GameObject> AllControls, Dashboard;
    Handle<CanvasGroup> MiniMapCanvas;
    Handle<GameObject> DrvCam, TraficSystem;
    std::string transparentMaterial;
    Handle<GameObject> LoadingPanel;
    Handle<Slider> LoadingSlider;
    Handle<Text> LoadingTxt;
    std::vector<Levels> Level;
    int LevelIndex = 0;
    int UnlockIndex = 0;
    float TotalTime = 0.0f;
    int LevelNo = 0;
    Handle<Text> LevelnoTxt, timeRemaning;
    int CIndex = 0;
    int ControlIndex = 0;
    Handle<GameObject> PlayMusicBtn, PauseMusicBtn;
    std::vector<std::string> GpMusic;
    Handle<AudioSource> MusicSound;
    Handle<GameObject> LeftIndicatorBtn, RightIndicatorBtn, RaceBtn, BrakeBtn, GearSlider, Gearboxup, Gearboxdown;
    Handle<Image> GearHandle, GearD, GearR;
    Handle<Slider> Speedbar;
    Handle<Text> GearTxt;
    int index = 0;
    Handle<GameObject> RotateSprite, CameraTarget;
    int cameraPosition = 1;
    float mytime = 0.0f;
    Handle<VehicleController> BusController;
    bool isStart = false;
    Handle<GameObject> PausePanel, LevelCompletePanel, LevelFailPanel, FadePanel;
    Handle<Text> LevelEarningTxt, TotalEarningTxt;
    int LevelPay = 250;  // fixed pay of a completed delivery, saved as LevelEarning
    int BonusPay = 500;  // its bonus, saved as Earning
    std::string Click;
    Handle<AudioSource> CompleteSound, FailSound;
    int TotalBonus = 0;
    // The coin balance after the payout: the stored coins plus TotalBonus.
    int checkbonus = 0;

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;

    // Level play.
    void LevelCompleted();
    // Needs an active truck, because its engine is stopped without a null check.
    void LevelFailed();
    // Takes one frame's time off the clock, so it must be called once per frame; update does so
    // while isStart is set.
    void TimeCalcultion();
    void CamPositionAccordingVehicle();
    // Moves on one mode with each call, and on_enable makes one such call itself.
    void SwitchControlls();
    void LevelCompleteSound();
    void LevelFailSound();
    // In-drive buttons.
    void StartEngineClick();
    // Resume, Restart and Home each set the time scale back to 1; a new way out of the pause panel
    // must do the same.
    void PauseClick();
    void Resume();
    void Restart();
    void Home();
    // Changes the saved level index before loading, unlike Restart.
    void NextClick();
    void EnableCruis();
    void DisableCruis();
    void BrakeDown();
    void BrakeUp();
    void Respawn();
    void BusHornPlay();
    void BusHornStop();
    void ReverseSoundPlay();
    void ReverseSoundStop();
    void PlayMusic();
    void PauseMusic();
    void NextMusic();
    void PrevMusic();
    void switchCameraFunction();
    void ShowSideMirrors();

    // Routines.
    Routine LoadComplete();
    Routine LoadFailed();
    Routine waitforstart();
    Routine loadRestart();
    Routine LoadHome();
    Routine loadNext();
    // Started with the same duration as the scene loader beside it, so that the bar matches the
    // wait.
    Routine LoadBar(float maxLoadingTime);
    // Leads to the menu; waitForRestart is the one that loads the drive again.
    Routine LoadScene(float maxLoadingTime);
    Routine waitForRestart(float maxLoadingTime);
    Routine SpriteOff();

    // How the level has ended. The first end is the only one: once it is decided no delivery,
    // coupling or countdown frame changes it.
    enum class Outcome { Open, Delivering, Completed, Failed };
    Outcome outcome() const { return outcome_; }
    bool level_over() const { return outcome_ != Outcome::Open; }
    // The truck has reached the delivery point: from here the level can only be completed. False,
    // and nothing changes, when the level had already ended.
    bool begin_delivery();
    // START ENGINE has been tapped; until then no pedal moves the truck.
    bool engine_started() const { return engine_started_; }

    // Holding the drive: the countdown, the on-screen controls, the minimap and the truck's body
    // stop while something else has the screen. Each reason takes its own share; the hold says
    // what it took, and its release gives back exactly that.
    enum class HoldReason {
        Coupling,  // the trailer legs come up: everything, the truck frozen where it stands
        Delivery,  // the cargo is set down: everything, for good
        Pause,     // everything; the truck's motion is kept for the resume
        Failed,    // the controls and the minimap; the countdown ends on its own
        Cutscene,  // the controls (when they were shown) and the minimap
    };
    struct DriveHold {
        bool countdown = false, controls = false, minimap = false, truck = false;
    };
    // What a hold for this reason would take, the controls counted as shown.
    static DriveHold share_of(HoldReason why);
    // In this order: the countdown stops, the controls and the minimap go, the truck freezes.
    DriveHold hold_drive(HoldReason why);
    // In this order: the controls and the minimap come back, the countdown runs, the truck moves
    // (at the speed the pause kept, when it kept one).
    void release_drive(const DriveHold& held);
    void freeze_truck();
    void unfreeze_truck();
    void show_drive_controls(bool on);
    void show_minimap(bool on);
    // Gearbox buttons as for a forward gear.
    void show_forward_gear();

    // A level that cannot be won is refused at load: its start, cargo, delivery point, route
    // lines and a countdown above 0.
    std::optional<FieldProblem> check_scene_data() const override;

    // The record of the level being played; null when `LevelIndex` lies outside `Level`.
    Levels* current_level();
    // Null without an active truck or when the truck has no such component; the pause and brake
    // buttons rely on it being there.
    Rigidbody* truck_body() const;
    VehicleController* truck() const;
    // The camera object under the follow-camera rig, which also carries the traffic spawner.
    GameObject* main_camera() const;
    // The class keyword declares FollowCamera on the spot, so this header does not need to include
    // its definition.
    class FollowCamera* follow_camera() const;
    // "45Sec" below a minute, "2:05" from one on.
    static std::string countdown_text(float seconds_left);

    template <class V>
    void describe(V& v) {
        v.field("Environment", Environment);
        v.field("Horn", Horn);
        v.field("ReverseSound", ReverseSound);
        v.field("IndicatorSound", IndicatorSound);
        v.field("BrakeSound", BrakeSound);
        v.field("PullTrailerLegs", PullTrailerLegs);
        v.field("AttachTrailer", AttachTrailer);
        v.field("GearShifSound", GearShifSound);
        v.field("TrafficCollisionSound", TrafficCollisionSound);
        v.field("Vehicles", Vehicles);
        v.field("ActiveVehicle", ActiveVehicle);
        v.field("AllControls", AllControls);
        v.field("Dashboard", Dashboard);
        v.field("MiniMapCanvas", MiniMapCanvas);
        v.field("DrvCam", DrvCam);
        v.field("TraficSystem", TraficSystem);
        v.field("transparentMaterial", transparentMaterial);
        v.field("LoadingPanel", LoadingPanel);
        v.field("LoadingSlider", LoadingSlider);
        v.field("LoadingTxt", LoadingTxt);
        v.field("Level", Level, SeparatorAttribute("Levels Data"));
        v.field("LevelIndex", LevelIndex);
        v.field("UnlockIndex", UnlockIndex);
        v.field("TotalTime", TotalTime);
        v.field("LevelNo", LevelNo);
        v.field("LevelnoTxt", LevelnoTxt);
        v.field("timeRemaning", timeRemaning);
        v.field("CIndex", CIndex);
        v.field("ControlIndex", ControlIndex);
        v.field("PlayMusicBtn", PlayMusicBtn);
        v.field("PauseMusicBtn", PauseMusicBtn);
        v.field("GpMusic", GpMusic);
        v.field("MusicSound", MusicSound);
        v.field("LeftIndicatorBtn", LeftIndicatorBtn);
        v.field("RightIndicatorBtn", RightIndicatorBtn);
        v.field("RaceBtn", RaceBtn);
        v.field("BrakeBtn", BrakeBtn);
        v.field("GearSlider", GearSlider);
        v.field("Gearboxup", Gearboxup);
        v.field("Gearboxdown", Gearboxdown);
        v.field("GearHandle", GearHandle);
        v.field("GearD", GearD);
        v.field("GearR", GearR);
        v.field("Speedbar", Speedbar);
        v.field("GearTxt", GearTxt);
        v.field("index", index);
        v.field("RotateSprite", RotateSprite);
        v.field("CameraTarget", CameraTarget);
        v.field("cameraPosition", cameraPosition);
        v.field("mytime", mytime);
        v.field("BusController", BusController);
        v.field("isStart", isStart);
        v.field("PausePanel", PausePanel);
        v.field("LevelCompletePanel", LevelCompletePanel);
        v.field("LevelFailPanel", LevelFailPanel);
        v.field("FadePanel", FadePanel);
        v.field("LevelEarningTxt", LevelEarningTxt);
        v.field("TotalEarningTxt", TotalEarningTxt);
        v.field("LevelPay", LevelPay);
        v.field("BonusPay", BonusPay);
        v.field("Click", Click);
        v.field("CompleteSound", CompleteSound);
        v.field("FailSound", FailSound);
        v.field("TotalBonus", TotalBonus);
        v.field("checkbonus", checkbonus);
        v.operation("LevelCompleted", &GamePlayManager::LevelCompleted);
        v.operation("LevelFailed", &GamePlayManager::LevelFailed);
        v.operation("TimeCalcultion", &GamePlayManager::TimeCalcultion);
        v.operation("CamPositionAccordingVehicle", &GamePlayManager::CamPositionAccordingVehicle);
        v.operation("SwitchControlls", &GamePlayManager::SwitchControlls);
        v.operation("LevelCompleteSound", &GamePlayManager::LevelCompleteSound);
        v.operation("LevelFailSound", &GamePlayManager::LevelFailSound);
        v.operation("StartEngineClick", &GamePlayManager::StartEngineClick);
        v.operation("PauseClick", &GamePlayManager::PauseClick);
        v.operation("Resume", &GamePlayManager::Resume);
        v.operation("Restart", &GamePlayManager::Restart);
        v.operation("Home", &GamePlayManager::Home);
        v.operation("NextClick", &GamePlayManager::NextClick);
        v.operation("EnableCruis", &GamePlayManager::EnableCruis);
        v.operation("DisableCruis", &GamePlayManager::DisableCruis);
        v.operation("BrakeDown", &GamePlayManager::BrakeDown);
        v.operation("BrakeUp", &GamePlayManager::BrakeUp);
        v.operation("Respawn", &GamePlayManager::Respawn);
        v.operation("BusHornPlay", &GamePlayManager::BusHornPlay);
        v.operation("BusHornStop", &GamePlayManager::BusHornStop);
        v.operation("ReverseSoundPlay", &GamePlayManager::ReverseSoundPlay);
        v.operation("ReverseSoundStop", &GamePlayManager::ReverseSoundStop);
        v.operation("PlayMusic", &GamePlayManager::PlayMusic);
        v.operation("PauseMusic", &GamePlayManager::PauseMusic);
        v.operation("NextMusic", &GamePlayManager::NextMusic);
        v.operation("PrevMusic", &GamePlayManager::PrevMusic);
        v.operation("switchCameraFunction", &GamePlayManager::switchCameraFunction);
        v.operation("ShowSideMirrors", &GamePlayManager::ShowSideMirrors);
    }

    static constexpr float kLeaveLoadingTime = 4.0f;  // restart and home
    static constexpr float kNextLoadingTime = 3.0f;
    // Compared with the index after NextClick has raised it, so finishing index 4 leads to the
    // menu.
    static constexpr int kLastLevels = 5;

private:
    void play_track(int track);

    // What the truck's body was doing when the pause froze it, for the resume to give back.
    struct BodyMotion {
        glm::vec3 velocity{0.0f};
        glm::vec3 angular_velocity{0.0f};
        bool kinematic = false;
    };
    Outcome outcome_ = Outcome::Open;
    bool engine_started_ = false;
    std::optional<BodyMotion> paused_motion_;
};

}  // namespace tg
