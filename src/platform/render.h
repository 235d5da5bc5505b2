#pragma once
// Render components as engine state; the desktop draws them, headless runs only keep them.
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/component.h"

namespace tg {

// The looks of the game's named materials: a tint multiplied into the colour of a renderer that
// uses the material; a tint alpha below 1 draws it see-through. A name not listed changes nothing.
struct MaterialCatalog {
    std::unordered_map<std::string, glm::vec4> tints;
    glm::vec4 tint(const std::string& name) const {
        auto it = tints.find(name);
        return it == tints.end() ? glm::vec4(1.0f) : it->second;
    }
};

// A primitive mesh: box, plane, cylinder or wedge, sized in metres.
class MeshRenderer : public Component {
    TG_COMPONENT(MeshRenderer)
public:
    std::string primitive = "box";
    glm::vec3 size{1.0f};
    glm::vec4 color{0.8f, 0.8f, 0.8f, 1.0f};  // alpha below 1 draws transparent
    std::string material;
    // Scenery that stays put: the desktop merges it with its neighbours into a few big draws. It
    // may still change; a changed one is drawn on its own again.
    bool is_static = false;
    template <class V>
    void describe(V& v) {
        v.field("primitive", primitive);
        v.field("size", size);
        v.field("color", color);
        v.field("material", material);
        v.field("static", is_static);
    }
};

// A line through a list of points, such as the route line of a drive.
class LineRenderer : public Component {
    TG_COMPONENT(LineRenderer)
public:
    std::vector<glm::vec3> points;
    float width = 0.5f;
    glm::vec4 color{1.0f, 0.85f, 0.1f, 1.0f};
    std::string material;
    // The colour of this line's own material instance, multiplied into `color` when drawn: changing
    // it (a blinking route) changes this line only, never others with the same material.
    glm::vec4 material_color{1.0f};
    bool world_space = true;
    // A route painted on the road lies flat; other lines turn to face the camera.
    bool flat = false;
    int position_count() const { return static_cast<int>(points.size()); }
    void set_position_count(int n) { points.resize(n < 0 ? 0 : static_cast<std::size_t>(n)); }
    template <class V>
    void describe(V& v) {
        v.field("points", points);
        v.field("width", width);
        v.field("color", color);
        v.field("material", material);
        v.field("materialColor", material_color);
        v.field("worldSpace", world_space);
        v.field("flat", flat);
    }
};

// A view into the world, drawn into its viewport in depth order.
class Camera : public Component {
    TG_COMPONENT(Camera)
public:
    float field_of_view = 60.0f;  // vertical, degrees
    float near_clip = 0.3f;
    float far_clip = 1000.0f;
    float depth = 0.0f;                         // higher draws later (on top)
    glm::vec4 viewport{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, w, h as fractions of the window
    bool clear_depth_only = false;               // mirrors and minimaps draw over the main view
    bool orthographic = false;
    float orthographic_size = 50.0f;
    template <class V>
    void describe(V& v) {
        v.field("fieldOfView", field_of_view);
        v.field("near", near_clip);
        v.field("far", far_clip);
        v.field("depth", depth);
        v.field("viewport", viewport);
        v.field("clearDepthOnly", clear_depth_only);
        v.field("orthographic", orthographic);
        v.field("orthographicSize", orthographic_size);
    }
};

// The camera that "the main camera" means: the first enabled camera, active in the hierarchy, on
// an object tagged "MainCamera"; nullptr when there is none.
inline constexpr const char* kMainCameraTag = "MainCamera";
class Engine;
Camera* main_camera(const Engine& engine);

// A directional light over the whole scene.
class Light : public Component {
    TG_COMPONENT(Light)
public:
    glm::vec3 direction{-0.4f, -1.0f, -0.3f};
    glm::vec4 color{1.0f, 0.97f, 0.9f, 1.0f};
    float intensity = 1.0f;
    template <class V>
    void describe(V& v) {
        v.field("direction", direction);
        v.field("color", color);
        v.field("intensity", intensity);
    }
};

// An animation clip player: the game only enables, rewinds and samples it.
class Animation : public Component {
    TG_COMPONENT(Animation)
public:
    std::string clip;
    bool play_automatically = true;
    float length = 1.0f;
    bool loop = true;
    float time = 0.0f;
    bool playing = false;
    // A built-in motion for props: the object turns about `spin_axis` (its own space) by
    // `spin_degrees` over one length of the clip, from the rotation it had when the clip first
    // played. A looping clip keeps turning (a windmill); a single one ends turned (a raised arm).
    glm::vec3 spin_axis{0.0f};
    float spin_degrees = 0.0f;
    void play() { playing = true; }
    void stop() { playing = false; time = 0.0f; }
    void pause() { playing = false; }  // keeps its place
    void rewind() { time = 0.0f; }
    void sample() {  // poses the object at the current time
        sampled_ = time;
        pose();
    }
    float sampled_time() const { return sampled_; }
    template <class V>
    void describe(V& v) {
        v.field("clip", clip);
        v.field("playAutomatically", play_automatically);
        v.field("length", length);
        v.field("loop", loop);
        v.field("spinAxis", spin_axis);
        v.field("spinDegrees", spin_degrees);
        v.operation("Play", &Animation::play);
        v.operation("Stop", &Animation::stop);
        v.operation("Rewind", &Animation::rewind);
        v.operation("Sample", &Animation::sample);
    }
    void on_enable() override {
        if (play_automatically) playing = true;
    }
    void update() override;

private:
    void pose();
    float sampled_ = -1.0f;
    bool has_rest_ = false;
    glm::quat rest_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace tg
