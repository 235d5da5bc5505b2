#pragma once
// What a finger works on a screen, for the tests that walk every screen a player reaches.
#include <string>

#include <fmt/format.h>

#include "kits/vehicle/steering_input.h"
#include "platform/game_object.h"
#include "platform/ui.h"

namespace tgtest {

inline std::string text_of(const tg::Rect& r) {
    return fmt::format("({:.0f},{:.0f})-({:.0f},{:.0f})", r.min.x, r.min.y, r.max.x, r.max.y);
}

// A button, a slider, a text field, a scroll bar or the steering wheel.
inline bool is_control(const tg::GameObject& o) {
    if (auto* b = o.get_component<tg::Button>(); b && b->enabled()) return true;
    if (auto* s = o.get_component<tg::Slider>(); s && s->enabled()) return true;
    if (auto* f = o.get_component<tg::InputField>(); f && f->enabled()) return true;
    if (auto* sb = o.get_component<tg::Scrollbar>(); sb && sb->enabled()) return true;
    if (auto* w = o.get_component<tg::SteeringWheel>(); w && w->enabled()) return true;
    return false;
}

inline bool takes_input(const tg::GameObject& o) {
    if (!o.active_in_hierarchy() || !tg::group_interactable(o)) return false;
    if (auto* b = o.get_component<tg::Button>(); b && b->enabled()) return b->interactable;
    if (auto* s = o.get_component<tg::Slider>(); s && s->enabled()) return s->interactable;
    if (auto* f = o.get_component<tg::InputField>(); f && f->enabled()) return f->interactable;
    return true;
}

inline const tg::GameObject* control_of(const tg::GameObject* w) {
    for (; w; w = w->parent())
        if (is_control(*w)) return w;
    return nullptr;
}

inline bool under(const tg::GameObject& o, const tg::GameObject* root) {
    for (const tg::GameObject* p = &o; p; p = p->parent())
        if (p == root) return true;
    return false;
}

}  // namespace tgtest
