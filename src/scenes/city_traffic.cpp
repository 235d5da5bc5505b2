/*
 * Turns the road map into the plain layout the traffic network is built from, and attaches that
 * network to the city's root. Nodes and roads are copied in map order and lanes in the lane
 * graph's order, so the indices they hold for one another stay valid and must not be reordered
 * here.
 */
#include "scenes/city_traffic.h"

#include <algorithm>

#include "platform/game_object.h"

namespace tg {

TrafficLayout city_traffic_layout(const CityMap& m) {
    TrafficLayout out;
    out.pavement_width = m.pavement_width;
    for (std::size_t n = 0; n < m.nodes.size(); ++n) {
        auto rs = m.roads_at(static_cast<int>(n));
        // Stays 0 where fewer than two roads meet; roads 7 and 14 wide give 7.
        float half = 0.0f;
        // Lanes stop at the edge of a junction: half the widest road meeting there.
        if (rs.size() >= 2)
            for (int r : rs) half = std::max(half, m.road_width(m.roads[static_cast<std::size_t>(r)]) * 0.5f);
        out.nodes.push_back({m.nodes[n].position, half});
    }
    for (const auto& r : m.roads)
        out.roads.push_back({r.from, r.to, m.road_width(r), r.lanes_forward + r.lanes_backward, r.crossings});
    for (auto& lane : city_lane_graph(m)) out.lanes.push_back({lane.road, lane.from, lane.to, lane.points, lane.next});
    for (const auto& b : m.blocks) out.blocks.push_back({b.min, b.max});
    return out;
}

void add_city_traffic(GameObject& city_root, const CityMap& map) {
    auto& host = city_root.add_component<TrafficNetworkHost>();
    host.network = std::make_shared<TrafficNetwork>(city_traffic_layout(map));
}

}  // namespace tg
