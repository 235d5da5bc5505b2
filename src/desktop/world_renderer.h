#pragma once
// Draws the scene's render components (meshes, lines) through each enabled camera.
#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/canvas_fit.h"
#include "desktop/edge_smoothing.h"
#include "desktop/gl_util.h"
#include "desktop/primitive_mesh.h"
#include "desktop/static_batches.h"
#include "desktop/world_target.h"

namespace tg {

class Engine;
class Camera;

struct WorldStats {
    int cameras = 0;
    int meshes = 0;   // every mesh renderer drawn, batched or not
    int batched = 0;  // of those, drawn by static batches
    int lines = 0;
    EdgeSmoothing smoothing = EdgeSmoothing::None;  // how this frame's edges were smoothed
};

class WorldRenderer {
public:
    WorldRenderer();
    ~WorldRenderer();
    // Clears the window and draws every enabled camera in depth order into its viewport: a
    // fraction of the 1920x1080 design, placed on the canvas `fit` as the UI's panels are.
    WorldStats draw(const Engine& engine, glm::ivec2 window, const CanvasFit& fit);
    // The share of the window's pixels the world is drawn at (0.25..1), scaled up to the window
    // afterwards; below 1 the world is drawn without anti-aliasing.
    void set_render_scale(float scale) { render_scale_ = scale; }
    float render_scale() const { return render_scale_; }
    // Static meshes merged into batches (on unless switched off); off draws each on its own.
    void set_static_batching(bool on);
    bool static_batching() const { return batching_; }
    // Whether the driver rasterises on the processor (from its name, at start); the edge filter
    // stands in for multisampling there. Benchmarks set it to compare the two on one driver.
    void set_software_rasteriser(bool on) { software_ = on; }
    bool software_rasteriser() const { return software_; }

    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        Primitive kind;
        glm::vec3 center;  // for sorting transparent meshes
        float radius;      // of a sphere around the whole mesh, for leaving out what a camera cannot see
        float detail_radius;  // the size the small-far rule judges it by
    };

private:
    struct Line {
        std::vector<glm::vec3> points;
        float width;
        glm::vec4 color;
        bool flat = false;
    };
    WorldStats draw_world(const Engine& engine, glm::ivec2 window, glm::ivec4 area);
    void collect(const Engine& engine);
    void send_batches();
    void draw_camera(const Engine& engine, const Camera& camera, glm::ivec4 area);
    void draw_runs(const std::vector<const Instance*>& list, std::size_t first_gpu);
    void draw_batches(glm::vec3 eye, const glm::vec4 (&planes)[6], float detail);
    void draw_lines(glm::vec3 eye);

    GlProgram mesh_program_;
    GlProgram batch_program_;
    GlProgram line_program_;
    std::array<std::unique_ptr<GlVertexArray>, kPrimitiveCount> vao_;
    std::array<std::unique_ptr<GlBuffer>, kPrimitiveCount> mesh_vbo_;
    std::array<GLsizei, kPrimitiveCount> mesh_vertices_{};
    GlBuffer instance_vbo_;
    std::size_t instance_capacity_ = 0;
    GlVertexArray line_vao_;
    GlBuffer line_vbo_;
    std::size_t line_capacity_ = 0;

    // The picture of the quality preset's edge smoothing.
    WorldTarget target_;
    bool software_ = false;

    std::vector<Instance> opaque_, transparent_;
    bool batching_ = true;
    int drawn_meshes_ = 0, batched_meshes_ = 0;
    CanvasFit fit_;
    float render_scale_ = 1.0f;
    bool fresh_ = false;  // the game area was just cleared to the sky and nothing drawn yet
    StaticBatches batches_;
    GlVertexArray batch_vao_;
    GlBuffer batch_vbo_, batch_ibo_;
    std::uint64_t sent_vertices_ = 0, sent_indices_ = 0;  // the revisions the GPU holds
    std::vector<Line> lines_;
};

}  // namespace tg
