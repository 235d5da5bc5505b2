#include "platform/render.h"

#include <cmath>

#include "platform/engine.h"

namespace tg {

Camera* main_camera(const Engine& engine) {
    for (Camera* c : engine.find_objects_of_type<Camera>())
        if (c->enabled() && c->game_object().compare_tag(kMainCameraTag)) return c;
    return nullptr;
}

void Animation::update() {
    if (!playing || length <= 0.0f) return;
    time += engine().time().delta;
    if (time >= length) {
        if (loop) {
            time = std::fmod(time, length);
        } else {
            time = length;
            playing = false;
        }
    }
}

}  // namespace tg
