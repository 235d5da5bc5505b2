/*
 * Bakes characters of two TrueType faces into one square picture of distance values, on demand. A
 * lookup tries the face's own map first; a miss rasterises the glyph, places it at the pen and
 * remembers it. Both faces share the pen, the row height and the pixels. The pen only moves
 * forward, row by row, so a placed glyph keeps its texture coordinates for good.
 */
#include "desktop/font_atlas.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb/stb_truetype.h>

namespace tg {

namespace {
constexpr int kPad = 6;
// Has to stay equal to kEdge in the header times 255.
constexpr unsigned char kOnEdge = 180;
// 180 / 6 is 30 levels a pixel: the value reaches 0 six pixels outside the outline, just where the
// padding ends, and 255 two and a half pixels inside.
constexpr float kDistScale = 180.0f / kPad;
}  // namespace

struct FontAtlas::Face {
    // info points into these bytes, so they must stay unchanged for as long as it is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float scale = 1.0f;
    float ascent = 0.0f, descent = 0.0f, gap = 0.0f;
    // References handed out by glyph() survive later bakes, because an unordered_map never moves
    // its elements.
    std::unordered_map<char32_t, Glyph> glyphs;
};

std::filesystem::path default_font(bool bold) {
    return bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf" : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

FontAtlas::FontAtlas(const std::filesystem::path& regular, const std::filesystem::path& bold)
    : pixels_(static_cast<std::size_t>(kSize) * kSize, 0) {
    const std::filesystem::path* paths[2] = {&regular, &bold};
    for (int i = 0; i < 2; ++i) {
        auto f = std::make_unique<Face>();
        std::ifstream in(*paths[i], std::ios::binary);
        f->data.assign(std::istreambuf_iterator<char>(in), {});
        // A missing file also ends up here, as an empty buffer.
        if (f->data.empty() || !stbtt_InitFont(&f->info, f->data.data(), stbtt_GetFontOffsetForIndex(f->data.data(), 0)))
            throw std::runtime_error("cannot read the font " + paths[i]->string() + " (Debian package fonts-dejavu-core)");
        f->scale = stbtt_ScaleForMappingEmToPixels(&f->info, kBakePx);
        int a = 0, d = 0, g = 0;
        stbtt_GetFontVMetrics(&f->info, &a, &d, &g);
        f->ascent = static_cast<float>(a) * f->scale;
        f->descent = static_cast<float>(d) * f->scale;
        f->gap = static_cast<float>(g) * f->scale;
        faces_[i] = std::move(f);
    }
    // Glyphs are baked when a text first needs them: baking the whole printable set up front
    // would hold the window's first frame back by tens of milliseconds.
}

// Defined here, where Face is complete, as unique_ptr needs to delete it.
FontAtlas::~FontAtlas() = default;

const Glyph& FontAtlas::glyph(bool bold, char32_t c) {
    Face& f = *faces_[bold ? 1 : 0];
    auto it = f.glyphs.find(c);
    if (it != f.glyphs.end()) return it->second;
    return bake(f, c);
}

const Glyph& FontAtlas::bake(Face& f, char32_t c) {
    int index = stbtt_FindGlyphIndex(&f.info, static_cast<int>(c));
    if (index == 0 && c != 0xFFFD && c != U'?') {
        // Characters the face lacks show as the replacement mark.
        const Glyph& g = glyph(&f == faces_[1].get(), stbtt_FindGlyphIndex(&f.info, 0xFFFD) ? 0xFFFD : U'?');
        return f.glyphs[c] = g;
    }
    Glyph g;
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &adv, &lsb);
    g.advance = static_cast<float>(adv) * f.scale;
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* sdf = stbtt_GetGlyphSDF(&f.info, f.scale, index, kPad, kOnEdge, kDistScale, &w, &h, &xo, &yo);
    if (sdf && w > 0 && h > 0) {
        // A glyph 40 wide at pen 2010 would need 2051 columns, so it starts a new row. The spare
        // pixel keeps neighbours apart when the texture is filtered.
        if (pen_x_ + w + 1 > kSize) {
            pen_x_ = 1;
            pen_y_ += row_h_ + 1;
            row_h_ = 0;
        }
        // Without room below, the glyph keeps size zero but still has its advance.
        if (pen_y_ + h + 1 <= kSize) {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pixels_[static_cast<std::size_t>(pen_y_ + y) * kSize + static_cast<std::size_t>(pen_x_ + x)] =
                        sdf[y * w + x];
            g.offset = {static_cast<float>(xo), static_cast<float>(yo)};
            g.size = {static_cast<float>(w), static_cast<float>(h)};
            g.uv0 = glm::vec2(static_cast<float>(pen_x_), static_cast<float>(pen_y_)) / static_cast<float>(kSize);
            g.uv1 = glm::vec2(static_cast<float>(pen_x_ + w), static_cast<float>(pen_y_ + h)) / static_cast<float>(kSize);
            pen_x_ += w + 1;
            row_h_ = std::max(row_h_, h);
            dirty_ = true;
        }
    }
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    return f.glyphs[c] = g;
}

float FontAtlas::kerning(bool bold, char32_t a, char32_t b) const {
    // Zero stands for no previous character.
    if (!a) return 0.0f;
    const Face& f = *faces_[bold ? 1 : 0];
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&f.info, static_cast<int>(a), static_cast<int>(b))) * f.scale;
}

float FontAtlas::ascent(bool bold) const { return faces_[bold ? 1 : 0]->ascent; }

float FontAtlas::line_height(bool bold) const {
    const Face& f = *faces_[bold ? 1 : 0];
    // descent is negative below the baseline, so subtracting it adds its depth.
    return f.ascent - f.descent + f.gap;
}

}  // namespace tg
