#pragma once
// The city map as the traffic kit sees it: lanes, junctions, pavements and the building blocks
// agents must keep out of. The city builder hangs the network on the city's root.
#include "kits/traffic/traffic_network.h"
#include "scenes/city_map.h"

namespace tg {

class GameObject;

TrafficLayout city_traffic_layout(const CityMap& map);
// Adds a TrafficNetworkHost with the map's network to `city_root`.
void add_city_traffic(GameObject& city_root, const CityMap& map);

}  // namespace tg
