#pragma once
// A box whose content is longer than the box (the tips, the calendar on a small window): the
// content object moves under the box and is drawn and tapped only inside it. A finger drags it,
// the mouse wheel over it scrolls it, and an optional scroll bar follows and drives it.
#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/describe.h"
#include "platform/ui.h"

namespace tg {

// Moves its content child under a fixed box by drags, the wheel or a scroll bar.
class ScrollView : public Component {
    TG_COMPONENT(ScrollView)
public:
    Handle<GameObject> content;  // a child with a RectLayout, as long as the whole list
    bool vertical = true;
    bool horizontal = false;
    float wheel_step = 90.0f;  // reference pixels per wheel notch
    Handle<Scrollbar> scrollbar;

    template <class V>
    void describe(V& v) {
        v.field("content", content);
        v.field("vertical", vertical);
        v.field("horizontal", horizontal);
        v.field("wheelStep", wheel_step);
        v.field("scrollbar", scrollbar);
        v.operation("ScrollToStart", &ScrollView::scroll_to_start);
    }

    // How far the content has moved from where the scene put it, in reference pixels (x right, y down).
    glm::vec2 scroll() const { return scroll_; }
    // The furthest it can move: how much of the content lies past the box's far edges.
    glm::vec2 max_scroll() const;
    bool can_scroll() const;
    // Clamped into 0..max_scroll on the axes the view scrolls.
    void scroll_to(glm::vec2 px);
    void scroll_by(glm::vec2 px) { scroll_to(scroll_ + px); }
    void scroll_to_start() { scroll_to(glm::vec2(0.0f)); }
    // One wheel notch up (positive) shows what lies above.
    void wheel(float notches) { scroll_by({0.0f, -notches * wheel_step}); }

    void awake() override;
    void late_update() override;

private:
    RectLayout* content_layout() const;
    void place_content();
    void sync_scrollbar();

    glm::vec2 scroll_{0.0f};
    glm::vec2 applied_{0.0f};  // how far the content's offsets are moved now
    float bar_value_ = -1.0f;                     // what this view last wrote into the bar
};

// The nearest enabled scroll view at or above `object`, or nullptr.
ScrollView* enclosing_scroll_view(const GameObject& object);

}  // namespace tg
