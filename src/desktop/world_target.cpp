#include "desktop/world_target.h"

#include <algorithm>
#include <string>

namespace tg {

namespace {

// The multisampled picture's colour format. WebGL resolves it only into the same format, and the
// page's canvas has no alpha.
#ifdef __EMSCRIPTEN__
constexpr GLenum kSampledColor = GL_RGB8;
#else
constexpr GLenum kSampledColor = GL_RGBA8;
#endif

// One triangle over the whole window, from the vertex number alone.
const char* kFilterVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The edge filter. Flat-shaded low-poly faces meet in hard steps; where a pixel's brightness
// differs from its surroundings', it is mixed with them, by how much it differs; flat faces and
// their soft fog stay as they are. The surroundings are read as averages of 2x2 pixels, one
// bilinear read each at the pixel's corners: a software rasteriser runs every branch of a block of
// pixels, so it is the number of reads per pixel that costs, not what is skipped. Fast reads two
// opposite corners; Full reads all four, which smooths symmetrically and sees every edge's slope.
const char* kFilterFragment = R"(
uniform sampler2D u_picture;
out vec4 o_color;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec2 texel = 1.0 / vec2(textureSize(u_picture, 0));
    vec2 uv = gl_FragCoord.xy * texel;
    vec3 c = texelFetch(u_picture, ivec2(gl_FragCoord.xy), 0).rgb;
    float lc = luma(c);
    vec3 ne = textureLod(u_picture, uv + 0.5 * texel, 0.0).rgb;
    vec3 sw = textureLod(u_picture, uv - 0.5 * texel, 0.0).rgb;
#ifdef FULL
    vec3 nw = textureLod(u_picture, uv + vec2(-0.5, 0.5) * texel, 0.0).rgb;
    vec3 se = textureLod(u_picture, uv + vec2(0.5, -0.5) * texel, 0.0).rgb;
    // A tent over the 3x3 neighbourhood, the pixel itself a quarter of it.
    vec3 around = 0.25 * (ne + sw + nw + se);
    float differs = max(max(abs(luma(ne) - lc), abs(luma(sw) - lc)), max(abs(luma(nw) - lc), abs(luma(se) - lc)));
    float strength = 1.0;
#else
    vec3 around = 0.5 * (ne + sw);
    float differs = max(abs(luma(ne) - lc), abs(luma(sw) - lc));
    float strength = 0.85;
#endif
    // A corner average holds a neighbour at a quarter or half its weight: a step of brightness d
    // between neighbours moves it by d/4 to d/2.
    float hi = max(lc, luma(around));
    float w = smoothstep(max(0.01, 0.03 * hi), max(0.04, 0.12 * hi), differs) * strength;
    o_color = vec4(mix(c, around, w), 1.0);
}
)";

std::string filter_source(FilterQuality q) {
    return std::string(q == FilterQuality::Full ? "#define FULL 1\n" : "") + kFilterFragment;
}

}  // namespace

WorldTarget::WorldTarget() = default;
WorldTarget::~WorldTarget() { release(); }

GlProgram& WorldTarget::filter(FilterQuality q) {
    auto& p = q == FilterQuality::Full ? full_ : fast_;
    if (!p) {
        std::string source = filter_source(q);
        p = std::make_unique<GlProgram>(kFilterVertex, source.c_str(), "edge filter");
        p->use();
        p->set("u_picture", 0);
    }
    return *p;
}

void WorldTarget::release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_rb_) glDeleteRenderbuffers(1, &color_rb_);
    if (color_tex_) glDeleteTextures(1, &color_tex_);
    if (depth_rb_) glDeleteRenderbuffers(1, &depth_rb_);
    fbo_ = color_rb_ = color_tex_ = depth_rb_ = 0;
    size_ = glm::ivec2(0);
    made_ = {};
}

bool WorldTarget::make(glm::ivec2 window, const SmoothingChoice& choice) {
    release();
    bool sampled = choice.kind == EdgeSmoothing::Multisample;
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &depth_rb_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (sampled) {
        glGenRenderbuffers(1, &color_rb_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_rb_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, choice.samples, kSampledColor, window.x, window.y);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_rb_);
    } else {
        glGenTextures(1, &color_tex_);
        glBindTexture(GL_TEXTURE_2D, color_tex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, window.x, window.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_tex_, 0);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depth_rb_);
    if (sampled) glRenderbufferStorageMultisample(GL_RENDERBUFFER, choice.samples, GL_DEPTH_COMPONENT24, window.x, window.y);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, window.x, window.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_rb_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        release();
        return false;
    }
    size_ = window;
    made_ = choice;
    return true;
}

EdgeSmoothing WorldTarget::bind(glm::ivec2 window, const SmoothingChoice& asked) {
    SmoothingChoice choice = asked;
    if (choice.kind == EdgeSmoothing::Multisample) {
        if (max_samples_ < 0) {
            GLint n = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &n);
            max_samples_ = n;
        }
        choice.samples = std::min(choice.samples, max_samples_);
        if (choice.samples <= 0) choice = {};
    }
    if (choice.kind == EdgeSmoothing::Filter) {
        choice.samples = 0;
        try {
            filter(choice.filter);
        } catch (const std::exception&) {
            broken_[static_cast<int>(EdgeSmoothing::Filter)] = true;
        }
    }
    if (choice.kind == EdgeSmoothing::None || broken_[static_cast<int>(choice.kind)] || window.x <= 0 || window.y <= 0)
        return EdgeSmoothing::None;
    if (!fbo_ || size_ != window || !(made_ == choice)) {
        // The filter's two qualities share one picture.
        bool same_picture = fbo_ && size_ == window && made_.kind == EdgeSmoothing::Filter &&
                            choice.kind == EdgeSmoothing::Filter;
        if (same_picture) {
            made_ = choice;
        } else if (!make(window, choice)) {
            broken_[static_cast<int>(choice.kind)] = true;
            return EdgeSmoothing::None;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return made_.kind;
}

void WorldTarget::present(glm::ivec2 window) {
    glDisable(GL_SCISSOR_TEST);
    if (made_.kind == EdgeSmoothing::Multisample) {
        // The samples resolve into the window's picture, which the UI then draws over.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, window.x, window.y, 0, 0, window.x, window.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window.x, window.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    filter(made_.filter).use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, color_tex_);
    glBindVertexArray(empty_vao_.id);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
}

void WorldTarget::stretch(glm::ivec2 window) {
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, window.x, window.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace tg
