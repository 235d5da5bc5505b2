#pragma once
// A line of road points in the world, in driving order: where a truck respawns, and what the
// autopilot follows. A scene may hold several.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/component.h"

namespace tg {

class Engine;

// One line of road points in driving order.
class RoadPath : public Component {
    TG_COMPONENT(RoadPath)
public:
    std::vector<glm::vec3> points;  // world positions
    bool loop = false;              // the last point leads back to the first
    template <class V>
    void describe(V& v) {
        v.field("points", points);
        v.field("loop", loop);
    }
    // The point after `i` in driving order (the last one's own index on an open path).
    std::size_t next(std::size_t i) const {
        if (i + 1 < points.size()) return i + 1;
        return loop ? 0 : i;
    }
};

// A point of a road path, with the direction the road runs there.
struct RoadPoint {
    const RoadPath* path = nullptr;
    std::size_t index = 0;
    glm::vec3 position{0.0f};
    glm::vec3 heading{0.0f, 0.0f, 1.0f};  // along the road, flat, unit length
};

// The road point nearest to `near` (by ground distance) over the active paths of the engine.
std::optional<RoadPoint> nearest_road_point(const Engine& engine, glm::vec3 near);

}  // namespace tg
