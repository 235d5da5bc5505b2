#include "frontend/scroll_bar_handle_size.h"

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tg {

namespace {

Scrollbar& bar_of(const Component& c) {
    auto* bar = c.get_component<Scrollbar>();
    if (!bar) throw MissingReference("no Scrollbar on " + c.game_object().path());
    return *bar;
}

}  // namespace

// The scroll view that drives the bar sizes the handle after the frame's updates, so the bar is
// told to keep its size while this component holds it.
void ScrollBarHandleSize::on_enable() { bar_of(*this).fixed_size = true; }

void ScrollBarHandleSize::update() { bar_of(*this).size = kHandleSize; }

void ScrollBarHandleSize::on_disable() {
    if (auto* bar = get_component<Scrollbar>()) bar->fixed_size = false;
}

std::optional<FieldProblem> ScrollBarHandleSize::check_scene_data() const {
    if (!get_component<Scrollbar>()) return FieldProblem{"Scrollbar", "is missing: the handle size is kept for a Scrollbar on the same object"};
    return std::nullopt;
}

}  // namespace tg
