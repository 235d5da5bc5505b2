/*
 * Draws the game's widgets as one stream of coloured triangles, in window pixels with y down.
 * draw() walks the widgets in drawing order and sets clip and turn before each; draw_object then
 * adds boxes, dials and glyphs through shape(), radial() and text(), which all end in push().
 * push() opens a new batch whenever picture, clip or shader changes, so the order is kept with few
 * state changes. flush() uploads everything once and replays the batches. fit_ must be set before
 * geometry is made, since it maps the canvas to the window.
 */
#include "desktop/ui_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <stb/stb_image.h>

#include "desktop/field_colours.h"
#include "desktop/text_layout.h"
#include "desktop/ui_turn.h"
#include "kits/tween.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace tg {

namespace {

// The third part of a_shape is the kind: 0 a plain box, 1 a glyph, 2 a box multiplied by a
// picture. The fragment shaders compare it with halfway values because it arrives as an
// interpolated float. gl_Position flips y, as pixels count down from the top and clip space counts
// up.
const char* kVertex = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_local;
layout(location = 4) in vec2 a_half;
layout(location = 5) in vec3 a_shape;
uniform vec2 u_window;
out vec2 v_uv;
out vec4 v_color;
out vec2 v_local;
out vec2 v_half;
out vec3 v_shape;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_local = a_local;
    v_half = a_half;
    v_shape = a_shape;
    gl_Position = vec4(a_pos.x / u_window.x * 2.0 - 1.0, 1.0 - a_pos.y / u_window.y * 2.0, 0.0, 1.0);
}
)";

// Rounded boxes and outlines are measured in pixels by their distance to the edge, which also
// gives smooth edges without multisampling; glyphs read their distance from the font atlas.
const char* kFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec2 v_local;
in vec2 v_half;
in vec3 v_shape;
uniform sampler2D u_atlas;
uniform sampler2D u_picture;
uniform float u_edge;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    float kind = v_shape.z;
    if (kind > 0.5 && kind < 1.5) {
        float d = texture(u_atlas, v_uv).r;
        float w = max(fwidth(d) * 0.7, 1e-4);
        c.a *= smoothstep(u_edge - w, u_edge + w, d);
    } else {
        if (kind > 1.5) c *= texture(u_picture, v_uv);
        float r = min(v_shape.x, min(v_half.x, v_half.y));
        vec2 q = abs(v_local) - v_half + vec2(r);
        float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        if (v_shape.y > 0.0) dist = abs(dist + v_shape.y * 0.5) - v_shape.y * 0.5;
        c.a *= clamp(0.5 - dist, 0.0, 1.0);
    }
    o_color = c;
}
)";

// Square boxes (most panels, backgrounds and bars) cover whole pixels as the rasterizer fills
// them, so they skip the distance: a full-screen panel costs a colour per pixel and no more.
const char* kFlatFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_shape;
uniform sampler2D u_picture;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (v_shape.z > 1.5) c *= texture(u_picture, v_uv);
    o_color = c;
}
)";

std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
}

glm::vec4 with_alpha(glm::vec4 c, float a) { return {c.r, c.g, c.b, c.a * a}; }

constexpr glm::vec4 kFocus{0.24f, 0.55f, 1.0f, 1.0f};
constexpr glm::vec4 kChoiceRing{0.95f, 0.66f, 0.0f, 1.0f};
constexpr glm::vec4 kWhite{1.0f};

}  // namespace

// Both programs share one vertex array and one vertex shader, so the attribute numbers set here
// have to match the layout locations in kVertex.
UiRenderer::UiRenderer(FontAtlas& fonts, Log& log, std::filesystem::path images_dir)
    : fonts_(fonts),
      log_(log),
      images_dir_(std::move(images_dir)),
      program_(kVertex, kFragment, "ui"),
      flat_program_(kVertex, kFlatFragment, "ui squares") {
    glBindVertexArray(vao_.id);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_.id);
    auto attr = [](GLuint i, GLint n, std::size_t offset) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
    };
    attr(0, 2, offsetof(Vertex, pos));
    attr(1, 2, offsetof(Vertex, uv));
    attr(2, 4, offsetof(Vertex, color));
    attr(3, 2, offsetof(Vertex, local));
    attr(4, 2, offsetof(Vertex, half));
    // One attribute reads three floats from radius onward, so radius, border and kind must stay
    // adjacent and in that order in Vertex.
    attr(5, 3, offsetof(Vertex, radius));
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, atlas_.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Only reserves the storage; flush() fills in the glyph pixels. Rows of one-byte pixels are
    // packed tightly, hence the unpack alignment of 1.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

UiRenderer::~UiRenderer() = default;

UiRenderer::Box UiRenderer::to_window(glm::vec2 min, glm::vec2 max) const {
    return {fit_.to_window(min), fit_.to_window(max)};
}

void UiRenderer::set_clip(std::optional<glm::ivec4> clip) { clip_ = clip; }

void UiRenderer::set_turn(const glm::mat3& reference_turn) {
    // Without a turn push() leaves positions as they are. fit_ has to be current, as the matrix is
    // built from it.
    turned_ = reference_turn != glm::mat3(1.0f);
    if (!turned_) return;
    // The same turn in window pixels: to the reference layout, turn, and back.
    glm::mat3 to_window(fit_.scale, 0.0f, 0.0f, 0.0f, fit_.scale, 0.0f, fit_.offset.x, fit_.offset.y, 1.0f);
    turn_ = to_window * reference_turn * glm::inverse(to_window);
}

// A window box as a scissor rectangle (OpenGL counts rows from the bottom), inside `within`.
glm::ivec4 UiRenderer::gl_clip(Box box, std::optional<glm::ivec4> within) const {
    // Rounds outward to keep partly covered pixels. The box's lower edge becomes the scissor's
    // origin: in a window 1080 high, rows 100 to 200 give y 880 and height 100.
    glm::ivec2 lo{static_cast<int>(std::floor(box.min.x)), fit_.window.y - static_cast<int>(std::ceil(box.max.y))};
    glm::ivec2 hi{static_cast<int>(std::ceil(box.max.x)), fit_.window.y - static_cast<int>(std::floor(box.min.y))};
    if (within) {
        lo = glm::max(lo, glm::ivec2(within->x, within->y));
        hi = glm::min(hi, glm::ivec2(within->x + within->z, within->y + within->w));
    }
    // A box that misses `within` would get a negative size, which glScissor rejects; at zero it
    // shows nothing.
    return {lo.x, lo.y, std::max(hi.x - lo.x, 0), std::max(hi.y - lo.y, 0)};
}

void UiRenderer::push(const Vertex& v, GLuint picture, bool square) {
    // A batch can grow only while all that flush() sets per batch stays the same. Only the last
    // one is tried, because joining an earlier batch would draw out of order with the shapes in
    // between.
    if (batches_.empty() || batches_.back().picture != picture || batches_.back().clip != clip_ ||
        batches_.back().square != square)
        batches_.push_back({picture, clip_, square, vertices_.size(), 0});
    vertices_.push_back(v);
    // Only the corners move: the distances to a shape's edge stay in its own, unturned box.
    if (turned_) vertices_.back().pos = glm::vec2(turn_ * glm::vec3(v.pos, 1.0f));
    ++batches_.back().count;
}

// `box` is the whole shape and `g` the part of it to cover. Edge distances and picture coordinates
// come from `box`, so a partly filled bar is a straight cut through the full one, not squeezed: 50
// filled of 200 gives uv.x from 0 to 0.25.
void UiRenderer::shape(Box box, Box g, glm::vec4 color, float radius, float border, GLuint pic) {
    if (color.a <= 0.0f || g.max.x <= g.min.x || g.max.y <= g.min.y) return;
    glm::vec2 centre = (box.min + box.max) * 0.5f, half = (box.max - box.min) * 0.5f;
    glm::vec2 size = glm::max(box.max - box.min, glm::vec2(1e-3f));
    auto v = [&](glm::vec2 p) {
        glm::vec2 uv = (p - box.min) / size;
        return Vertex{p, uv, color, p - centre, half, radius, border, pic ? 2.0f : 0.0f};
    };
    // The flat shader measures no distances, so it serves only where there is neither a rounding
    // nor an outline to cut.
    bool square = radius <= 0.0f && border <= 0.0f;
    Vertex a = v(g.min), b = v({g.max.x, g.min.y}), c = v(g.max), d = v({g.min.x, g.max.y});
    for (const Vertex& x : {a, b, c, a, c, d}) push(x, pic, square);
}

// Fills clockwise from twelve o'clock, as countdown dials read.
void UiRenderer::radial(Box box, float amount, glm::vec4 color, float radius) {
    if (amount <= 0.0f || color.a <= 0.0f) return;
    glm::vec2 centre = (box.min + box.max) * 0.5f, half = (box.max - box.min) * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f) return;
    // Angles to the box corners, so the fan follows the box edge exactly.
    std::vector<float> angles;
    const float kTau = 6.2831853f;
    // Amounts above 1 count as a full circle. The end angle joins the list below, so the last
    // slice stops exactly there and not at the nearest step; a quarter ends at 1.57.
    float end = kTau * std::min(amount, 1.0f);
    for (int i = 0; i <= 64; ++i) angles.push_back(kTau * static_cast<float>(i) / 64.0f);
    // Angles run clockwise from straight up, so the top right corner lies at atan2(half.x,
    // half.y), 0.785 for a square box, and the other three mirror it. Without them a slice
    // spanning a corner would cut it off.
    float ca = std::atan2(half.x, half.y);
    for (float corner : {ca, kTau * 0.5f - ca, kTau * 0.5f + ca, kTau - ca}) angles.push_back(corner);
    angles.push_back(end);
    std::sort(angles.begin(), angles.end());
    auto edge_point = [&](float a) {
        glm::vec2 dir{std::sin(a), -std::cos(a)};  // y down: angle 0 points up
        // The ray leaves the box at the side it meets first. Near an axis one component is almost
        // zero, and 1e9 replaces that division so the other side decides: straight up gives
        // half.y.
        float t = std::min(std::abs(dir.x) > 1e-6f ? half.x / std::abs(dir.x) : 1e9f,
                           std::abs(dir.y) > 1e-6f ? half.y / std::abs(dir.y) : 1e9f);
        return centre + dir * t;
    };
    auto v = [&](glm::vec2 p) { return Vertex{p, {0, 0}, color, p - centre, half, radius, 0.0f, 0.0f}; };
    // The fan follows a square box's edge by itself; only rounded corners need cutting.
    bool square = radius <= 0.0f;
    float prev = 0.0f;
    for (float a : angles) {
        if (a > end) break;
        // Skips the leading 0 and repeated angles, such as a corner that falls on a step, which
        // would make empty slices.
        if (a <= prev) continue;
        for (const Vertex& x : {v(centre), v(edge_point(prev)), v(edge_point(a))}) push(x, 0, square);
        prev = a;
    }
}

// Glyph metrics come at the atlas's baked size, so the sum is scaled to pixels once at the end.
float UiRenderer::text_width(const std::u32string& s, bool bold, float px) {
    float w = 0.0f;
    char32_t prev = 0;
    for (char32_t c : s) {
        w += fonts_.glyph(bold, c).advance + fonts_.kerning(bold, prev, c);
        prev = c;
    }
    return w * px / FontAtlas::kBakePx;
}

void UiRenderer::text(const std::string& s, Box box, const TextStyle& st, float x_scroll) {
    if (s.empty() || st.color.a <= 0.0f) return;
    std::u32string u = decode_utf8(s);
    glm::vec2 size = box.max - box.min;
    bool bold = st.bold;
    auto advance = [this, bold](char32_t prev, char32_t c) {
        return fonts_.glyph(bold, c).advance + fonts_.kerning(bold, prev, c);
    };
    // Pixels per baked unit. The minimum of one pixel keeps it above zero, which matters because
    // fit_text divides the width by it.
    float full = std::max(st.size * fit_.scale, 1.0f) / FontAtlas::kBakePx;
    FittedText fitted = fit_text(u, size.x, size.y, full, fonts_.line_height(bold), st.wrap, st.shrink, advance);
    const std::vector<TextLine>& lines = fitted.lines;
    float k = fitted.scale;
    TextAnchor anchor = parse_alignment(st.alignment);
    float line_h = fonts_.line_height(bold) * k;
    float block = line_h * static_cast<float>(lines.size());
    // y is the baseline: the top of the block plus the ascent. Two lines of 30 in a box 100 high
    // leave 40 over, so a centred block starts 20 down and a bottom one 40.
    float y = box.min.y + (size.y - block) * anchor.y + fonts_.ascent(bold) * k;
    for (const TextLine& line : lines) {
        float x = box.min.x + (size.x - line.width * k) * anchor.x + x_scroll;
        char32_t prev = 0;
        for (char32_t c : line.text) {
            // Kerning moves the pen before the glyph is placed and the advance after it, which
            // adds up to the same widths the lines were broken with.
            x += fonts_.kerning(bold, prev, c) * k;
            prev = c;
            const Glyph& g = fonts_.glyph(bold, c);
            if (g.size.x > 0.0f) {
                glm::vec2 p0{x + g.offset.x * k, y + g.offset.y * k};
                glm::vec2 p1 = p0 + g.size * k;
                auto v = [&](glm::vec2 p, glm::vec2 uv) {
                    // The last 1.0 marks a glyph: the shader takes its coverage from the atlas and
                    // doesn't read the box fields. With picture 0 and the full shader, glyphs can
                    // share a batch with rounded boxes that have no picture.
                    return Vertex{p, uv, st.color, {0, 0}, {1, 1}, 0.0f, 0.0f, 1.0f};
                };
                Vertex a = v(p0, g.uv0), b = v({p1.x, p0.y}, {g.uv1.x, g.uv0.y}), c2 = v(p1, g.uv1),
                       d = v({p0.x, p1.y}, {g.uv0.x, g.uv1.y});
                for (const Vertex& q : {a, b, c2, a, c2, d}) push(q, 0, false);
            }
            x += g.advance * k;
        }
        y += line_h;
    }
}

// Loads a picture at its first use and keeps it by name. It returns 0 when there is none, and
// shape() then draws the plain colour.
GLuint UiRenderer::picture(const std::string& name) {
    auto it = pictures_.find(name);
    if (it != pictures_.end()) return it->second ? it->second->id : 0;
    auto path = images_dir_ / (name + ".png");
    int w = 0, h = 0, n = 0;
    // A name with a slash or backslash counts as missing, so names can't reach into subfolders.
    // Asking for 4 channels gives RGBA whatever the file holds, as the upload below expects.
    unsigned char* data = name.find_first_of("/\\") == std::string::npos && std::filesystem::exists(path)
                              ? stbi_load(path.string().c_str(), &w, &h, &n, 4)
                              : nullptr;
    if (!data) {
        log_.info("no picture \"" + name + "\" (" + path.string() + "); drawing its colour");
        // The null entry stops a missing picture from being looked for and logged again each
        // frame.
        pictures_[name] = nullptr;
        return 0;
    }
    auto tex = std::make_unique<GlTexture>();
    glBindTexture(GL_TEXTURE_2D, tex->id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    stbi_image_free(data);
    GLuint id = tex->id;
    pictures_[name] = std::move(tex);
    return id;
}

// Components draw in a fixed order, each over the ones before: image, ring, slider, scrollbar,
// field, text. A label therefore lies over the image of the same object.
void UiRenderer::draw_object(GameObject& o, float alpha, double time) {
    // A pulsing widget (the tween kit) is drawn grown about its centre, with all that lies on it.
    PulsedRect pulsed = pulsed_rect(o, layout_rect(o));
    Rect r = pulsed.rect;
    Box b = to_window(r.min, r.max);
    glm::vec2 size = b.max - b.min;
    float s = fit_.scale * pulsed.zoom;
    bool interactable_group = group_interactable(o);

    glm::vec4 tint{1.0f};
    // Disabled wins over pressed, and a disabled group disables the button too. The tint goes to
    // the image, or to the text's background when no image is drawn.
    if (auto* btn = o.get_component<Button>(); btn && btn->enabled()) {
        if (!btn->interactable || !interactable_group) tint = btn->disabled_color;
        else if (btn->pressed) tint = btn->pressed_color;
        else tint = btn->normal_color;
    }
    bool tinted = false;

    if (auto* img = o.get_component<Image>(); img && img->enabled()) {
        tinted = true;
        glm::vec4 c = with_alpha(img->color * tint, alpha);
        float radius = img->corner_radius * s;
        GLuint pic = img->sprite.empty() ? 0 : picture(img->sprite);
        float f = std::clamp(img->fill_amount, 0.0f, 1.0f);
        std::string method = lower(img->fill_method);
        Box g = b;
        // Only the covered part shrinks: horizontal fills from the left, vertical from the bottom.
        // At 0.25, a vertical box from y 100 to 300 is covered from 250 down.
        if (method == "horizontal") g.max.x = b.min.x + size.x * f;
        else if (method == "vertical") g.min.y = b.max.y - size.y * f;
        if (method == "radial") radial(b, f, c, radius);
        else shape(b, g, c, radius, 0.0f, pic);
    }

    // An enabled animation on a widget is how a chosen avatar or flag shows: a ring that pulses
    // with the animation's clock, outside the widget so it never hides the picture.
    if (auto* an = o.get_component<Animation>(); an && an->enabled()) {
        float phase = an->length > 0.0f ? an->time / an->length : 0.0f;
        float pulse = 0.5f + 0.5f * std::cos(phase * 6.2831853f);
        // The ring stands 8 to 14 units out, widest at phase 0. Its outline is 7 wide and lies
        // inside the ring's own box, so at least 1 unit stays clear around the widget.
        float grow = (8.0f + 6.0f * pulse) * s;
        Box ring{b.min - glm::vec2(grow), b.max + glm::vec2(grow)};
        float radius = 0.0f;
        if (auto* img = o.get_component<Image>()) radius = img->corner_radius * s + grow;
        shape(ring, ring, with_alpha(kChoiceRing, alpha), radius, 7.0f * s);
    }

    if (auto* sl = o.get_component<Slider>(); sl && sl->enabled()) {
        Box track = b;
        float h = size.y;
        if (sl->track_height > 0.0f && sl->track_height * s < h) {
            float mid = (b.min.y + b.max.y) * 0.5f;
            h = sl->track_height * s;
            track = {{b.min.x, mid - h * 0.5f}, {b.max.x, mid + h * 0.5f}};
        }
        shape(track, track, with_alpha(sl->background_color, alpha), h * 0.5f);
        float inset = std::min(6.0f * s, h * 0.12f);
        Box inner{track.min + glm::vec2(inset), track.max - glm::vec2(inset)};
        float v = std::clamp(sl->normalized(), 0.0f, 1.0f);
        Box fill = inner;
        fill.max.x = inner.min.x + (inner.max.x - inner.min.x) * v;
        // With `inner` as the shape, the left end keeps the full bar's rounding while the right
        // end is cut straight. The knob, when there is one, is centred on that cut and covers it.
        shape(inner, fill, with_alpha(sl->fill_color, alpha), (inner.max.y - inner.min.y) * 0.5f);
        if (sl->interactable) {
            // A knob to drag, with a soft shadow under it.
            float d = h * 1.5f;
            glm::vec2 c{fill.max.x, (track.min.y + track.max.y) * 0.5f};
            Box knob{c - glm::vec2(d * 0.5f), c + glm::vec2(d * 0.5f)};
            Box shadow{knob.min + glm::vec2(0, 3.0f * s), knob.max + glm::vec2(0, 3.0f * s)};
            shape(shadow, shadow, {0, 0, 0, 0.25f * alpha}, d * 0.5f);
            glm::vec4 kc = interactable_group ? kWhite : glm::vec4(0.75f, 0.75f, 0.75f, 1.0f);
            shape(knob, knob, with_alpha(kc, alpha), d * 0.5f);
        }
    }

    if (auto* sb = o.get_component<Scrollbar>(); sb && sb->enabled()) {
        float thick = sb->vertical ? size.x : size.y;
        if (!o.get_component<Image>()) shape(b, b, {0, 0, 0, 0.2f * alpha}, thick * 0.5f);
        float inset = std::min(4.0f * s, thick * 0.15f);
        Box inner{b.min + glm::vec2(inset), b.max - glm::vec2(inset)};
        // The handle never gets shorter than a twentieth of the track, and it travels over what it
        // leaves free. A track of 200 with size 0.25 gives a handle of 50 and 150 to move in, so
        // value 0.5 puts it 75 along.
        float handle = std::clamp(sb->size, 0.05f, 1.0f), value = std::clamp(sb->value, 0.0f, 1.0f);
        Box hb = inner;
        if (sb->vertical) {
            // Value 1 is the top, where a list starts.
            float len = (inner.max.y - inner.min.y) * handle;
            hb.min.y = inner.min.y + (1.0f - value) * (inner.max.y - inner.min.y - len);
            hb.max.y = hb.min.y + len;
        } else {
            float len = (inner.max.x - inner.min.x) * handle;
            hb.min.x = inner.min.x + value * (inner.max.x - inner.min.x - len);
            hb.max.x = hb.min.x + len;
        }
        shape(hb, hb, with_alpha({1, 1, 1, 0.95f}, alpha), (thick - 2.0f * inset) * 0.5f);
    }

    if (auto* f = o.get_component<InputField>(); f && f->enabled()) {
        // draw() skips transparent and scrolled-out widgets before this point, so their fields are
        // not recorded.
        record_field(*f, b);
        if (!o.get_component<Image>()) shape(b, b, with_alpha(kWhite, alpha), 16.0f * s);
        if (f->focused) shape(b, b, with_alpha(kFocus, alpha), 16.0f * s, 4.0f * s);
        float pad = 24.0f * s;
        Box inner{{b.min.x + pad, b.min.y}, {b.max.x - pad, b.max.y}};
        // The composition shows where it will be typed, underlined until it is.
        std::string shown = f->text + f->composition;
        bool empty = shown.empty();
        TextStyle st;
        st.size = static_cast<float>(f->font_size);
        // Left-aligned on one unbroken line, because scroll, underline and caret are all measured
        // from the left edge.
        st.alignment = "left";
        st.wrap = false;
        st.shrink = false;
        st.color = with_alpha(empty ? kFieldPlaceholder : kFieldText, alpha);
        if (!f->interactable || !interactable_group) st.color.a *= 0.6f;
        float px = st.size * s;
        float typed = f->text.empty() ? 0.0f : text_width(decode_utf8(f->text), false, px);
        float w = f->composition.empty() ? typed : text_width(decode_utf8(shown), false, px);
        // Long names scroll so the end being typed stays in view.
        float scroll = std::min(0.0f, (inner.max.x - inner.min.x) - w - 4.0f * s);
        // Keeps scrolled letters out of the padding. It has to be undone at the end of this block,
        // or the object's own text would be cut to the same box.
        set_clip(gl_clip(inner, object_clip_));
        text(empty ? f->placeholder : shown, inner, st, empty ? 0.0f : scroll);
        if (!f->composition.empty()) {
            float y = (b.min.y + b.max.y) * 0.5f + px * 0.55f;
            Box line{{inner.min.x + typed + scroll, y}, {inner.min.x + w + scroll, y + std::max(2.0f * s, 1.0f)}};
            shape(line, line, with_alpha(kFieldText, alpha), 0.0f);
        }
        if (f->focused && std::fmod(time, 1.0) < 0.6) {
            float cx = inner.min.x + w + scroll + 2.0f * s;
            float ch = px * 1.1f, cy = (b.min.y + b.max.y) * 0.5f;
            Box caret{{cx, cy - ch * 0.5f}, {cx + 3.0f * s, cy + ch * 0.5f}};
            shape(caret, caret, with_alpha(kFieldText, alpha), 0.0f);
        }
        set_clip(object_clip_);
    }

    if (auto* t = o.get_component<Text>(); t && t->enabled()) {
        // An image has already taken the tint, and using it here as well would apply it twice.
        if (t->background.a > 0.0f) shape(b, b, with_alpha(t->background * (tinted ? glm::vec4(1.0f) : tint), alpha), 0.0f);
        TextStyle st;
        st.size = static_cast<float>(t->font_size) * pulsed.zoom;
        st.color = with_alpha(t->color, alpha);
        st.alignment = t->alignment;
        st.bold = t->bold;
        st.wrap = t->wrap;
        text(t->text, b, st);
    }
}

// The part of the field that shows: its box inside the clip it is drawn with.
void UiRenderer::record_field(const InputField& f, Box b) {
    if (object_clip_) {
        const glm::ivec4& c = *object_clip_;
        // The clip counts rows from the bottom, so its top edge is turned back: y 880 and height
        // 100 in a window 1080 high start at row 100.
        glm::vec2 lo{static_cast<float>(c.x), static_cast<float>(fit_.window.y - c.y - c.w)};
        glm::vec2 hi = lo + glm::vec2(static_cast<float>(c.z), static_cast<float>(c.w));
        b.min = glm::max(b.min, lo);
        b.max = glm::min(b.max, hi);
    }
    if (b.max.x <= b.min.x || b.max.y <= b.min.y) return;
    // The entry holds a bare pointer, so the list must be used before the field is destroyed;
    // draw() starts it afresh.
    fields_.push_back({&f, b.min, b.max});
}

// A dark rounded box near the bottom, over everything, fading out in its last half second.
void UiRenderer::draw_notice(const UiNotice& n, double time) {
    // With 0.25 seconds left this is 0.5. Once the time has passed it is 0, and shape() and text()
    // then add nothing.
    float alpha = static_cast<float>(std::clamp((n.until - time) / 0.5, 0.0, 1.0));
    glm::vec2 size{960.0f, 120.0f}, centre{fit_.canvas.x * 0.5f, fit_.canvas.y - 170.0f};
    Box b = to_window(centre - size * 0.5f, centre + size * 0.5f);
    set_clip(area_clip_);
    shape(b, b, {0.05f, 0.07f, 0.12f, 0.88f * alpha}, 28.0f * fit_.scale);
    TextStyle st;
    st.size = 44.0f;
    st.color = with_alpha(kWhite, alpha);
    st.bold = true;
    st.wrap = false;
    Box inner{b.min + glm::vec2(24.0f * fit_.scale, 0.0f), b.max - glm::vec2(24.0f * fit_.scale, 0.0f)};
    text(n.text, inner, st);
}

void UiRenderer::draw(const Engine& engine, const CanvasFit& fit, const UiNotice* notice) {
    // Comes first, as to_window(), set_turn() and gl_clip() all read it.
    fit_ = fit;
    vertices_.clear();
    batches_.clear();
    fields_.clear();
    glm::ivec4 area = fit.gl_area();
    area_clip_ = area;
    clip_ = area_clip_;
    double time = engine.time().unscaled_time;
    for (GameObject* o : ui_draw_order(engine)) {
        float alpha = group_alpha(*o);
        if (alpha <= 0.0f) continue;
        // Inside a scroll view only what lies in its box shows.
        object_clip_ = area_clip_;
        if (std::optional<Rect> box = ui_clip_rect(*o)) {
            Rect r = layout_rect(*o);
            // Both boxes are in canvas units here. Touching edges count as outside, so a row that
            // begins exactly where the view ends is skipped.
            if (r.max.x <= box->min.x || r.min.x >= box->max.x || r.max.y <= box->min.y || r.min.y >= box->max.y)
                continue;
            object_clip_ = gl_clip(to_window(box->min, box->max), area_clip_);
        }
        set_clip(object_clip_);
        set_turn(widget_turn(*o));
        draw_object(*o, std::min(alpha, 1.0f), time);
    }
    // The last widget's turn and clip are still set and would act on the notice.
    set_turn(glm::mat3(1.0f));
    set_clip(area_clip_);
    if (notice) draw_notice(*notice, time);
    flush(area);
}

void UiRenderer::draw_turn_sideways(const CanvasFit& window_fit) {
    // Laid out on a canvas 1080 wide of the window's own shape, so it fills the upright screen.
    glm::vec2 w = glm::max(glm::vec2(window_fit.window), glm::vec2(1.0f));
    fit_ = window_fit;
    // A window of 540 by 960 gives scale 0.5 and a canvas of 1080 by 1920. The minimum of one
    // pixel above keeps the divisions finite for a window of no size.
    fit_.scale = w.x / 1080.0f;
    fit_.canvas = w / fit_.scale;
    fit_.offset = glm::vec2(0.0f);
    vertices_.clear();
    batches_.clear();
    glm::ivec4 area{0, 0, window_fit.window.x, window_fit.window.y};
    area_clip_ = clip_ = object_clip_ = area;
    set_turn(glm::mat3(1.0f));
    glm::vec2 c = fit_.canvas * 0.5f;
    const glm::vec4 navy{0.106f, 0.165f, 0.286f, 1.0f}, card{0.957f, 0.965f, 0.984f, 1.0f};
    const glm::vec4 amber{0.949f, 0.663f, 0.0f, 1.0f};
    Box all = to_window({0.0f, 0.0f}, fit_.canvas);
    shape(all, all, navy, 0.0f);
    // A phone lying on its side, above the line.
    glm::vec2 phone{520.0f, 280.0f}, at{c.x, c.y - 260.0f};
    Box body = to_window(at - phone * 0.5f, at + phone * 0.5f);
    shape(body, body, card, 44.0f * fit_.scale);
    Box glass = to_window(at - phone * 0.5f + 28.0f, at + phone * 0.5f - 28.0f);
    shape(glass, glass, amber, 20.0f * fit_.scale);
    TextStyle st;
    st.size = 76.0f;
    st.color = card;
    st.bold = true;
    text(kTurnSideways, to_window({60.0f, c.y - 40.0f}, {fit_.canvas.x - 60.0f, c.y + 200.0f}), st);
    flush(area);
}

void UiRenderer::flush(glm::ivec4 area) {
    if (vertices_.empty()) return;

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlas_.id);
    // Comes after all text is laid out, so the glyphs looked up for this frame are in the texture
    // before it is sampled. The whole atlas is sent, but only when it reports a change.
    if (fonts_.take_dirty()) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, FontAtlas::kSize, GL_RED, GL_UNSIGNED_BYTE,
                        fonts_.pixels().data());
    }
    upload_stream(vbo_.id, vertices_.data(), vertices_.size() * sizeof(Vertex), capacity_);
    glViewport(0, 0, fit_.window.x, fit_.window.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Colours are not premultiplied, so they are scaled by their alpha here. Alpha itself uses a
    // factor of one, which keeps an opaque target opaque: a + 1 * (1 - a) is 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    flat_program_.use();
    flat_program_.set("u_window", glm::vec2(fit_.window));
    flat_program_.set("u_picture", 1);
    // program_ must be the last one put to use before the loop, which starts with `square` false
    // and switches programs only on a change.
    program_.use();
    program_.set("u_window", glm::vec2(fit_.window));
    program_.set("u_atlas", 0);
    program_.set("u_picture", 1);
    program_.set("u_edge", FontAtlas::kEdge);
    glBindVertexArray(vao_.id);
    bool square = false;
    for (const Batch& bt : batches_) {
        if (bt.square != square) {
            square = bt.square;
            (square ? flat_program_ : program_).use();
        }
        glm::ivec4 c = bt.clip.value_or(area);
        glScissor(c.x, c.y, std::max(c.z, 0), std::max(c.w, 0));
        // Pictures go to unit 1, so the atlas stays bound on unit 0 for glyph batches in between.
        // Batches with picture 0 hold shapes whose kind never samples it.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, bt.picture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(bt.first), static_cast<GLsizei>(bt.count));
    }
    // Later texture binds expect unit 0, and a scissor left on would also cut later clears.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
}

}  // namespace tg
