#include "web/browser_page.h"

#include <cstdio>

#include "web/browser_tilt.h"

// browser_services.js
extern "C" {
void tg_js_page_start();
int tg_js_tilt_read(double* out);
void tg_js_safe_insets(double* out);
}

namespace tg {

namespace {
// What tg_js_tilt_read fills: which readings it has, and their values.
constexpr int kHasMotion = 1, kHasOrientation = 2;
enum Slot { MotionX, MotionY, MotionZ, Beta, Gamma, ScreenAngle, kSlots };

// Which events steer, said once each, with the first reading: the line a phone's tilt check needs.
std::optional<glm::vec3> first_said(std::optional<glm::vec3> g, const char* source, bool& said) {
    if (g && !said) {
        said = true;
        std::printf("truckgame: tilt from the device's %s events, gravity (%.2f, %.2f, %.2f) on the screen\n", source,
                    g->x, g->y, g->z);
    }
    return g;
}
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
    static bool said_orientation = false, said_motion = false;
    if (has & kHasOrientation)
        if (auto g = gravity_from_orientation(v[Beta], v[Gamma], v[ScreenAngle]))
            return first_said(g, "orientation", said_orientation);
    if (has & kHasMotion)
        return first_said(gravity_from_motion(v[MotionX], v[MotionY], v[MotionZ], v[ScreenAngle]), "motion", said_motion);
    return std::nullopt;
}

glm::vec4 browser_safe_insets() {
    double v[4] = {};
    tg_js_safe_insets(v);
    return glm::vec4(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]));
}

}  // namespace tg
