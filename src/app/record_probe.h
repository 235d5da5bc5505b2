#pragma once
// What a record notes of the running game after each frame, the same way when it is written and
// when it is replayed.
#include <string>
#include <vector>

#include "app/record_format.h"
#include "platform/device.h"

namespace tg {

class Engine;

// The scene, the device clock, and where the active truck and the main camera stand.
FrameCheck frame_check(Engine& engine);
DeviceFacts device_facts(const Device& device);
void apply_device_facts(const DeviceFacts& facts, Device& device);

// The keys that differ from `before` to `after` (both sorted by key, as SaveStore::entries gives them).
std::vector<KeyChange> key_changes(const std::vector<std::pair<std::string, StoredValue>>& before,
                                   const std::vector<std::pair<std::string, StoredValue>>& after);

}  // namespace tg
