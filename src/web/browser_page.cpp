#include "web/browser_page.h"

#include "web/browser_tilt.h"

// browser_services.js
extern "C" {
void tg_js_page_start();
int tg_js_tilt_read(double* out);
}

namespace tg {

namespace {
// What tg_js_tilt_read fills: which readings it has, and their values.
constexpr int kHasMotion = 1, kHasOrientation = 2;
enum Slot { MotionX, MotionY, MotionZ, Beta, Gamma, ScreenAngle, kSlots };
}  // namespace

void start_browser_page() {
    static bool started = false;
    if (started) return;
    started = true;
    tg_js_page_start();
}

std::optional<glm::vec3> browser_tilt() {
    double v[kSlots] = {};
    int has = tg_js_tilt_read(v);
    // The orientation is the sensors' fused reading and has one meaning in every browser; the raw
    // motion serves devices that give nothing else.
    if (has & kHasOrientation)
        if (auto g = gravity_from_orientation(v[Beta], v[Gamma], v[ScreenAngle])) return g;
    if (has & kHasMotion) return gravity_from_motion(v[MotionX], v[MotionY], v[MotionZ], v[ScreenAngle]);
    return std::nullopt;
}

}  // namespace tg
