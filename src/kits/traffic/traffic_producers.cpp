/*
 * Registers the kit's spawning and effect components with the registry it is given, which must
 * know each component type.
 */
#include "kits/traffic/traffic_producers.h"

#include "kits/traffic/city_traffic_system.h"
#include "kits/traffic/crash_effect.h"
#include "kits/traffic/traffic_spawner.h"
#include "platform/component_registry.h"

namespace tg {

void register_traffic_producers(ComponentRegistry& r) {
    r.add<TrafficSpawner>();
    r.add<CityTrafficSystem>();
    r.add<CrashEffect>();
}

}  // namespace tg
