#pragma once
// The picture the world view is drawn into before it reaches the window: multisampled (resolved
// into the window afterwards), or plain and then passed through the edge filter into the window.
// The UI is drawn over the window's picture afterwards, so its text is never filtered.
#include <memory>

#include <glm/glm.hpp>

#include "desktop/edge_smoothing.h"
#include "desktop/gl_util.h"

namespace tg {

class WorldTarget {
public:
    WorldTarget();
    ~WorldTarget();
    WorldTarget(const WorldTarget&) = delete;
    WorldTarget& operator=(const WorldTarget&) = delete;

    // Binds a picture of the window's size for `choice`. Returns what is in use: None (the
    // window's own picture is bound) when the choice is none or the driver cannot make it.
    EdgeSmoothing bind(glm::ivec2 window, const SmoothingChoice& choice);
    // Puts the bound picture into the window's: the samples resolved, or the edge filter run.
    void present(glm::ivec2 window);
    // Puts a bound plain picture of another size into the window's, stretched and unfiltered
    // (a lowered resolution).
    void stretch(glm::ivec2 window);

private:
    void release();
    bool make(glm::ivec2 window, const SmoothingChoice& choice);
    GlProgram& filter(FilterQuality q);

    GLuint fbo_ = 0, color_rb_ = 0, color_tex_ = 0, depth_rb_ = 0;
    glm::ivec2 size_{0};
    SmoothingChoice made_;
    int max_samples_ = -1;  // asked of the driver once
    bool broken_[3] = {false, false, false};  // a kind the driver refused: not tried every frame
    std::unique_ptr<GlProgram> fast_, full_;
    GlVertexArray empty_vao_;  // the filter's triangle needs no vertex data, but core GL a vertex array
};

}  // namespace tg
