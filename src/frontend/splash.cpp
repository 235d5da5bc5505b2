#include "frontend/splash.h"

#include "services/transitions.h"
#include "state/keys.h"

namespace tg {

Routine Splash::LoadingProgress(float maxLoadingTime) { return progress_bar(slider, LoadingText, maxLoadingTime); }

Routine Splash::LoadScene(float maxLoadingTime) {
    return delayed_scene_load(engine(), "MainMenu", maxLoadingTime, &async);
}

void Splash::start() {
    engine().device().sleep_timeout = kSleepNever;
    // Written at every launch: the profile panel comes first, volumes are full, steering is the wheel.
    store().set_int(keys::CharPanel, 0);
    store().set_float(keys::SoundVolume, 1.0f);
    store().set_float(keys::MusicVolume, 1.0f);
    store().set_int(keys::ControlIndex, 0);
    start_routine("LoadingProgress", LoadingProgress(kLoadingTime));
    start_routine("LoadScene", LoadScene(kLoadingTime));
}

}  // namespace tg
