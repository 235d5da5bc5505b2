#pragma once
// What a record notes of the running game after each frame, the same way when it is written and
// when it is replayed.
#include <string>
#include <vector>

#include "app/record_format.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/device.h"
#include "platform/render.h"

namespace tg {

class Engine;

// The scene, the device clock, and where the active truck and the main camera stand. The truck
// and the camera are looked for again only when the last ones are gone or every kRecheck frames
// (a search walks the whole city), so the writer and the replay, which see the same frames, always
// agree on which they are.
class FrameProbe {
public:
    static constexpr std::uint64_t kRecheck = 30;
    FrameCheck check(Engine& engine, std::uint64_t frame);

private:
    PlayerVehicleCache truck_;
    Handle<Camera> camera_;
};
DeviceFacts device_facts(const Device& device);
void apply_device_facts(const DeviceFacts& facts, Device& device);

// The keys that differ from `before` to `after` (both sorted by key, as SaveStore::entries gives them).
std::vector<KeyChange> key_changes(const std::vector<std::pair<std::string, StoredValue>>& before,
                                   const std::vector<std::pair<std::string, StoredValue>>& after);

}  // namespace tg
