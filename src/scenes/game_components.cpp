/*
 * Lists for the scene loader which component classes it can create, and for the reward routing
 * which screens pay out. Registration has to come before loading: the loader asks the registry for
 * the type text of a component entry and refuses the file when nothing comes back, so a class left
 * out here cannot appear in a scene or resource file. The two functions share nothing; each fills
 * the object its caller passes in.
 */
#include "scenes/game_components.h"

#include "frontend/camera_move.h"
#include "drive/ai_contoller.h"
#include "drive/common_on_screen_control.h"
#include "drive/blast_effect.h"
#include "drive/game_over_script.h"
#include "drive/gameplay_manager.h"
#include "drive/gameplay_script.h"
#include "drive/mission_finish.h"
#include "drive/cut_scene_manager.h"
#include "drive/line_controll.h"
#include "drive/line_renderer_path_drawer.h"
#include "drive/lowpoly_character_ai_mesh_assigner.h"
#include "drive/player_script.h"
#include "drive/reverse_beeper.h"
#include "drive/traffic_hazards.h"
#include "drive/trigger_props.h"
#include "frontend/display_name.h"
#include "frontend/level_load_notice.h"
#include "frontend/level_selection.h"
#include "frontend/loading_instructions.h"
#include "frontend/main_menu_script.h"
#include "frontend/mode_selection.h"
#include "frontend/my_level_selection.h"
#include "frontend/pinch_and_zoom_menu.h"
#include "frontend/save_aside_notice.h"
#include "frontend/scroll_bar_handle_size.h"
#include "frontend/share_button.h"
#include "frontend/type_writer_effect.h"
#include "frontend/vehicle_selection.h"
#include "frontend/splash.h"
#include "kits/camera_shake.h"
#include "kits/tween.h"
#include "kits/minimap/minimap.h"
#include "kits/traffic/traffic_producers.h"
#include "kits/traffic/traffic_kit.h"
#include "kits/vehicle/vehicle_kit.h"
#include "rewards/daily_reward_ui.h"
#include "rewards/daily_rewards.h"
#include "rewards/daily_rewards_interface.h"
#include "rewards/truck_cooldowns.h"
#include "scenes/active_switch.h"
#include "scenes/button_hold.h"
#include "scenes/gallery_components.h"
#include "scenes/track_components.h"
#include "services/ads_manager.h"
#include "services/consent_manager.h"
#include "services/sound_manager.h"

namespace tg {

// One line per class. A class with a static `instance`, `_Inst` or `manager` handle is reachable from
// QA scripts through that handle by this line alone.
void register_game_components(ComponentRegistry& r) {
    // The platform and the kits bring their classes through functions of their own, so a new class
    // of a kit goes into that kit's function and one of the game into the list below.
    register_platform_components(r);
    register_vehicle_kit(r);
    register_minimap_kit(r);
    register_traffic_producers(r);
    register_traffic_agents(r);
    // Scene and resource files name these classes in an entry's "type" text, so renaming or
    // removing one also means changing the files that use it. The loader takes the fields from the
    // created component's own description, which is why no field is mentioned here.
    r.add<Splash>();
    r.add<GalleryCounter>();
    r.add<TrackCheckpoint>();
    r.add<SoundManager>();
    r.add<AdsManager>();
    r.add<ConsentManager>();
    r.add<MainMenuScript>();
    r.add<ShareButton>();
    r.add<LevelLoadNotice>();
    r.add<SaveAsideNotice>();
    r.add<DailyRewardsInterface>();
    r.add<DailyRewards>();
    r.add<DailyRewardUI>();
    r.add<LoadingInstructions>();
    r.add<TypeWriterEffect>();
    r.add<DisplayName>();
    r.add<PinchAndZoomMenu>();
    r.add<CameraMove>();
    r.add<ScrollBarHandleSize>();
    r.add<Tween>();
    r.add<ModeSelection>();
    r.add<MyLevelSelection>();
    r.add<LevelSelection>();
    r.add<VehicleSelection>();
    // Five separate classes and not one class with a setting, so each needs its own line.
    r.add<DailyReward1>();
    r.add<DailyReward2>();
    r.add<DailyReward3>();
    r.add<DailyReward4>();
    r.add<DailyReward5>();
    r.add<GamePlayManager>();
    r.add<PlayerScript>();
    r.add<ReverseBeeper>();
    r.add<CommonOnScreenControl>();
    r.add<GamePlayScript>();
    r.add<MissionFinish>();
    r.add<BlastEffect>();
    r.add<GameOverScript>();
    r.add<CameraShake>();
    r.add<ActiveSwitch>();
    r.add<ButtonHold>();
    r.add<LineRendererPathDrawer>();
    r.add<Line_Controll>();
    r.add<Line_Collision_controler>();
    r.add<Lr_Testing>();
    r.add<CutSceneManager>();
    r.add<Level1Cutscene>();
    r.add<ObjectOnTrigger>();
    r.add<CameraOnTrigger>();
    r.add<Rotator>();
    r.add<Smoke>();
    r.add<AIContoller>();
    r.add<CollisionTraffic>();
    r.add<TrafficHazardPart>();
    r.add<TrafficCollision>();
    r.add<DisableTraffic>();
    r.add<LowpolyCharacterAIMeshAssigner>();
}

// Ties each rank to two member functions of one screen class: a check and the call that gives the
// reward. They are passed as member pointers, not through objects, so no screen has to exist when
// this runs.
void register_reward_screens(RewardScreens& s) {
    s.add(reward_screen(RewardRank::MainMenuCoins, &MainMenuScript::coinRewardCheck, &MainMenuScript::GiveCoinsReward));
    s.add(reward_screen(RewardRank::GarageTruck, &VehicleSelection::RewardCheck, &VehicleSelection::GiveReward));
    s.add(reward_screen(RewardRank::LevelUnlock, &MyLevelSelection::LSRewarcCheck, &MyLevelSelection::GiveReward));
}

}  // namespace tg
