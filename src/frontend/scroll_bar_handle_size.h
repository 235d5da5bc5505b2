#pragma once
// Keeps the handle of the scroll bar on the same object at one size, however long the list is.
#include <optional>

#include "platform/component.h"

namespace tg {

class ScrollBarHandleSize : public Component {
    TG_COMPONENT(ScrollBarHandleSize)
public:
    static constexpr float kHandleSize = 0.06f;  // of the track

    void on_enable() override;
    void update() override;
    void on_disable() override;

    std::optional<FieldProblem> check_scene_data() const override;

    template <class V>
    void describe(V&) {}
};

}  // namespace tg
