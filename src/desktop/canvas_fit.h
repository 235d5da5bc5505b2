#pragma once
// The game area: the 1920x1080 reference layout scaled into the window with its aspect kept,
// centred between bars. The world's camera viewports are fractions of this area too, so mirrors
// and the minimap stay lined up with the frames the UI draws around them.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "platform/ui.h"

namespace tg {

struct CanvasFit {
    glm::ivec2 window{0};
    float scale = 1.0f;
    glm::vec2 offset{0.0f};  // window pixels of the reference origin, y down

    glm::vec2 to_window(glm::vec2 reference) const { return offset + reference * scale; }
    glm::vec2 to_reference(glm::vec2 pixel) const { return (pixel - offset) / scale; }
    // The area as an OpenGL viewport: x, y from the bottom left, width, height.
    glm::ivec4 gl_area() const {
        glm::vec2 size = kReferenceSize * scale;
        int x = static_cast<int>(std::lround(offset.x)), w = static_cast<int>(std::lround(size.x));
        int h = static_cast<int>(std::lround(size.y));
        int y = window.y - static_cast<int>(std::lround(offset.y)) - h;
        return {x, y, w, h};
    }
};

inline CanvasFit fit_canvas(glm::ivec2 window) {
    CanvasFit f;
    f.window = window;
    glm::vec2 w(std::max(window.x, 1), std::max(window.y, 1));
    f.scale = std::min(w.x / kReferenceSize.x, w.y / kReferenceSize.y);
    f.offset = (w - kReferenceSize * f.scale) * 0.5f;
    return f;
}

}  // namespace tg
