#include "platform/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tg {

RectLayout* ScrollView::content_layout() const {
    GameObject* c = content.get();
    return c ? c->get_component<RectLayout>() : nullptr;
}

glm::vec2 ScrollView::max_scroll() const {
    RectLayout* r = content_layout();
    if (!r) return glm::vec2(0.0f);
    Rect view = layout_rect(game_object());
    // Where the content's far edge lies when it is not scrolled.
    glm::vec2 far_edge = layout_rect(r->game_object()).max + applied_;
    glm::vec2 m = glm::max(far_edge - view.max, glm::vec2(0.0f));
    return {horizontal ? m.x : 0.0f, vertical ? m.y : 0.0f};
}

bool ScrollView::can_scroll() const {
    glm::vec2 m = max_scroll();
    return m.x > 0.0f || m.y > 0.0f;
}

void ScrollView::scroll_to(glm::vec2 px) {
    if (!content_layout()) return;
    scroll_ = glm::clamp(px, glm::vec2(0.0f), max_scroll());
    place_content();
    sync_scrollbar();
}

void ScrollView::place_content() {
    // Moved by the change only, so code that resizes the content keeps its sizes.
    if (RectLayout* r = content_layout()) {
        glm::vec2 step = scroll_ - applied_;
        r->offset_min -= step;
        r->offset_max -= step;
        applied_ = scroll_;
    }
}

void ScrollView::sync_scrollbar() {
    Scrollbar* sb = scrollbar.get();
    if (!sb || !content) return;
    Rect view = layout_rect(game_object());
    Rect list = layout_rect(*content);
    glm::vec2 m = max_scroll();
    if (sb->vertical) {
        float len = list.size().y;
        sb->size = len > 0.0f ? std::clamp(view.size().y / len, 0.0f, 1.0f) : 1.0f;
        sb->value = m.y > 0.0f ? 1.0f - scroll_.y / m.y : 1.0f;  // 1 is the top
    } else {
        float len = list.size().x;
        sb->size = len > 0.0f ? std::clamp(view.size().x / len, 0.0f, 1.0f) : 1.0f;
        sb->value = m.x > 0.0f ? scroll_.x / m.x : 0.0f;
    }
    bar_value_ = sb->value;
}

void ScrollView::awake() { scroll_to(scroll_); }

void ScrollView::late_update() {
    if (!content_layout()) return;
    // A player who dragged the bar moves the list; otherwise the bar follows the list, which
    // also keeps the position inside a list that got shorter.
    Scrollbar* sb = scrollbar.get();
    if (sb && bar_value_ >= 0.0f && std::abs(sb->value - bar_value_) > 1e-4f) {
        glm::vec2 m = max_scroll();
        float v = std::clamp(sb->value, 0.0f, 1.0f);
        glm::vec2 want = scroll_;
        if (sb->vertical) want.y = (1.0f - v) * m.y;
        else want.x = v * m.x;
        scroll_to(want);
        return;
    }
    scroll_to(scroll_);
}

ScrollView* enclosing_scroll_view(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* v = o->get_component<ScrollView>(); v && v->enabled()) return v;
    return nullptr;
}

}  // namespace tg
