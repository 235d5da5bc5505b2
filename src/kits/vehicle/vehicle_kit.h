#pragma once
// The vehicle kit's components by the names scene files use.
namespace tg {

class ComponentRegistry;
void register_vehicle_kit(ComponentRegistry& registry);

}  // namespace tg
