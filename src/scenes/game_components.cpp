#include "scenes/game_components.h"

#include "drive/common_on_screen_control.h"
#include "drive/gameplay_manager.h"
#include "drive/player_script.h"
#include "frontend/display_name.h"
#include "frontend/loading_instructions.h"
#include "frontend/main_menu_script.h"
#include "frontend/share_button.h"
#include "frontend/type_writer_effect.h"
#include "frontend/splash.h"
#include "kits/minimap/minimap.h"
#include "kits/vehicle/vehicle_kit.h"
#include "rewards/daily_reward_ui.h"
#include "rewards/daily_rewards.h"
#include "rewards/daily_rewards_interface.h"
#include "scenes/gallery_components.h"
#include "scenes/track_components.h"
#include "services/ads_manager.h"
#include "services/consent_manager.h"
#include "services/sound_manager.h"

namespace tg {

// One line per class. A class with a static `instance`, `_Inst` or `manager` handle is reachable from
// QA scripts through that handle by this line alone.
void register_game_components(ComponentRegistry& r) {
    register_platform_components(r);
    register_vehicle_kit(r);
    register_minimap_kit(r);
    r.add<Splash>();
    r.add<GalleryCounter>();
    r.add<TrackCheckpoint>();
    r.add<SoundManager>();
    r.add<AdsManager>();
    r.add<ConsentManager>();
    r.add<MainMenuScript>();
    r.add<ShareButton>();
    r.add<DailyRewardsInterface>();
    r.add<DailyRewards>();
    r.add<DailyRewardUI>();
    r.add<LoadingInstructions>();
    r.add<TypeWriterEffect>();
    r.add<DisplayName>();
    r.add<GamePlayManager>();
    r.add<PlayerScript>();
    r.add<CommonOnScreenControl>();
}

void register_reward_screens(RewardScreens& s) {
    s.add(reward_screen(RewardRank::MainMenuCoins, &MainMenuScript::coinRewardCheck, &MainMenuScript::GiveCoinsReward));
}

}  // namespace tg
