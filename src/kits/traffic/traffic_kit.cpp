/*
 * Registers the kit's four component types with the given registry, the network host first and
 * then the agents and their despawner.
 */
#include "kits/traffic/traffic_kit.h"

#include "kits/traffic/pedestrian.h"
#include "kits/traffic/traffic_car.h"
#include "kits/traffic/traffic_despawn.h"
#include "kits/traffic/traffic_network.h"
#include "platform/component_registry.h"

namespace tg {

void register_traffic_agents(ComponentRegistry& r) {
    r.add<TrafficNetworkHost>();
    r.add<TrafficCar>();
    r.add<Pedestrian>();
    r.add<TrafficDespawn>();
}

}  // namespace tg
