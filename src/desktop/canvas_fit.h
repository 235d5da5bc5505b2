#pragma once
// The game area: the UI's canvas (1920x1080 widened or heightened to the window's shape, see
// platform/ui.h) scaled to fill the window. The world's camera viewports are placed by the same
// rule as the UI's panels, so mirrors and the minimap stay lined up with the frames drawn round them.
#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "platform/ui.h"

namespace tg {

struct CanvasFit {
    glm::ivec2 window{0};
    glm::vec2 canvas = kReferenceSize;  // reference pixels across the window
    float scale = 1.0f;
    glm::vec2 offset{0.0f};  // window pixels of the reference origin, y down

    glm::vec2 to_window(glm::vec2 reference) const { return offset + reference * scale; }
    glm::vec2 to_reference(glm::vec2 pixel) const { return (pixel - offset) / scale; }
    // A reference rectangle as an OpenGL viewport: x, y from the bottom left, width, height.
    glm::ivec4 gl_rect(Rect r) const {
        glm::vec2 lo = to_window(r.min), hi = to_window(r.max);
        int x = static_cast<int>(std::lround(lo.x)), w = static_cast<int>(std::lround(hi.x)) - x;
        int top = static_cast<int>(std::lround(lo.y)), h = static_cast<int>(std::lround(hi.y)) - top;
        return {x, window.y - top - h, w, h};
    }
    // The whole canvas as an OpenGL viewport.
    glm::ivec4 gl_area() const { return gl_rect({{0.0f, 0.0f}, canvas}); }
};

// The canvas `screen` in a window of `window` pixels: it fills a landscape window; an upright one
// keeps the 1920x1080 canvas centred (under the notice that asks to turn the phone).
inline CanvasFit fit_canvas(glm::ivec2 window, const Screen& screen = Screen{}) {
    CanvasFit f;
    f.window = window;
    glm::vec2 w(std::max(window.x, 1), std::max(window.y, 1));
    f.canvas = screen.canvas;
    f.scale = std::min(w.x / f.canvas.x, w.y / f.canvas.y);
    f.offset = (w - f.canvas * f.scale) * 0.5f;
    return f;
}

}  // namespace tg
