#include "app/record_probe.h"

#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace tg {

FrameCheck frame_check(Engine& engine) {
    FrameCheck c;
    c.scene = engine.active_scene_name();
    c.clock = engine.clock().now().ticks;
    if (VehicleController* v = VehicleController::player(engine)) c.truck = v->game_object().world_position();
    if (Camera* cam = main_camera(engine)) c.camera = cam->game_object().world_position();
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
