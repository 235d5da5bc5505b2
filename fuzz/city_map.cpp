// Fuzz target: a city map through the map reader, then everything the game makes of it: the lane
// graph traffic drives on, each route's points, and the city's scene objects. A bad map must be a
// CityMapError that names the file; anything else that escapes, and any crash, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/scene.h"
#include "scenes/city_builder.h"
#include "scenes/city_map.h"

namespace {
constexpr std::string_view kOrigin = "city.json";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    tg::CityMap map;
    try {
        map = tg::parse_city_map(text, std::string(kOrigin));
    } catch (const tg::CityMapError& e) {
        if (std::string_view(e.what()).substr(0, kOrigin.size()) != kOrigin) std::abort();
        return 0;
    }
    auto lanes = tg::city_lane_graph(map);
    for (const tg::CityLane& lane : lanes)
        for (int next : lane.next)
            if (next < 0 || static_cast<std::size_t>(next) >= lanes.size()) std::abort();
    for (const tg::CityRoute& route : map.routes)
        if (tg::city_route_points(map, route).size() < 2) std::abort();
    tg::Scene scene("Fuzz");
    tg::build_city(scene, map);
    if (!scene.find("City")) std::abort();
    return 0;
}
