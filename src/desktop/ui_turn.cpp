#include "desktop/ui_turn.h"

#include <cmath>

#include "platform/game_object.h"
#include "platform/ui.h"

namespace tg {

float screen_turn_degrees(const glm::quat& rotation) {
    glm::vec3 x = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    if (std::abs(x.x) < 1e-6f && std::abs(x.y) < 1e-6f) return 0.0f;  // turned edge-on: no screen turn
    // Counter-clockwise with y up is clockwise-negative once y grows downwards.
    return -glm::degrees(std::atan2(x.y, x.x));
}

glm::mat3 widget_turn(const GameObject& widget) {
    glm::mat3 m(1.0f);
    for (const GameObject* o = &widget; o && !o->get_component<Canvas>(); o = o->parent()) {
        float degrees = screen_turn_degrees(o->transform().rotation);
        if (std::abs(degrees) < 1e-4f) continue;
        float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
        glm::vec2 p = layout_rect(*o).center();
        // About p: move p to the origin, turn (clockwise on a y-down screen), move back.
        glm::mat3 turn(c, s, 0.0f, -s, c, 0.0f, p.x - c * p.x + s * p.y, p.y - s * p.x - c * p.y, 1.0f);
        m = turn * m;
    }
    return m;
}

}  // namespace tg
