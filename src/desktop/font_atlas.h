#pragma once
// The UI's two faces (regular and bold) as signed-distance glyphs in one texture, so one bake
// stays sharp from small labels to the splash title. Glyphs are baked on first use.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

struct Glyph {
    glm::vec2 offset{0.0f};  // top-left from the pen on the baseline, y down, in bake pixels
    glm::vec2 size{0.0f};    // bake pixels; zero for blanks
    glm::vec2 uv0{0.0f}, uv1{0.0f};
    float advance = 0.0f;    // bake pixels
};

class FontAtlas {
public:
    static constexpr float kBakePx = 48.0f;           // em size of the bake
    static constexpr float kEdge = 180.0f / 255.0f;  // distance value on the outline
    static constexpr int kSize = 2048;

    // Throws std::runtime_error when a font file is missing or unreadable.
    FontAtlas(const std::filesystem::path& regular, const std::filesystem::path& bold);
    ~FontAtlas();

    const Glyph& glyph(bool bold, char32_t c);
    float kerning(bool bold, char32_t a, char32_t b) const;  // bake pixels
    float ascent(bool bold) const;                            // bake pixels above the baseline
    float line_height(bool bold) const;                       // bake pixels

    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // True once after glyphs were added, so the texture is uploaded only when it changed.
    bool take_dirty() {
        bool d = dirty_;
        dirty_ = false;
        return d;
    }

private:
    struct Face;
    const Glyph& bake(Face& face, char32_t c);

    std::unique_ptr<Face> faces_[2];
    std::vector<std::uint8_t> pixels_;
    int pen_x_ = 1, pen_y_ = 1, row_h_ = 0;
    bool dirty_ = true;
};

// Default DejaVu locations on Debian.
std::filesystem::path default_font(bool bold);

}  // namespace tg
