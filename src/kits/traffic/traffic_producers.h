#pragma once
namespace tg {
class ComponentRegistry;
// The traffic kit's producers: the spawner, the city traffic system and the crash effect.
void register_traffic_producers(ComponentRegistry& registry);
}  // namespace tg
