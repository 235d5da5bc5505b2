#pragma once
// What a record notes of the running game after each frame, the same way when it is written and
// when it is replayed.
#include <string>
#include <vector>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/device.h"
#include "platform/render.h"
#include "replay/record_format.h"

namespace tg {

class Engine;

// Traffic cars carry this tag.
inline constexpr const char* kTrafficCarTag = "IaCar";
// How many traffic cars are active and a digest of their positions (a walk of the whole scene).
TrafficDigest traffic_digest(const Engine& engine);

// The scene, the device clock, and where the active truck and the main camera stand. A search
// walks the whole city, so each is looked for again only when the one found last is gone, and
// otherwise (none found, or another may have taken over) every kRecheck frames; the writer and
// the replay, which see the same frames, always agree on which they are. The traffic cars are
// digested on those recheck frames only.
class FrameProbe {
public:
    static constexpr std::uint64_t kRecheck = 30;
    FrameCheck check(Engine& engine, std::uint64_t frame);

private:
    // Looks again when the one found is gone or on a recheck frame; null found stays null till then.
    template <class T, class Still, class Find>
    T* follow(Handle<T>& cached, bool& had, std::uint64_t frame, Still&& still, Find&& find);

    Handle<VehicleController> truck_;
    Handle<Camera> camera_;
    bool had_truck_ = false, had_camera_ = false;
};
DeviceFacts device_facts(const Device& device);
void apply_device_facts(const DeviceFacts& facts, Device& device);

// The keys that differ from `before` to `after` (both sorted by key, as SaveStore::entries gives them).
std::vector<KeyChange> key_changes(const std::vector<std::pair<std::string, StoredValue>>& before,
                                   const std::vector<std::pair<std::string, StoredValue>>& after);

}  // namespace tg
