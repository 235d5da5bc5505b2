#include "desktop/world_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "kits/traffic/crash_effect.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace tg {

namespace {

// Half a walker's height: what the small-far rule takes a moving mesh to be at the least.
constexpr float kMovingDetailRadius = 0.9f;

// Scene files follow the usual game-engine convention: x right, y up, z forward (left-handed).
// The left-handed projection keeps that picture the right way round; it also makes faces that are
// counter-clockwise from outside appear clockwise on screen.
// Lighting is worked out per corner: faces are flat, so the picture is the same as per pixel and
// a software rasteriser shades each pixel far cheaper. Fog stays per pixel, from the offset to the
// eye, which interpolates exactly across faces of any size.
const char* kLighting = R"(
uniform mat4 u_view_proj;
uniform vec3 u_light_dir;
uniform vec3 u_light_color;
uniform vec3 u_ambient;
uniform vec3 u_eye;
out vec4 v_color;
out vec3 v_to_eye;
vec3 lit(vec3 color, vec3 normal) {
    vec3 n = normalize(normal);
    float diffuse = max(dot(n, -u_light_dir), 0.0);
    // Faces turned to the sky get a little more of the ambient, so shaded sides keep their shape.
    float sky = 0.75 + 0.25 * n.y;
    return color * (u_ambient * sky + u_light_color * diffuse);
}
)";

// One primitive drawn many times: each instance brings its model and normal matrices and colour.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 i_m0;
layout(location = 3) in vec4 i_m1;
layout(location = 4) in vec4 i_m2;
layout(location = 5) in vec4 i_m3;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec3 i_n0;
layout(location = 8) in vec3 i_n1;
layout(location = 9) in vec3 i_n2;
void main() {
    vec4 w = mat4(i_m0, i_m1, i_m2, i_m3) * vec4(a_pos, 1.0);
    v_to_eye = w.xyz - u_eye;
    v_color = vec4(lit(i_color.rgb, mat3(i_n0, i_n1, i_n2) * a_normal), i_color.a);
    gl_Position = u_view_proj * w;
}
)";

// Static batches: corners already in world space.
const char* kBatchVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
void main() {
    v_to_eye = a_pos - u_eye;
    v_color = vec4(lit(a_color.rgb, a_normal), a_color.a);
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

const char* kMeshFragment = R"(
in vec4 v_color;
in vec3 v_to_eye;
uniform vec4 u_fog;  // start, end, on, 1 / (end - start)
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    vec3 c = v_color.rgb;
    if (u_fog.z > 0.5) c = mix(u_fog_color, c, clamp((u_fog.y - length(v_to_eye)) * u_fog.w, 0.0, 1.0));
    o_color = vec4(c, v_color.a);
}
)";

std::string vertex_source(const char* body) { return std::string(kLighting) + body; }

const char* kLineVertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
uniform mat4 u_view_proj;
out vec3 v_world;
out vec4 v_color;
void main() {
    v_world = a_pos;
    v_color = a_color;
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

const char* kLineFragment = R"(
in vec3 v_world;
in vec4 v_color;
uniform vec3 u_eye;
uniform vec4 u_fog;
uniform vec3 u_fog_color;
out vec4 o_color;
void main() {
    vec3 c = v_color.rgb;
    if (u_fog.z > 0.5) {
        float d = length(v_world - u_eye);
        c = mix(u_fog_color, c, clamp((u_fog.y - d) / max(u_fog.y - u_fog.x, 0.001), 0.0, 1.0));
    }
    o_color = vec4(c, v_color.a);
}
)";

struct GpuInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::mat3 normals;
};

struct LineVertex {
    glm::vec3 pos;
    glm::vec4 color;
};

}  // namespace

WorldRenderer::WorldRenderer()
    : mesh_program_(vertex_source(kMeshVertex).c_str(), kMeshFragment, "mesh"),
      batch_program_(vertex_source(kBatchVertex).c_str(), kMeshFragment, "static mesh"),
      line_program_(kLineVertex, kLineFragment, "line"),
      software_(tg::software_rasteriser(gl_renderer_name())) {
    for (int k = 0; k < kPrimitiveCount; ++k) {
        auto mesh = primitive_mesh(static_cast<Primitive>(k));
        vao_[k] = std::make_unique<GlVertexArray>();
        mesh_vbo_[k] = std::make_unique<GlBuffer>();
        mesh_vertices_[k] = static_cast<GLsizei>(mesh.size());
        glBindVertexArray(vao_[k]->id);
        glBindBuffer(GL_ARRAY_BUFFER, mesh_vbo_[k]->id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.size() * sizeof(MeshVertex)), mesh.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        for (GLuint a = 2; a <= 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    }
    glBindVertexArray(batch_vao_.id);
    glBindBuffer(GL_ARRAY_BUFFER, batch_vbo_.id);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, batch_ibo_.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                          reinterpret_cast<void*>(offsetof(BatchVertex, color)));
    glBindVertexArray(line_vao_.id);
    glBindBuffer(GL_ARRAY_BUFFER, line_vbo_.id);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex),
                          reinterpret_cast<void*>(offsetof(LineVertex, color)));
    glBindVertexArray(0);
}


void WorldRenderer::set_static_batching(bool on) {
    if (on == batching_) return;
    batching_ = on;
    batches_.clear();
}

void WorldRenderer::collect(const Engine& engine) {
    if (batching_) batches_.begin_frame();
    // A material's tint colours what uses it; a see-through one (tint alpha below 1) draws blended.
    const MaterialCatalog* materials = engine.service<MaterialCatalog>();
    auto tinted = [materials](glm::vec4 c, const std::string& material) {
        return materials && !material.empty() ? c * materials->tint(material) : c;
    };
    for (MeshRenderer* m : engine.find_objects_of_type<MeshRenderer>()) {
        glm::vec4 color = tinted(m->color, m->material);
        if (!m->enabled() || color.a <= 0.0f) continue;
        ++drawn_meshes_;
        const GameObject& o = m->game_object();
        glm::mat4 world = o.world_matrix();
        glm::mat4 model = glm::scale(world, m->size);
        Primitive kind = primitive_from_name(m->primitive);
        if (batching_ && m->is_static && batches_.draws(m->instance_id(), model, color, kind, m->material)) {
            ++batched_meshes_;
            continue;
        }
        // Unit primitives fit in a sphere of radius sqrt(3)/2 about their centre; the model's axes stretch it.
        float radius = 0.5f * std::sqrt(glm::dot(glm::vec3(model[0]), glm::vec3(model[0])) +
                                        glm::dot(glm::vec3(model[1]), glm::vec3(model[1])) +
                                        glm::dot(glm::vec3(model[2]), glm::vec3(model[2])));
        // A moving thing (a walker's head, a car's wheel) is judged as at least person-sized, so a
        // figure's parts stay or go together instead of the small ones vanishing first.
        float detail_radius = m->is_static ? radius : std::max(radius, kMovingDetailRadius);
        Instance in{model, color, kind, glm::vec3(world[3]), radius, detail_radius};
        (color.a < 1.0f ? transparent_ : opaque_).push_back(in);
    }
    if (batching_) {
        batches_.end_frame();
        send_batches();
    }
    // Crash debris: small fading cubes, kept by the traffic kit in world space.
    for (CrashEffect* fx : engine.find_objects_of_type<CrashEffect>())
        for (const CrashPiece& p : fx->live_pieces()) {
            glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), p.position), glm::vec3(fx->size));
            transparent_.push_back(
                {model, fx->piece_color(p), Primitive::Box, p.position, fx->size, kMovingDetailRadius});
        }
    std::stable_sort(opaque_.begin(), opaque_.end(), [](const Instance& a, const Instance& b) { return a.kind < b.kind; });
    for (LineRenderer* l : engine.find_objects_of_type<LineRenderer>()) {
        if (!l->enabled() || l->points.size() < 2 || l->width <= 0.0f) continue;
        Line line{l->points, l->width, tinted(l->color * l->material_color, l->material), l->flat};
        if (!l->world_space) {
            glm::mat4 w = l->game_object().world_matrix();
            for (auto& p : line.points) p = glm::vec3(w * glm::vec4(p, 1.0f));
        }
        lines_.push_back(std::move(line));
    }
}

// The batches' arrays go to the GPU only when they changed: all of them when members joined,
// the indices alone when some left.
void WorldRenderer::send_batches() {
    if (sent_vertices_ != batches_.vertex_revision()) {
        const auto& v = batches_.vertices();
        glBindBuffer(GL_ARRAY_BUFFER, batch_vbo_.id);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(BatchVertex)), v.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        sent_vertices_ = batches_.vertex_revision();
    }
    if (sent_indices_ != batches_.index_revision()) {
        const auto& i = batches_.indices();
        glBindVertexArray(batch_vao_.id);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(i.size() * sizeof(std::uint32_t)), i.data(),
                     GL_STATIC_DRAW);
        glBindVertexArray(0);
        sent_indices_ = batches_.index_revision();
    }
}

WorldRenderer::~WorldRenderer() = default;

WorldStats WorldRenderer::draw(const Engine& engine, glm::ivec2 window, const CanvasFit& fit) {
    fit_ = fit;
    opaque_.clear();
    transparent_.clear();
    lines_.clear();
    drawn_meshes_ = batched_meshes_ = 0;
    if (engine.active_scene()) collect(engine);
    // Smoothing only pays where a camera draws edges; a screen of panels alone skips its cost.
    bool edges = drawn_meshes_ > 0 || !transparent_.empty() || !lines_.empty();
    bool camera = false;
    for (Camera* c : engine.find_objects_of_type<Camera>()) camera = camera || c->enabled();
    // A lowered resolution draws the world into a smaller plain picture and stretches it over the
    // window; at full resolution the preset's smoothing applies.
    float r = std::clamp(render_scale_, 0.25f, 1.0f);
    glm::ivec2 drawn = window;
    if (r < 1.0f) drawn = glm::max(glm::ivec2(glm::round(glm::vec2(window) * r)), glm::ivec2(1));
    bool scaled = drawn != window;
    EdgeSmoothing smoothing = EdgeSmoothing::None;
    if (edges && camera) {
        SmoothingChoice choice = choose_smoothing(engine.quality().current(), software_);
        if (scaled) choice = SmoothingChoice{EdgeSmoothing::Filter, 0, FilterQuality::Fast};
        smoothing = target_.bind(drawn, choice);
    }
    if (smoothing == EdgeSmoothing::None) {
        drawn = window;
        scaled = false;
    }
    if (scaled) {
        fit_.window = drawn;
        fit_.scale *= static_cast<float>(drawn.x) / static_cast<float>(window.x);
        fit_.offset *= static_cast<float>(drawn.x) / static_cast<float>(window.x);
    }
    WorldStats stats = draw_world(engine, drawn, fit_.gl_area());
    if (scaled) {
        target_.stretch(window);
        smoothing = EdgeSmoothing::None;
    } else if (smoothing != EdgeSmoothing::None) {
        target_.present(window);
    }
    stats.smoothing = smoothing;
    return stats;
}

WorldStats WorldRenderer::draw_world(const Engine& engine, glm::ivec2 window, glm::ivec4 area) {
    WorldStats stats;
    const Scene* scene = engine.active_scene();
    Environment env = scene ? scene->environment : Environment{};
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, window.x, window.y);
    glDepthMask(GL_TRUE);
    // Each clear of a multisampled picture costs a software rasteriser a pass over every sample:
    // a game area that fills the window is cleared once, bars and all.
    bool whole = area == glm::ivec4(0, 0, window.x, window.y);
    glm::vec4 bars = whole ? env.clear_color : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    glClearColor(bars.r, bars.g, bars.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!whole) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(area.x, area.y, area.z, area.w);
        glClearColor(env.clear_color.r, env.clear_color.g, env.clear_color.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    fresh_ = true;
    if (!scene) return stats;

    std::vector<Camera*> cameras;
    for (Camera* c : engine.find_objects_of_type<Camera>())
        if (c->enabled()) cameras.push_back(c);
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // A camera that fills the window and clears it hides every camera drawn before it (a cutscene
    // shot left under the drive view): those are not drawn at all.
    std::size_t first = 0;
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        glm::vec4 vp = cameras[i]->viewport;
        if (!cameras[i]->clear_depth_only && vp.x <= 0.0f && vp.y <= 0.0f && vp.x + vp.z >= 1.0f && vp.y + vp.w >= 1.0f)
            first = i;
    }
    cameras.erase(cameras.begin(), cameras.begin() + static_cast<std::ptrdiff_t>(first));
    for (Camera* c : cameras) draw_camera(engine, *c, area);

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, window.x, window.y);
    stats.cameras = static_cast<int>(cameras.size());
    stats.meshes = drawn_meshes_;
    stats.batched = batched_meshes_;
    stats.lines = static_cast<int>(lines_.size());
    return stats;
}

void WorldRenderer::draw_camera(const Engine& engine, const Camera& camera, glm::ivec4 area) {
    glm::vec4 vp = glm::clamp(camera.viewport, glm::vec4(0.0f), glm::vec4(1.0f));
    vp.z = std::min(vp.z, 1.0f - vp.x);
    vp.w = std::min(vp.w, 1.0f - vp.y);
    // The viewport's box in the design (y down), kept to the edges it stands by on this canvas.
    Rect design{{vp.x * kReferenceSize.x, (1.0f - vp.y - vp.w) * kReferenceSize.y},
                {(vp.x + vp.z) * kReferenceSize.x, (1.0f - vp.y) * kReferenceSize.y}};
    Screen screen = engine.device().screen;
    screen.canvas = fit_.canvas;
    glm::ivec4 box = fit_.gl_rect(place_on_screen(screen, design));
    int x = box.x, y = box.y, w = box.z, h = box.w;
    if (w <= 0 || h <= 0) return;
    const Environment& env = engine.active_scene()->environment;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glViewport(x, y, w, h);
    glDepthMask(GL_TRUE);
    // The first camera over the whole game area finds it freshly cleared to the same sky.
    bool cleared = fresh_ && x == area.x && y == area.y && w == area.z && h == area.w;
    fresh_ = false;
    if (!cleared && camera.clear_depth_only) {
        glClear(GL_DEPTH_BUFFER_BIT);
    } else if (!cleared) {
        glClearColor(env.clear_color.r, env.clear_color.g, env.clear_color.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    float aspect = static_cast<float>(w) / static_cast<float>(h);
    const QualityPreset& quality = engine.quality().current();
    float near_clip = std::max(camera.near_clip, 0.001f), far_clip = std::max(camera.far_clip, near_clip + 0.01f);
    // The preset's draw distance; top-down map cameras look from far above and keep their own.
    if (!camera.orthographic) far_clip = std::max(std::min(far_clip, quality.draw_distance), near_clip + 0.01f);
    glm::mat4 proj;
    if (camera.orthographic) {
        float s = camera.orthographic_size;
        proj = glm::orthoLH_NO(-s * aspect, s * aspect, -s, s, near_clip, far_clip);
    } else {
        proj = glm::perspectiveLH_NO(glm::radians(std::clamp(camera.field_of_view, 1.0f, 179.0f)), aspect, near_clip,
                                     far_clip);
    }
    const GameObject& co = camera.game_object();
    glm::vec3 eye = co.world_position();
    glm::mat4 view = glm::mat4_cast(glm::conjugate(co.world_rotation())) * glm::translate(glm::mat4(1.0f), -eye);
    glm::mat4 view_proj = proj * view;

    // The first enabled light; a scene without one still gets a sun so its shapes read.
    Light fallback;
    const Light* light = &fallback;
    for (Light* l : engine.find_objects_of_type<Light>())
        if (l->enabled()) {
            light = l;
            break;
        }
    glm::vec3 dir = glm::length(light->direction) > 0.0f ? glm::normalize(light->direction) : glm::vec3(0, -1, 0);
    // Top-down map cameras look from far above; fog would wash the whole map out.
    FogRange range = camera.orthographic ? FogRange{} : fog_for(quality, env.fog, env.fog_start, env.fog_end);
    glm::vec4 fog{range.start, range.end, range.on ? 1.0f : 0.0f,
                  1.0f / std::max(range.end - range.start, 0.001f)};
    // Fog the scene does not ask for fades into its sky.
    glm::vec3 fog_color = env.fog ? glm::vec3(env.fog_color) : glm::vec3(env.clear_color);

    for (GlProgram* p : {&batch_program_, &mesh_program_}) {
        p->use();
        p->set("u_view_proj", view_proj);
        p->set("u_light_dir", dir);
        p->set("u_light_color", glm::vec3(light->color) * light->intensity);
        p->set("u_ambient", glm::vec3(env.ambient));
        p->set("u_eye", eye);
        p->set("u_fog", fog);
        p->set("u_fog_color", fog_color);
    }

    // Only what lies inside this camera's view is sent: a city holds far more than any one view shows.
    glm::vec4 planes[6];
    {
        glm::mat4 t = glm::transpose(view_proj);
        for (int k = 0; k < 3; ++k) {
            planes[2 * k] = t[3] + t[k];
            planes[2 * k + 1] = t[3] - t[k];
        }
        for (auto& pl : planes) pl /= glm::length(glm::vec3(pl));
    }
    // Small things far off (lane dashes, kerbs, pumps) cover a few pixels but cost as much as a
    // house to shade; a perspective view leaves out what is smaller than about a 50th of its distance.
    float detail = camera.orthographic ? 0.0f : 0.02f;
    auto visible = [&planes, eye, detail](const Instance& i) {
        if (i.detail_radius < detail * glm::distance(i.center, eye)) return false;
        for (const auto& pl : planes)
            if (glm::dot(glm::vec3(pl), i.center) + pl.w < -i.radius) return false;
        return true;
    };
    // Opaque meshes grouped by primitive and near to far within each group (so hidden pixels are
    // not shaded), then transparent ones from far to near.
    std::vector<const Instance*> order;
    order.reserve(opaque_.size() + transparent_.size());
    for (auto& i : opaque_)
        if (visible(i)) order.push_back(&i);
    // Flat planes (roads, lots) go first, as they lie on the ground and hide it; within a primitive
    // the nearest far edge goes first, so a huge ground slab comes after what stands on it.
    auto rank = [](Primitive k) { return k == Primitive::Plane ? -1 : static_cast<int>(k); };
    std::stable_sort(order.begin(), order.end(), [eye, rank](const Instance* a, const Instance* b) {
        if (a->kind != b->kind) return rank(a->kind) < rank(b->kind);
        return glm::distance(a->center, eye) + a->radius < glm::distance(b->center, eye) + b->radius;
    });
    std::size_t first_transparent = order.size();
    std::vector<const Instance*> sorted;
    for (auto& i : transparent_)
        if (visible(i)) sorted.push_back(&i);
    std::stable_sort(sorted.begin(), sorted.end(), [eye](const Instance* a, const Instance* b) {
        return glm::distance(a->center, eye) > glm::distance(b->center, eye);
    });
    order.insert(order.end(), sorted.begin(), sorted.end());
    std::vector<GpuInstance> gpu;
    gpu.reserve(order.size());
    for (const Instance* i : order) gpu.push_back({i->model, i->color, glm::inverseTranspose(glm::mat3(i->model))});
    upload_stream(instance_vbo_.id, gpu.data(), gpu.size() * sizeof(GpuInstance), instance_capacity_);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    draw_runs({order.begin(), order.begin() + static_cast<std::ptrdiff_t>(first_transparent)}, 0);
    // Scenery after the few meshes of their own (the trucks, near the camera and in front of it).
    if (!batches_.batches().empty()) {
        batch_program_.use();
        draw_batches(eye, planes, detail);
        mesh_program_.use();
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    if (!lines_.empty()) {
        line_program_.use();
        line_program_.set("u_view_proj", view_proj);
        line_program_.set("u_eye", eye);
        line_program_.set("u_fog", fog);
        line_program_.set("u_fog_color", fog_color);
        draw_lines(eye);
        mesh_program_.use();
    }
    draw_runs({order.begin() + static_cast<std::ptrdiff_t>(first_transparent), order.end()}, first_transparent);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Draws consecutive instances of one primitive with one call; `first_gpu` is the buffer index of list[0].
void WorldRenderer::draw_runs(const std::vector<const Instance*>& list, std::size_t first_gpu) {
    std::size_t i = 0;
    while (i < list.size()) {
        std::size_t j = i + 1;
        while (j < list.size() && list[j]->kind == list[i]->kind) ++j;
        int k = static_cast<int>(list[i]->kind);
        glBindVertexArray(vao_[k]->id);
        glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_.id);
        std::size_t base = (first_gpu + i) * sizeof(GpuInstance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                                  reinterpret_cast<void*>(base + c * sizeof(glm::vec4)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                              reinterpret_cast<void*>(base + offsetof(GpuInstance, color)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                                  reinterpret_cast<void*>(base + offsetof(GpuInstance, normals) + c * sizeof(glm::vec3)));
        glDrawArraysInstanced(GL_TRIANGLES, 0, mesh_vertices_[k], static_cast<GLsizei>(j - i));
        i = j;
    }
    glBindVertexArray(0);
}

// The batches this camera sees, near to far by their far edge (the ground's own batch last);
// batches of small things only as far off as their largest member would be drawn on its own.
void WorldRenderer::draw_batches(glm::vec3 eye, const glm::vec4 (&planes)[6], float detail) {
    std::vector<std::pair<float, const StaticBatch*>> seen;
    for (const StaticBatch& b : batches_.batches()) {
        if (b.index_count == 0) continue;
        float d = glm::distance(b.center, eye);
        if (b.detail_radius < detail * std::max(0.0f, d - b.radius)) continue;
        bool inside = true;
        for (const auto& pl : planes) inside = inside && glm::dot(glm::vec3(pl), b.center) + pl.w >= -b.radius;
        if (inside) seen.push_back({d + b.radius, &b});
    }
    std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    glBindVertexArray(batch_vao_.id);
    for (const auto& entry : seen)
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(entry.second->index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(entry.second->first_index) * sizeof(std::uint32_t)));
    glBindVertexArray(0);
}

// Lines are ribbons of their width, turned to face the camera.
void WorldRenderer::draw_lines(glm::vec3 eye) {
    std::vector<LineVertex> v;
    for (const Line& line : lines_) {
        const auto& p = line.points;
        auto side_at = [&](std::size_t i) {
            glm::vec3 t = p[std::min(i + 1, p.size() - 1)] - p[i == 0 ? 0 : i - 1];
            // Flat: across the line on the ground; otherwise across it as the camera sees it.
            glm::vec3 s = glm::cross(t, line.flat ? glm::vec3(0, 1, 0) : eye - p[i]);
            if (glm::length(s) < 1e-6f) s = glm::cross(t, glm::vec3(0, 1, 0));
            if (glm::length(s) < 1e-6f) s = glm::vec3(1, 0, 0);
            return glm::normalize(s) * (line.width * 0.5f);
        };
        for (std::size_t i = 0; i + 1 < p.size(); ++i) {
            glm::vec3 s0 = side_at(i), s1 = side_at(i + 1);
            LineVertex a{p[i] - s0, line.color}, b{p[i] + s0, line.color};
            LineVertex c{p[i + 1] - s1, line.color}, d{p[i + 1] + s1, line.color};
            v.insert(v.end(), {a, b, c, b, d, c});
        }
    }
    upload_stream(line_vbo_.id, v.data(), v.size() * sizeof(LineVertex), line_capacity_);
    glBindVertexArray(line_vao_.id);
    glDisable(GL_CULL_FACE);
    // Route lines lie on the road; pull them forward so the road does not cover them.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -4.0f);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
    glBindVertexArray(0);
}

}  // namespace tg
