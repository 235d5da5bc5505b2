/*
 * Samples a running game into one FrameCheck a frame, copies device facts to and from a Device,
 * and turns two sorted key lists into the changes between them. Only the sampling keeps state: the
 * truck and camera found earlier.
 */
#include "app/record_probe.h"

#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace tg {

FrameCheck FrameProbe::check(Engine& engine, std::uint64_t frame) {
    FrameCheck c;
    c.scene = engine.active_scene_name();
    c.clock = engine.clock().now().ticks;
    if (VehicleController* v = truck_.get(engine)) c.truck = v->game_object().world_position();
    Camera* cam = camera_.get();
    // The remembered camera counts only while it belongs to this engine, is enabled and active,
    // and still carries the main camera tag.
    bool still = cam && &cam->engine() == &engine && cam->enabled() && cam->game_object().active_in_hierarchy() &&
                 cam->game_object().compare_tag(kMainCameraTag);
    // Frames 0, 30, 60 and so on search even when the old camera still serves, so a newly chosen
    // main camera is noticed within 30 frames.
    if (!still || frame % kRecheck == 0) {
        cam = main_camera(engine);
        camera_ = cam;
    }
    if (cam) c.camera = cam->game_object().world_position();
    return c;
}

DeviceFacts device_facts(const Device& d) { return {d.memory_mb, d.network_reachable, d.touch_supported}; }

void apply_device_facts(const DeviceFacts& f, Device& d) {
    d.memory_mb = f.memory_mb;
    d.network_reachable = f.network;
    d.touch_supported = f.touch;
}

std::vector<KeyChange> key_changes(const std::vector<std::pair<std::string, StoredValue>>& before,
                                   const std::vector<std::pair<std::string, StoredValue>>& after) {
    std::vector<KeyChange> out;
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        // Testing for the end of `after` first keeps after[j] in range. From {a, b} to {b, c}, a
        // comes out without a value, b only if its value changed, and c with its new value.
        if (j == after.size() || (i < before.size() && before[i].first < after[j].first)) {
            out.push_back({before[i].first, std::nullopt});
            ++i;
        } else if (i == before.size() || after[j].first < before[i].first) {
            out.push_back({after[j].first, after[j].second});
            ++j;
        } else {
            if (before[i].second != after[j].second) out.push_back({after[j].first, after[j].second});
            ++i;
            ++j;
        }
    }
    return out;
}

}  // namespace tg
