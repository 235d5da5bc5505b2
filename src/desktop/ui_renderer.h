#pragma once
// Draws the canvases: panels, images with their fills, texts, buttons in their states, sliders,
// input fields and scroll bars, with canvas-group opacity, in hierarchy order. A turned widget
// (the steering wheel) is drawn turned, with everything on it.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/canvas_fit.h"
#include "desktop/font_atlas.h"
#include "desktop/gl_util.h"

namespace tg {

class Engine;
class GameObject;
class InputField;
class Log;

// A short line the desktop shows over the game (a share copied to the clipboard), until a time
// of the engine's unscaled clock.
struct UiNotice {
    std::string text;
    double until = 0.0;
};

// Where an input field was drawn: the part of it that shows, in window pixels (the drawable's).
struct DrawnField {
    const InputField* field = nullptr;  // valid until the engine's next frame
    glm::vec2 min{0.0f}, max{0.0f};
};

class UiRenderer {
public:
    // Pictures are PNG files `images_dir`/NAME.png; an image whose picture is missing draws its colour.
    UiRenderer(FontAtlas& fonts, Log& log, std::filesystem::path images_dir);
    ~UiRenderer();
    void draw(const Engine& engine, const CanvasFit& fit, const UiNotice* notice = nullptr);
    // The screen a phone held upright shows instead of the game: a turned phone and a line.
    void draw_turn_sideways(const CanvasFit& fit);
    static constexpr const char* kTurnSideways = "Turn your phone sideways";
    int last_vertex_count() const { return static_cast<int>(vertices_.size()); }
    // The input fields the last draw showed, back to front: where a keyboard's text goes in.
    const std::vector<DrawnField>& drawn_fields() const { return fields_; }

    struct Vertex {
        glm::vec2 pos;    // window pixels
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec2 local;  // from the centre of the shape's box, window pixels
        glm::vec2 half;   // half size of that box
        float radius;     // corner radius
        float border;     // outline width; 0 fills
        float kind;       // 0 shape, 1 glyph, 2 picture
    };

private:
    struct Box {
        glm::vec2 min, max;
    };
    struct Batch {
        GLuint picture = 0;
        std::optional<glm::ivec4> clip;
        bool square = false;  // drawn without the distance to a rounded edge
        std::size_t first = 0, count = 0;
    };
    struct TextStyle {
        float size = 36.0f;  // reference pixels
        glm::vec4 color{1.0f};
        std::string alignment = "center";
        bool bold = false;
        bool wrap = true;
        bool shrink = true;  // shrink to fit the box rather than spill out of it
    };

    void draw_object(GameObject& o, float alpha, double time);
    void draw_notice(const UiNotice& notice, double time);
    void record_field(const InputField& field, Box box);
    void flush(glm::ivec4 area);
    void shape(Box sdf_box, Box geometry, glm::vec4 color, float radius, float border = 0.0f, GLuint picture = 0);
    void radial(Box box, float amount, glm::vec4 color, float radius);
    void text(const std::string& s, Box box, const TextStyle& style, float x_scroll = 0.0f);
    float text_width(const std::u32string& s, bool bold, float px);
    void push(const Vertex& v, GLuint picture, bool square);
    void set_clip(std::optional<glm::ivec4> clip);
    // The turn of the widget being drawn (reference pixels), applied to every corner pushed.
    void set_turn(const glm::mat3& reference_turn);
    glm::ivec4 gl_clip(Box box, std::optional<glm::ivec4> within) const;
    Box to_window(glm::vec2 min, glm::vec2 max) const;
    GLuint picture(const std::string& name);

    FontAtlas& fonts_;
    Log& log_;
    std::filesystem::path images_dir_;
    GlProgram program_;
    GlProgram flat_program_;
    GlVertexArray vao_;
    GlBuffer vbo_;
    std::size_t capacity_ = 0;
    GlTexture atlas_;
    std::map<std::string, std::unique_ptr<GlTexture>> pictures_;  // null: missing, reported once
    std::vector<Vertex> vertices_;
    std::vector<Batch> batches_;
    std::vector<DrawnField> fields_;
    std::optional<glm::ivec4> clip_;
    std::optional<glm::ivec4> area_clip_;
    std::optional<glm::ivec4> object_clip_;  // the one being drawn: the game area or its scroll view
    CanvasFit fit_;
    glm::mat3 turn_{1.0f};  // window pixels
    bool turned_ = false;
};

}  // namespace tg
