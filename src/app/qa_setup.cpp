#include "app/qa_setup.h"

#include "app/qa_ads_commands.h"
#include "app/qa_drive_commands.h"
#include "app/qa_pointer_commands.h"
#include "frontend/display_name.h"
#include "frontend/main_menu_script.h"
#include "frontend/type_writer_effect.h"
#include "rewards/daily_rewards_interface.h"
#include "services/ads_manager.h"
#include "services/sound_manager.h"

namespace tg {

// A module with commands of its own adds its registration call here.
QaCommands qa_game_commands() {
    QaCommands c;
    add_core_qa_commands(c);
    add_ads_qa_commands(c);
    add_drive_qa_commands(c);
    add_pointer_qa_commands(c);
    return c;
}

// A controller with `static Handle<X> instance;` adds `i.add<X>();` here; other classes are found
// as the only live component of their class.
QaInstances qa_game_instances() {
    QaInstances i;
    i.add<AdsManager>();
    i.add<SoundManager>();
    i.add<MainMenuScript>();
    i.add<DailyRewardsInterface>();
    i.add<TypeWriterEffect>();
    i.add<DisplayName>();
    return i;
}

}  // namespace tg
