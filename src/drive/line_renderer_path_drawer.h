#pragma once
// The route line of a drive leg: a polyline through point objects along the road, redrawn every
// few frames. Points the truck comes within reach of are pulled onto the truck (the real objects,
// not only the drawn vertices), so the line starts at the truck and shrinks as it advances; it
// can switch itself off at the last point. Its own material instance blinks white to grey.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"
#include "platform/render.h"

namespace tg {

class LineRendererPathDrawer : public Component {
    TG_COMPONENT(LineRendererPathDrawer)
public:
    Handle<GameObject> player;  // the object tagged "Player", looked up on activation
    bool useVehicleTransform = false;
    bool blinkPath = false;
    bool disableOnEnd = false;
    Handle<LineRenderer> lineRenderer;
    float PathHeightOffset = 0.0f;
    float distance = 2.0f;  // reach radius, metres
    glm::vec4 rayColor{1.0f};
    std::vector<Handle<GameObject>> points_objs;
    std::vector<Handle<GameObject>> points;
    float pingPongDuration = 1.0f;  // half a blink, seconds
    // The line renderer whose own material instance blinks, taken on activation.
    Handle<LineRenderer> material;
    float lerp = 0.0f;
    int updateRate = 3;

    void on_enable() override;
    void update() override;
    std::optional<FieldProblem> check_scene_data() const override;

    void SetupUpdateRate();
    void SetUpLine(std::vector<Handle<GameObject>> list);
    void ReachPoint(int pointIndex);
    Routine MaterialBlinker();
    // Within the reach radius of `at` (the truck).
    bool in_reach(glm::vec3 at, const GameObject& point) const;
    // Puts points first..last on `at`.
    void pull(glm::vec3 at, int first, int last);

    static constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
    static constexpr glm::vec4 kGrey{0.5f, 0.5f, 0.5f, 1.0f};
    // t folded into 0..length: rising for one length, falling for the next.
    static double ping_pong(double t, double length);

    template <class V>
    void describe(V& v) {
        v.field("player", player);
        v.field("useVehicleTransform", useVehicleTransform);
        v.field("blinkPath", blinkPath);
        v.field("disableOnEnd", disableOnEnd);
        v.field("lineRenderer", lineRenderer);
        v.field("PathHeightOffset", PathHeightOffset);
        v.field("distance", distance);
        v.field("rayColor", rayColor);
        v.field("points_objs", points_objs);
        v.field("points", points);
        v.field("pingPongDuration", pingPongDuration);
        v.field("material", material);
        v.field("lerp", lerp);
        v.field("updateRate", updateRate);
        v.operation("SetupUpdateRate", &LineRendererPathDrawer::SetupUpdateRate);
        v.operation("ReachPoint", &LineRendererPathDrawer::ReachPoint);
    }
};

}  // namespace tg
