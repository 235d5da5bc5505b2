/*
 * Gathers what one frame of the running game looks like so that it can be recorded or compared.
 * check() fills a FrameCheck, getting the truck and the camera through follow(), which keeps a
 * cached handle for each between calls, and adds traffic_digest() on recheck frames. The free
 * functions copy device facts both ways and list changes between two sorted key stores.
 */
#include "replay/record_probe.h"

#include <cstring>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace tg {

// `had` holds whether the last call ended with a valid object, so a loss starts one search at once
// and a failed search is not repeated each frame. Lost in frame 41 and not found, it is next
// looked for in frame 60.
template <class T, class Still, class Find>
T* FrameProbe::follow(Handle<T>& cached, bool& had, std::uint64_t frame, Still&& still, Find&& find) {
    T* t = cached.get();
    bool valid = t && still(*t);
    bool gone = had && !valid;
    // Frame 1 is named because 1 % 30 is not 0; without it the first search would wait for frame
    // 30.
    if (gone || frame % kRecheck == 0 || frame == 1) {
        t = find();
        cached = t;
        valid = t != nullptr;
    }
    had = valid;
    return valid ? t : nullptr;
}

FrameCheck FrameProbe::check(Engine& engine, std::uint64_t frame) {
    FrameCheck c;
    c.scene = engine.active_scene_name();
    c.clock = engine.clock().now().ticks;
    VehicleController* v = follow(
        truck_, had_truck_, frame,
        [&engine](VehicleController& t) { return &t.engine() == &engine && t.is_player && t.is_active_and_enabled(); },
        [&engine] { return VehicleController::player(engine); });
    if (v) c.truck = v->game_object().world_position();
    Camera* cam = follow(
        camera_, had_camera_, frame,
        [&engine](Camera& k) {
            return &k.engine() == &engine && k.enabled() && k.game_object().active_in_hierarchy() &&
                   k.game_object().compare_tag(kMainCameraTag);
        },
        [&engine] { return main_camera(engine); });
    if (cam) c.camera = cam->game_object().world_position();
    if (frame % kRecheck == 0) c.traffic = traffic_digest(engine);
    return c;
}

TrafficDigest traffic_digest(const Engine& engine) {
    // FNV-1a over the bits of each car's position, in the scene's order.
    TrafficDigest t;
    std::uint64_t h = 14695981039346656037ull;
    for (GameObject* car : engine.find_with_tag(kTrafficCarTag)) {
        glm::vec3 p = car->world_position();
        for (float v : {p.x, p.y, p.z}) {
            // The bits are hashed lowest byte first: 1.0f is 0x3f800000 and feeds 00, 00, 80, 3f.
            std::uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            for (int i = 0; i < 4; ++i) {
                h ^= (bits >> (8 * i)) & 0xffu;
                h *= 1099511628211ull;
            }
        }
        ++t.cars;
    }
    t.digest = h;
    return t;
}

DeviceFacts device_facts(const Device& d) { return {d.memory_mb, d.network_reachable, d.touch_supported}; }

void apply_device_facts(const DeviceFacts& f, Device& d) {
    d.memory_mb = f.memory_mb;
    d.network_reachable = f.network;
    d.touch_supported = f.touch;
}

// Merges two sorted lists in one pass. From a=1, b=2 to b=3, c=4 it gives a without a value, then
// b=3 and c=4.
std::vector<KeyChange> key_changes(const std::vector<std::pair<std::string, StoredValue>>& before,
                                   const std::vector<std::pair<std::string, StoredValue>>& after) {
    std::vector<KeyChange> out;
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        // The end tests come first so that neither list is read past its end.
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
