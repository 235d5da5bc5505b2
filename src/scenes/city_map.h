#pragma once
// The road map of the city as its asset gives it (assets/maps/city.json): nodes (junctions, bends,
// yard gates), roads between them with lanes in each direction, building blocks, landmarks, the
// pick-up and delivery yards, and the named points and routes the levels use. The city builder
// turns it into scene objects; the lane graph is what traffic will drive on.
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

class CityMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CityNode {
    std::string name;
    glm::vec3 position{0.0f};  // y is the road's height there (the mountain road climbs)
};

struct CityRoad {
    std::string name;
    int from = -1, to = -1;  // node indices
    int lanes_forward = 1;   // lanes driving from `from` to `to`
    int lanes_backward = 1;  // lanes driving back
    bool crossings = true;   // zebra crossings where it meets a junction
};

// A block is filled with one building per lot of this size (metres) each way.
inline constexpr float kCityBuildingLot = 24.0f;
// How much city a map may ask for: more is a slip in the file that would only make the game
// build for minutes or run out of memory, never a city anyone drew.
inline constexpr float kCityMaxGround = 5000.0f;          // metres, each way
inline constexpr float kCityMaxRoadLength = 50000.0f;     // metres, all roads together
inline constexpr float kCityMaxRouteLength = 50000.0f;    // metres, all routes together
inline constexpr long kCityMaxBuildings = 5000;

// Buildings a block holds.
long city_block_buildings(glm::vec2 size);

struct CityBlock {
    glm::vec2 min{0.0f}, max{0.0f};  // ground rectangle filled with buildings
    float min_height = 8.0f, max_height = 30.0f;
};

struct CityLandmark {
    std::string name;
    std::string kind;  // "port", "gasStation", "airport"
    glm::vec2 center{0.0f};
    float rotation = 0.0f;  // degrees about the vertical, turning the landmark's local +Z
};

struct CityYard {
    std::string name;
    std::string kind;  // "pickup" or "delivery"
    int node = -1;     // the road end the yard opens onto
    glm::vec2 size{30.0f, 30.0f};
};

// A place the levels name: a start point stands on the right-hand lane at `node`, facing `toward`.
struct CityPoint {
    std::string name;
    int node = -1;
    int toward = -1;
};

// A route line's points, laid along the right-hand lane of the roads joining `nodes` in order.
struct CityRoute {
    std::string name;
    std::vector<int> nodes;
};

struct CityMap {
    std::string origin;  // the file, for messages
    glm::vec2 ground_size{1000.0f, 1000.0f};
    float lane_width = 3.5f;
    float pavement_width = 3.0f;
    float point_spacing = 12.0f;  // between route points
    std::vector<CityNode> nodes;
    std::vector<CityRoad> roads;
    std::vector<CityBlock> blocks;
    std::vector<CityLandmark> landmarks;
    std::vector<CityYard> yards;
    std::vector<CityPoint> starts;
    std::vector<CityRoute> routes;

    int node_index(const std::string& name) const;
    // The road joining two nodes (either way round), or -1.
    int road_between(int a, int b) const;
    // Roads that end at a node.
    std::vector<int> roads_at(int node) const;
    float road_width(const CityRoad& r) const { return lane_width * static_cast<float>(r.lanes_forward + r.lanes_backward); }
};

// Parses the map text; errors name the file and the field ("city.json: roads[3].to: ...").
CityMap parse_city_map(const std::string& text, const std::string& origin);
CityMap load_city_map(const std::filesystem::path& file);

// One lane of one road, in its driving direction.
struct CityLane {
    int road = -1;
    int from = -1, to = -1;  // nodes, in driving order
    int index = 0;           // 0 is the lane next to the centre line
    std::vector<glm::vec3> points;  // centre of the lane, from `from` to `to`
    std::vector<int> next;          // lanes a car may take at `to`
};

// Every lane of the map with the lanes it leads to at its end node. A U-turn back along the same
// road is offered only at a dead end.
std::vector<CityLane> city_lane_graph(const CityMap& map);

// Where the right-hand lane nearest the centre runs from node `a` to node `b`, inset from each end by `inset`.
std::vector<glm::vec3> city_lane_line(const CityMap& map, int a, int b, float inset, int lane = 0);

// The route's points, every `map.point_spacing` metres along its right-hand lanes.
std::vector<glm::vec3> city_route_points(const CityMap& map, const CityRoute& route);

}  // namespace tg
