/*
 * Runs a looping clock and turns it into a size factor only when asked. `play`, `rewind`, `kill`
 * and `on_enable` just set the clock and two flags, `update` moves the clock, and `scale` derives
 * the factor. `pulsed_rect` combines the factors of an object and its ancestors.
 */
#include "kits/tween.h"

#include <cmath>

#include "platform/engine.h"

namespace tg {

namespace {
constexpr float kPi = 3.14159265f;
}

void Tween::play() {
    if (killed_) elapsed_ = 0.0f;
    killed_ = false;
    playing_ = true;
}

void Tween::rewind() {
    if (!killed_) elapsed_ = 0.0f;
}

void Tween::kill() {
    killed_ = true;
    playing_ = false;
    elapsed_ = 0.0f;
}

void Tween::on_enable() {
    if (!auto_play) return;
    // Shown again, the button asks for a tap again, even after a kill.
    elapsed_ = 0.0f;
    killed_ = false;
    playing_ = true;
}

void Tween::update() {
    if (!playing_) return;
    // Kept within one grow-and-shrink so a long visit does not lose precision.
    elapsed_ = std::fmod(elapsed_ + engine().time().delta, 2.0f * duration);
}

float Tween::scale() const {
    if (duration <= 0.0f) return 1.0f;
    float p = elapsed_ / duration;  // 0..2: out and back
    float leg = p <= 1.0f ? p : 2.0f - p;
    // Half a cosine wave, level at both ends, so the pulse turns without a jerk: with `scale_to`
    // 1.08, p = 0.5 gives eased 0.5 and a factor of 1.04.
    float eased = 0.5f - 0.5f * std::cos(kPi * leg);
    return 1.0f + (scale_to - 1.0f) * eased;
}

std::optional<FieldProblem> Tween::check_scene_data() const {
    // Written as a negated test so that NaN is refused too.
    if (!(duration > 0.0f)) return FieldProblem{"duration", "must be above 0 seconds"};
    if (!(scale_to > 0.0f) || scale_to > 2.0f) return FieldProblem{"scaleTo", "must be above 0 and at most 2"};
    return std::nullopt;
}

PulsedRect pulsed_rect(const GameObject& object, Rect rect) {
    PulsedRect out{rect, 1.0f};
    for (const GameObject* o = &object; o; o = o->parent()) {
        auto* t = o->get_component<Tween>();
        if (!t || !t->enabled()) continue;
        float k = t->scale();
        if (k == 1.0f) continue;
        glm::vec2 c = layout_rect(*o).center();
        // Works outwards from the object, so an ancestor's pulse also moves what its children's
        // pulses gave.
        out.rect.min = c + (out.rect.min - c) * k;
        out.rect.max = c + (out.rect.max - c) * k;
        out.zoom *= k;
    }
    return out;
}

}  // namespace tg
