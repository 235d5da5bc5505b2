/*
 * Reads the city map from JSON into a CityMap, stopping at the first mistake with a CityMapError
 * that names the place in the file, and derives lane lines, the lane graph and route points from
 * the result. Names in the file become indexes while reading, so the sections are read in an order
 * where each finds what it refers to. The geometry functions check nothing themselves: they rely
 * on the parser having refused roads without length, starts and routes along roads that do not
 * exist, and routes of a single node.
 */
#include "scenes/city_map.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/json_file.h"

namespace tg {

using json = nlohmann::json;

// Drops the fraction but counts at least one lot on each axis: a block of 2.5 by 0.4 lots holds 2
// times 1. CityBuild::blocks lays out its houses by the same rule, and the limit in read_blocks is
// right only while both agree.
long city_block_buildings(glm::vec2 size) {
    long nx = std::max(1L, static_cast<long>(size.x / kCityBuildingLot));
    long nz = std::max(1L, static_cast<long>(size.y / kCityBuildingLot));
    return nx * nz;
}

int CityMap::node_index(const std::string& name) const {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Matches a road in either direction and gives -1 for none. read_roads refuses a second road
// between the same two nodes, so in a parsed map there is one answer at most.
int CityMap::road_between(int a, int b) const {
    for (std::size_t i = 0; i < roads.size(); ++i)
        if ((roads[i].from == a && roads[i].to == b) || (roads[i].from == b && roads[i].to == a))
            return static_cast<int>(i);
    return -1;
}

// Indexes come in the order of the file's road list, and a node without roads gives an empty list.
// The length of the list is how other code tells dead ends, bends and junctions apart.
std::vector<int> CityMap::roads_at(int node) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < roads.size(); ++i)
        if (roads[i].from == node || roads[i].to == node) out.push_back(static_cast<int>(i));
    return out;
}

namespace {

// Where in the file a value sits, for messages: "roads[3].to".
struct Field {
    const std::string& origin;
    std::string path;
    [[noreturn]] void fail(const std::string& what) const {
        throw CityMapError(origin + ": " + (path.empty() ? std::string() : path + ": ") + what);
    }
    Field at(const std::string& key) const { return {origin, path.empty() ? key : path + "." + key}; }
    Field at(std::size_t i) const { return {origin, fmt::format("{}[{}]", path, i)}; }
};

float number(const json& j, const Field& f) {
    // Asked first, so that a figure too large to hold is reported as such and not as something
    // other than a number.
    if (auto n = out_of_range_number(j)) f.fail(*n + " is beyond the range of any number");
    auto v = j.is_number() ? json_float(j) : std::nullopt;
    if (!v || !std::isfinite(*v)) f.fail("expected a number, got " + json_kind(j));
    return *v;
}

float positive(const json& j, const Field& f) {
    float v = number(j, f);
    if (v <= 0.0f) f.fail(fmt::format("must be above 0, got {}", v));
    return v;
}

// Nothing of the map lies further out than this; larger figures are typing slips.
constexpr float kMaxExtent = 20000.0f;

float coordinate(const json& j, const Field& f) {
    float v = number(j, f);
    if (std::fabs(v) > kMaxExtent) f.fail(fmt::format("{} is beyond the map's reach of {} m", v, kMaxExtent));
    return v;
}

template <int N>
glm::vec<N, float> vec(const json& j, const Field& f) {
    if (!j.is_array() || j.size() != N) f.fail(fmt::format("expected {} numbers", N));
    glm::vec<N, float> v{};
    for (int i = 0; i < N; ++i) v[i] = coordinate(j[static_cast<std::size_t>(i)], f.at(static_cast<std::size_t>(i)));
    return v;
}

std::string text(const json& j, const Field& f) {
    if (!j.is_string() || j.get<std::string>().empty()) f.fail("expected a name, got " + json_kind(j));
    return j.get<std::string>();
}

int lanes(const json& j, const Field& f) {
    // The range is checked on the 64-bit value, before it is narrowed to int. Zero is allowed
    // because it marks a one-way road, and 2.0 is refused because it is not written as an integer.
    if (!j.is_number_integer() || j.get<std::int64_t>() < 0 || j.get<std::int64_t>() > 4)
        f.fail("expected a lane count from 0 to 4, got " + j.dump());
    return j.get<int>();
}

bool flag(const json& j, const Field& f) {
    if (!j.is_boolean()) f.fail("expected true or false, got " + json_kind(j));
    return j.get<bool>();
}

const json& array_at(const json& obj, const char* key, const Field& f) {
    // A missing list reads as an empty one, so these sections are optional. The static gives the
    // returned reference something lasting to point at; otherwise it points into obj, which has to
    // stay alive.
    static const json empty = json::array();
    if (!obj.contains(key)) return empty;
    if (!obj[key].is_array()) f.at(key).fail("expected a list");
    return obj[key];
}

// Each object may hold only the keys its kind knows, so a misspelt key is an error, not a silent default.
void only_keys(const json& j, const Field& f, std::initializer_list<const char*> keys) {
    // This is also the check that j is an object at all, so it runs before any key of j is looked
    // up.
    if (!j.is_object()) f.fail("expected an object, got " + json_kind(j));
    for (auto& item : j.items()) {
        const std::string& k = item.key();
        if (std::none_of(keys.begin(), keys.end(), [&](const char* n) { return k == n; }))
            f.at(k).fail("unknown key");
    }
}

const json& need(const json& j, const char* key, const Field& f) {
    if (!j.contains(key)) f.at(key).fail("missing");
    return j[key];
}

int node_ref(const CityMap& m, const json& j, const Field& f) {
    std::string n = text(j, f);
    int i = m.node_index(n);
    if (i < 0) f.fail("no node named \"" + n + "\"");
    return i;
}

// Everything of the map stands on its ground; a point off it is a slip in the file.
void on_ground(const CityMap& m, glm::vec2 xz, const Field& f) {
    // The ground is centred on the origin and its border counts as inside: 1000 by 600 m accepts x
    // from -500 to 500 and z from -300 to 300.
    glm::vec2 half = m.ground_size * 0.5f;
    if (std::fabs(xz.x) > half.x || std::fabs(xz.y) > half.y)
        f.fail(fmt::format("[{}, {}] lies off the ground of {} by {} m around the centre", xz.x, xz.y, m.ground_size.x,
                           m.ground_size.y));
}

void read_nodes(CityMap& m, const json& root, const Field& top) {
    const json& list = need(root, "nodes", top);
    Field f = top.at("nodes");
    if (!list.is_object() || list.empty()) f.fail("expected an object of named positions");
    // nlohmann::json keeps object keys sorted, so node indexes follow the names' order and not the
    // file's. Renaming a node can shift the others; refer to nodes by name outside one loaded map.
    for (auto& [name, pos] : list.items()) {
        Field nf = f.at(name);
        glm::vec3 p;
        // Two numbers are x and z on the ground, so [10, 20] becomes (10, 0, 20); three are x,
        // height and z. Other shapes fall through to vec<3>, which reports them.
        if (pos.is_array() && pos.size() == 2) {
            glm::vec2 xz = vec<2>(pos, nf);
            p = {xz.x, 0.0f, xz.y};
        } else {
            glm::vec3 xyz = vec<3>(pos, nf);
            p = xyz;
        }
        on_ground(m, {p.x, p.z}, nf);
        m.nodes.push_back({name, p});
    }
}

void read_roads(CityMap& m, const json& root, const Field& top) {
    const json& list = array_at(root, "roads", top);
    std::set<std::string> names;
    float total = 0.0f;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Field f = top.at("roads").at(i);
        const json& r = list[i];
        only_keys(r, f, {"name", "from", "to", "lanes", "crossings"});
        CityRoad road;
        road.from = node_ref(m, need(r, "from", f), f.at("from"));
        road.to = node_ref(m, need(r, "to", f), f.at("to"));
        road.name = r.contains("name") ? text(r["name"], f.at("name"))
                                       : m.nodes[road.from].name + "-" + m.nodes[road.to].name;
        if (!names.insert(road.name).second) f.at("name").fail("two roads share the name \"" + road.name + "\"");
        if (road.from == road.to) f.at("to").fail("a road needs two different ends");
        // The new road is not in the list yet, so a match is an earlier one, in either direction.
        // Lookups by a pair of nodes depend on there being a single road for it.
        if (m.road_between(road.from, road.to) >= 0) f.fail("these two nodes are joined twice");
        glm::vec3 d = m.nodes[road.to].position - m.nodes[road.from].position;
        // Measured on the flat, so two nodes straight above each other are refused too. Lane lines
        // and decks divide by this length and take their direction from it.
        if (glm::length(glm::vec2(d.x, d.z)) < 1.0f) f.fail("its ends are less than 1 m apart");
        if (r.contains("lanes")) {
            const json& l = r["lanes"];
            Field lf = f.at("lanes");
            if (!l.is_array() || l.size() != 2) lf.fail("expected [forward, backward] lane counts");
            road.lanes_forward = lanes(l[0], lf.at(std::size_t{0}));
            road.lanes_backward = lanes(l[1], lf.at(std::size_t{1}));
            if (road.lanes_forward + road.lanes_backward == 0) lf.fail("a road needs at least one lane");
        }
        if (r.contains("crossings")) road.crossings = flag(r["crossings"], f.at("crossings"));
        total += glm::length(d);
        if (total > kCityMaxRoadLength)
            f.fail(fmt::format("the roads add up to more than {} km", kCityMaxRoadLength / 1000.0f));
        m.roads.push_back(road);
    }
}

void read_blocks(CityMap& m, const json& root, const Field& top) {
    const json& list = array_at(root, "blocks", top);
    long buildings = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Field f = top.at("blocks").at(i);
        only_keys(list[i], f, {"min", "max", "heights"});
        CityBlock b;
        b.min = vec<2>(need(list[i], "min", f), f.at("min"));
        b.max = vec<2>(need(list[i], "max", f), f.at("max"));
        if (b.max.x <= b.min.x || b.max.y <= b.min.y) f.at("max").fail("must lie beyond \"min\" on both axes");
        on_ground(m, b.min, f.at("min"));
        on_ground(m, b.max, f.at("max"));
        buildings += city_block_buildings(b.max - b.min);
        if (buildings > kCityMaxBuildings) f.fail(fmt::format("the blocks hold more than {} buildings", kCityMaxBuildings));
        if (list[i].contains("heights")) {
            glm::vec2 h = vec<2>(list[i]["heights"], f.at("heights"));
            if (h.x <= 0.0f || h.y < h.x) f.at("heights").fail("expected [lowest, highest] above 0");
            b.min_height = h.x;
            b.max_height = h.y;
        }
        m.blocks.push_back(b);
    }
}

void read_landmarks(CityMap& m, const json& root, const Field& top) {
    const json& list = array_at(root, "landmarks", top);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Field f = top.at("landmarks").at(i);
        only_keys(list[i], f, {"name", "kind", "center", "rotation"});
        CityLandmark l;
        l.name = text(need(list[i], "name", f), f.at("name"));
        l.kind = text(need(list[i], "kind", f), f.at("kind"));
        if (l.kind != "port" && l.kind != "gasStation" && l.kind != "airport")
            f.at("kind").fail("unknown landmark \"" + l.kind + "\" (expected port, gasStation, airport)");
        l.center = vec<2>(need(list[i], "center", f), f.at("center"));
        on_ground(m, l.center, f.at("center"));
        if (list[i].contains("rotation")) l.rotation = number(list[i]["rotation"], f.at("rotation"));
        m.landmarks.push_back(l);
    }
}

void read_yards(CityMap& m, const json& root, const Field& top) {
    const json& list = array_at(root, "yards", top);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Field f = top.at("yards").at(i);
        only_keys(list[i], f, {"name", "kind", "node", "size"});
        CityYard y;
        y.name = text(need(list[i], "name", f), f.at("name"));
        y.kind = text(need(list[i], "kind", f), f.at("kind"));
        if (y.kind != "pickup" && y.kind != "delivery")
            f.at("kind").fail("unknown yard kind \"" + y.kind + "\" (expected pickup, delivery)");
        y.node = node_ref(m, need(list[i], "node", f), f.at("node"));
        // The builder lays the pad beyond the end of that one road and turns it by the road's
        // direction. The count needs the finished road list, so yards are read after roads.
        if (m.roads_at(y.node).size() != 1) f.at("node").fail("a yard opens onto a road end that has exactly one road");
        if (list[i].contains("size")) {
            Field sf = f.at("size");
            const json& s = list[i]["size"];
            if (!s.is_array() || s.size() != 2) sf.fail("expected [width, depth]");
            y.size = {positive(s[0], sf.at(std::size_t{0})), positive(s[1], sf.at(std::size_t{1}))};
        }
        m.yards.push_back(y);
    }
}

void read_starts(CityMap& m, const json& root, const Field& top) {
    const json& list = array_at(root, "starts", top);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Field f = top.at("starts").at(i);
        only_keys(list[i], f, {"name", "node", "toward"});
        CityPoint p;
        p.name = text(need(list[i], "name", f), f.at("name"));
        p.node = node_ref(m, need(list[i], "node", f), f.at("node"));
        p.toward = node_ref(m, need(list[i], "toward", f), f.at("toward"));
        // city_lane_line uses the result of road_between as an index without a check, so a pair
        // without a road, which gives -1, has to be stopped here.
        if (m.road_between(p.node, p.toward) < 0) f.at("toward").fail("no road joins it to \"" + m.nodes[p.node].name + "\"");
        m.starts.push_back(p);
    }
}

void read_routes(CityMap& m, const json& root, const Field& top) {
    const json& list = array_at(root, "routes", top);
    float total = 0.0f;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Field f = top.at("routes").at(i);
        only_keys(list[i], f, {"name", "nodes"});
        CityRoute r;
        r.name = text(need(list[i], "name", f), f.at("name"));
        const json& ns = need(list[i], "nodes", f);
        Field nf = f.at("nodes");
        if (!ns.is_array() || ns.size() < 2) nf.fail("expected at least two node names");
        for (std::size_t k = 0; k < ns.size(); ++k) {
            int n = node_ref(m, ns[k], nf.at(k));
            // A node named twice in a row fails here as well, since no road joins a node to
            // itself; so no leg has zero length. Going back the way it came, as in A, B, A, is
            // allowed.
            if (!r.nodes.empty() && m.road_between(r.nodes.back(), n) < 0)
                nf.at(k).fail("no road joins \"" + m.nodes[r.nodes.back()].name + "\" to \"" + m.nodes[n].name + "\"");
            if (!r.nodes.empty()) total += glm::length(m.nodes[n].position - m.nodes[r.nodes.back()].position);
            if (total > kCityMaxRouteLength)
                nf.at(k).fail(fmt::format("the routes add up to more than {} km", kCityMaxRouteLength / 1000.0f));
            r.nodes.push_back(n);
        }
        m.routes.push_back(r);
    }
}

// Names the levels look up must be unique over the whole map.
void check_unique_names(const CityMap& m, const Field& top) {
    // Yards, starts and routes all become children of the one Points object, so they share a set.
    // Road and landmark names live elsewhere and are left out. The message points at the later of
    // two equal names.
    std::set<std::string> seen;
    auto add = [&](const std::string& n, const Field& f) {
        if (!seen.insert(n).second) f.fail("the name \"" + n + "\" is used twice among yards, starts and routes");
    };
    for (std::size_t i = 0; i < m.yards.size(); ++i) add(m.yards[i].name, top.at("yards").at(i).at("name"));
    for (std::size_t i = 0; i < m.starts.size(); ++i) add(m.starts[i].name, top.at("starts").at(i).at("name"));
    for (std::size_t i = 0; i < m.routes.size(); ++i) add(m.routes[i].name, top.at("routes").at(i).at("name"));
}

}  // namespace

CityMap parse_city_map(const std::string& text_in, const std::string& origin) {
    json root;
    try {
        root = parse_json_text(text_in, origin);
    } catch (const JsonFileError& e) {
        throw CityMapError(e.what());
    }
    Field top{origin, ""};
    only_keys(root, top, {"comment", "ground", "laneWidth", "pavementWidth", "pointSpacing", "nodes", "roads",
                          "blocks", "landmarks", "yards", "starts", "routes"});
    CityMap m;
    m.origin = origin;
    if (root.contains("ground")) {
        glm::vec2 g = vec<2>(root["ground"], top.at("ground"));
        if (g.x < 10.0f || g.y < 10.0f) top.at("ground").fail("the ground needs to be at least 10 m each way");
        if (g.x > kCityMaxGround || g.y > kCityMaxGround)
            top.at("ground").fail(fmt::format("the ground is at most {} m each way", kCityMaxGround));
        m.ground_size = g;
    }
    if (root.contains("laneWidth")) m.lane_width = positive(root["laneWidth"], top.at("laneWidth"));
    if (root.contains("pavementWidth")) m.pavement_width = positive(root["pavementWidth"], top.at("pavementWidth"));
    if (root.contains("pointSpacing")) m.point_spacing = positive(root["pointSpacing"], top.at("pointSpacing"));
    // Stands outside the if above so that it covers the default spacing too. city_route_points
    // steps by this value, and the minimum bounds the number of points.
    if (m.point_spacing < 1.0f) top.at("pointSpacing").fail("route points need at least 1 m between them");
    // Order matters: nodes are checked against the ground size read above, roads refer to nodes,
    // and yards, starts and routes look up both nodes and roads. Moved ahead of read_roads, those
    // three would find no roads and refuse a correct file.
    read_nodes(m, root, top);
    read_roads(m, root, top);
    read_blocks(m, root, top);
    read_landmarks(m, root, top);
    read_yards(m, root, top);
    read_starts(m, root, top);
    read_routes(m, root, top);
    check_unique_names(m, top);
    return m;
}

CityMap load_city_map(const std::filesystem::path& file) {
    std::string body;
    try {
        body = read_file_text(file);
    } catch (const JsonFileError& e) {
        throw CityMapError(e.what());
    }
    return parse_city_map(body, file.string());
}

namespace {

// Half the widest road meeting at a node: how far a lane stops short of the node's centre, so
// that lanes end at the junction's edge.
float junction_half(const CityMap& m, int node) {
    // CityBuild::junction_half computes the same value for the road surfaces; the two have to
    // change together, or lanes no longer end at the drawn edge.
    auto rs = m.roads_at(node);
    if (rs.size() < 2) return 0.0f;  // a bend's or dead end's lane runs to the node itself
    float w = 0.0f;
    for (int r : rs) w = std::max(w, m.road_width(m.roads[static_cast<std::size_t>(r)]));
    return w * 0.5f;
}

}  // namespace

std::vector<glm::vec3> city_lane_line(const CityMap& m, int a, int b, float inset, int lane) {
    glm::vec3 pa = m.nodes[static_cast<std::size_t>(a)].position, pb = m.nodes[static_cast<std::size_t>(b)].position;
    glm::vec3 d = pb - pa;
    glm::vec3 flat = glm::normalize(glm::vec3(d.x, 0.0f, d.z));
    glm::vec3 right = glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), flat);
    // Lanes count outwards from the middle to the right of travel: with lanes 4 m wide, lane 0
    // runs 2 m and lane 1 runs 6 m out.
    float off = m.lane_width * (static_cast<float>(lane) + 0.5f);
    // The caller has to pass two nodes that a road joins, in the direction of travel.
    const CityRoad& road = m.roads[static_cast<std::size_t>(m.road_between(a, b))];
    // A one-way road's lanes sit either side of its middle rather than right of it.
    int same = road.from == a ? road.lanes_forward : road.lanes_backward;
    int other = road.from == a ? road.lanes_backward : road.lanes_forward;
    // Two one-way lanes 4 m wide move from 2 and 6 to -2 and 2, so they straddle the middle; a
    // single one lands on it.
    if (other == 0) off -= m.lane_width * static_cast<float>(same) * 0.5f;
    float len = glm::length(glm::vec2(d.x, d.z));
    // The cap of 45 percent keeps the start ahead of the end when the inset is too large: an inset
    // of 8 on a 10 m road gives 4.5 and 5.5 instead of 8 and 2.
    float t0 = std::min(inset / len, 0.45f), t1 = 1.0f - t0;
    return {pa + d * t0 + right * off, pa + d * t1 + right * off};
}

std::vector<CityLane> city_lane_graph(const CityMap& m) {
    std::vector<CityLane> out;
    for (std::size_t r = 0; r < m.roads.size(); ++r) {
        const CityRoad& road = m.roads[r];
        for (int dir = 0; dir < 2; ++dir) {
            int a = dir == 0 ? road.from : road.to, b = dir == 0 ? road.to : road.from;
            int n = dir == 0 ? road.lanes_forward : road.lanes_backward;
            for (int k = 0; k < n; ++k) {
                CityLane lane;
                lane.road = static_cast<int>(r);
                lane.from = a;
                lane.to = b;
                lane.index = k;
                float ia = junction_half(m, a), ib = junction_half(m, b);
                // Asks for the untrimmed line and cuts each end by its own junction, since
                // city_lane_line would apply one inset to both. On a 100 m road with half widths 7
                // and 0 the lane runs from 7 to 100.
                auto ends = city_lane_line(m, a, b, 0.0f, k);
                glm::vec3 d = ends[1] - ends[0];
                float len = glm::length(glm::vec2(d.x, d.z));
                lane.points = {ends[0] + d * std::min(ia / len, 0.45f), ends[0] + d * (1.0f - std::min(ib / len, 0.45f))};
                out.push_back(std::move(lane));
            }
        }
    }
    // A second pass, because next holds indexes into out and a lane may lead into one that was
    // added after it.
    for (auto& lane : out) {
        bool dead_end = m.roads_at(lane.to).size() == 1;
        for (std::size_t j = 0; j < out.size(); ++j) {
            if (out[j].from != lane.to) continue;
            // A lane of the same road that starts at this one's end is the way back, so turning
            // round is offered only at a dead end. If the dead end's road is one-way, next stays
            // empty there. Lane numbers play no part: each lane links to all lanes of the roads
            // ahead.
            if (out[j].road == lane.road && !dead_end) continue;
            lane.next.push_back(static_cast<int>(j));
        }
    }
    return out;
}

std::vector<glm::vec3> city_route_points(const CityMap& m, const CityRoute& route) {
    std::vector<glm::vec3> out;
    float spacing = m.point_spacing;
    float carry = 0.0f;  // distance already covered since the last point, across legs
    for (std::size_t i = 0; i + 1 < route.nodes.size(); ++i) {
        auto ends = city_lane_line(m, route.nodes[i], route.nodes[i + 1], 0.0f);
        glm::vec3 d = ends[1] - ends[0];
        float len = glm::length(d);
        if (i == 0) out.push_back(ends[0]);
        // First point of this leg, so that spacing carries on over the node. With spacing 20 and
        // legs of 50 and 30 m, the first leg has points at 0, 20 and 40 and carries 10, and the
        // second has its first at 10.
        float s = spacing - carry;
        while (s < len) {
            out.push_back(ends[0] + d * (s / len));
            s += spacing;
        }
        // s has gone one step past the last point. A leg that ends exactly on a point leaves carry
        // equal to spacing, so the next leg places that point at its own start.
        carry = len - (s - spacing);
    }
    auto last = city_lane_line(m, route.nodes[route.nodes.size() - 2], route.nodes.back(), 0.0f);
    // Makes the route reach its end although the length is rarely a multiple of the spacing. A
    // last point within half a metre already serves as the end, so no near-duplicate is added.
    if (glm::length(out.back() - last[1]) > 0.5f) out.push_back(last[1]);
    return out;
}

}  // namespace tg
