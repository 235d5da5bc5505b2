/*
 * Enabling records the object's scale and the meshes' colours, and update then derives each
 * frame's look from that record and the elapsed time. Disabling writes the record back, so the
 * next enable starts from the authored values and not from faded ones.
 */
#include "drive/blast_effect.h"

#include <algorithm>
#include <functional>

#include "platform/engine.h"
#include "platform/render.h"

namespace tg {

void BlastEffect::on_enable() {
    parts_.clear();
    std::function<void(GameObject&)> collect = [&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* m = dynamic_cast<MeshRenderer*>(c.get())) parts_.push_back({m, m->color});
        for (auto& ch : o.children()) collect(*ch);
    };
    collect(game_object());
    full_scale_ = transform().scale;
    elapsed_ = 0.0f;
    playing_ = true;
    apply(0.0f);
}

void BlastEffect::on_disable() { restore(); }

void BlastEffect::restore() {
    if (!playing_) return;
    playing_ = false;
    transform().scale = full_scale_;
    for (Part& p : parts_) p.mesh->color = p.color;
}

void BlastEffect::apply(float t) {
    float grow = growSeconds > 0.0f ? std::clamp(t / growSeconds, 0.0f, 1.0f) : 1.0f;
    // With the defaults, 0.175 s gives grow 0.5 and a scale of 0.15 + 0.85 * 0.5 = 0.575 of full
    // size.
    transform().scale = full_scale_ * (startScale + (1.0f - startScale) * grow);
    // Full colour while it swells, then a fade to nothing over the rest of its time.
    float fade_span = std::max(seconds - growSeconds, 1e-3f);
    // With the defaults, 1.425 s is (1.425 - 0.35) / 2.15 = 0.5 through the fade, so alpha is
    // half.
    float alpha = 1.0f - std::clamp((t - growSeconds) / fade_span, 0.0f, 1.0f);
    for (Part& p : parts_) p.mesh->color.a = p.color.a * alpha;
}

void BlastEffect::update() {
    if (!playing_) return;
    elapsed_ += engine().time().delta;
    if (elapsed_ >= seconds) {
        game_object().set_active(false);  // on_disable puts the parts back for the next blast
        return;
    }
    apply(elapsed_);
}

}  // namespace tg
