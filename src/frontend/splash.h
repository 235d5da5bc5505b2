#pragma once
// The first scene of every launch: keeps the screen awake, resets the launch keys, fills its bar
// for 3 seconds and then loads the main menu.
#include "platform/engine.h"
#include "platform/ui.h"

namespace tg {

// The splash screen's controller: launch defaults, the loading bar and the load of the main menu.
class Splash : public Component {
    TG_COMPONENT(Splash)
public:
    AsyncHandle async;
    Handle<Slider> slider;
    Handle<Text> LoadingText;

    Routine LoadingProgress(float maxLoadingTime);
    Routine LoadScene(float maxLoadingTime);

    void start() override;

    template <class V>
    void describe(V& v) {
        v.field("slider", slider);
        v.field("LoadingText", LoadingText);
    }

    static constexpr float kLoadingTime = 3.0f;
};

}  // namespace tg
