/*
 * Builds timed routines that share no state, so a bar and a scene load match only when both are
 * given the same time.
 */
#include "services/transitions.h"

#include <cmath>

namespace tg {

std::string percent_text(float fraction) {
    return std::to_string(static_cast<int>(std::trunc(fraction * 100.0f))) + "%";
}

Routine progress_bar(Handle<Slider> slider, Handle<Text> text, float max_loading_time) {
    float elapsed = 0.0f;
    // Stepping before waiting lets the last pass overshoot: with 2 seconds and a delta of 0.75,
    // the third reaches 2.25, a ratio of 1.125 that the slider clamps.
    while (elapsed < max_loading_time) {
        elapsed += slider->engine().time().delta;
        slider->set_value(elapsed / max_loading_time);
        text->text = percent_text(slider->value());
        co_await end_of_frame();
    }
}

Routine delayed_scene_load(Engine& engine, std::string scene, float max_loading_time, AsyncHandle* async) {
    co_await wait_seconds(max_loading_time);
    *async = engine.load_scene_async(scene);
    AsyncHandle op = *async;
    // A load that failed ends the routine too; the engine has taken the player elsewhere.
    while (!op->is_done && !op->failed()) co_await next_frame();
}

Routine timed_hide(Handle<GameObject> object, float seconds) {
    co_await wait_seconds(seconds);
    object->set_active(false);
}

}  // namespace tg
