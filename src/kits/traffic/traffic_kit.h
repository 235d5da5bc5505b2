#pragma once
namespace tg {
class ComponentRegistry;
// The traffic kit's components.
void register_traffic_agents(ComponentRegistry& registry);
}  // namespace tg
