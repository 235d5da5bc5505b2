#include "platform/render.h"

#include <cmath>

#include "platform/engine.h"

namespace tg {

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
