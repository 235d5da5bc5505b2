#pragma once
// Where the producers may put a new agent: places from the scene's lane network (or from a
// test's own table), checked to be out of every camera's view and clear of every solid body.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "kits/traffic/traffic_network.h"
#include "kits/traffic/traffic_quota.h"
#include "platform/render.h"

namespace tg {

class Engine;
class GameObject;

// The source of candidate places; the lane network by default.
class TrafficPlaces {
public:
    virtual ~TrafficPlaces() = default;
    virtual std::vector<TrafficSlot> slots(TrafficKind kind, glm::vec3 around, float min_m, float max_m) const = 0;
};

// A test's or a tool's own places, when the engine was given some (`engine.provide<TrafficPlaces>`);
// otherwise the producers ask the scene's lane network.
const TrafficPlaces* traffic_places(const Engine& engine);

// The cameras that are on now. A search of the whole city for them costs more than all the view
// checks of a frame together, so the spawner keeps a list of the scene's cameras (handing it to the
// engine as a service), found again every 30 frames; without one the scene is searched each time.
struct TrafficCameraList {
    static constexpr std::uint64_t kRefreshFrames = 30;
    std::uint64_t frame = ~std::uint64_t(0);  // when the list was made
    std::vector<Handle<Camera>> cameras;
};
std::vector<Camera*> frame_cameras(const Engine& engine);

// Whether an enabled camera could show a sphere: inside its frustum (and draw distance) and not
// hidden behind the static world (buildings) along the line from the camera.
bool could_be_seen(Engine& engine, glm::vec3 center, float radius);

// Whether a box standing on `slot` (half sizes, lifted clear of the road surface) meets no solid.
bool room_for(Engine& engine, const TrafficSlot& slot, glm::vec3 half_extents);

// How one kind of agent is put into the world.
struct SpawnRule {
    float min_m = 60.0f;
    float max_m = 150.0f;
    glm::vec3 half_extents{1.1f, 0.8f, 2.6f};  // the body check
    float seen_radius = 3.0f;                  // the view check
    int tries = 6;                             // candidate places tested per attempt
};

// Copies one of `templates` onto the first candidate place that is unseen and free, or returns
// nullptr (nothing changes) when no place fits or no template loads.
GameObject* spawn_agent(Engine& engine, TrafficKind kind, const std::vector<std::string>& templates, glm::vec3 around,
                        const SpawnRule& rule);

// Puts an agent's object on a place: position and heading, then the agent component's own set-up.
void put_on(GameObject& agent, const TrafficSlot& slot);

}  // namespace tg
