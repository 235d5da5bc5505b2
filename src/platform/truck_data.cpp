/*
 * Turns the JSON text of the truck list into checked records, or stops at the first fault with a
 * TruckDataError. Loading a file only adds the reading; the parser then checks the outer shape and
 * the count and reads one truck at a time through small typed field readers. The place in the data
 * travels down with each call, so whichever reader finds a fault can name it in full. A caller
 * gets the whole list or an exception, never part of a list.
 */
#include "platform/truck_data.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/json_file.h"

namespace tg {

namespace {

using json = nlohmann::json;

// Empty parts drop out of the message: a fault in the third truck's grip reads as origin,
// trucks[2], field "grip" and the reason, while one in the outer object names no truck.
struct Where {
    std::string origin;
    std::string truck;  // "trucks[2]"
    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        std::string at = origin;
        if (!truck.empty()) at += ": " + truck;
        if (!field.empty()) at += ": field \"" + field + "\"";
        throw TruckDataError(at + ": " + what);
    }
};

// The value as the file wrote it, for messages; a number past any double reads as such.
std::string shown(const json& v) {
    if (out_of_range_number(v)) return json_kind(v);
    // Bytes that are not valid UTF-8 are replaced; with the default handler dump would throw its
    // own exception in place of the message being built.
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The reference points into `t`, so it holds only as long as that JSON value lives.
const json& need(const json& t, const char* field, const Where& w) {
    auto it = t.find(field);
    if (it == t.end()) w.fail(field, "missing");
    return *it;
}

std::string read_text(const json& t, const char* field, const Where& w) {
    const json& v = need(t, field, w);
    if (!v.is_string() || v.get<std::string>().empty()) w.fail(field, "expected a non-empty text, got " + shown(v));
    return v.get<std::string>();
}

// Both bounds are allowed values. A number written as 80.0 is refused, since the JSON library
// stores it as floating point.
int read_int(const json& t, const char* field, int lo, int hi, const Where& w) {
    const json& v = need(t, field, w);
    if (!v.is_number_integer()) w.fail(field, "expected a whole number, got " + shown(v));
    auto n = v.get<std::int64_t>();
    // Compared at 64 bits before the cast, so 4294967296 is refused here and cannot wrap to 0.
    if (n < lo || n > hi) w.fail(field, fmt::format("{} is outside {} to {}", n, lo, hi));
    return static_cast<int>(n);
}

float read_float(const json& t, const char* field, float lo, float hi, const Where& w) {
    const json& v = need(t, field, w);
    if (!v.is_number()) w.fail(field, "expected a number, got " + shown(v));
    double d = v.get<double>();
    // Asking for "not inside" also refuses a NaN, which would slip through a pair of "outside"
    // comparisons.
    if (!(d >= lo && d <= hi)) w.fail(field, fmt::format("{} is outside {} to {}", d, lo, hi));
    return static_cast<float>(d);
}

glm::vec4 read_color(const json& t, const char* field, const Where& w) {
    const json& v = need(t, field, w);
    std::string s = v.is_string() ? v.get<std::string>() : "";
    // A value that is no text arrives here as "" and fails on its length. What passes is six hex
    // digits after the '#', so the stoi calls below cannot throw.
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        w.fail(field, "expected a colour \"#RRGGBB\", got " + shown(v));
    // "#FF8000" gives 1.0, 128/255 (about 0.502) and 0.0; alpha is fixed at 1.
    auto hex = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    return {hex(1), hex(3), hex(5), 1.0f};
}

TruckData read_truck(const json& t, const Where& w) {
    if (!t.is_object()) w.fail("", "a truck is a JSON object");
    static const char* const known[] = {"name", "model", "shownPrice", "chargedPrice", "speed", "handling",
                                        "grip", "brake", "topSpeedKmh", "massKg", "bodyColor", "cabColor", "comment"};
    // Runs before the fields are read, so a misspelt "topSpeed" is reported as unknown and not as
    // a missing "topSpeedKmh". "comment" is accepted but its value is not used.
    for (auto& [key, val] : t.items()) {
        bool ok = false;
        for (const char* k : known) ok = ok || key == k;
        if (!ok) w.fail(key, "unknown field");
    }
    TruckData d;
    d.name = read_text(t, "name", w);
    d.model = read_text(t, "model", w);
    if (d.model.find_first_of("/\\.") != std::string::npos) w.fail("model", "a resource name holds no '/', '\\' or '.'");
    // A price beyond a million coins could never be earned; it is a typing slip.
    d.shown_price = read_int(t, "shownPrice", 0, 1'000'000, w);
    d.charged_price = read_int(t, "chargedPrice", 0, 1'000'000, w);
    d.speed = read_int(t, "speed", 0, 100, w);
    d.handling = read_int(t, "handling", 0, 100, w);
    d.grip = read_int(t, "grip", 0, 100, w);
    d.brake = read_int(t, "brake", 0, 100, w);
    d.top_speed_kmh = read_float(t, "topSpeedKmh", 20.0f, 160.0f, w);
    d.mass_kg = read_float(t, "massKg", 1000.0f, 60000.0f, w);
    d.body_color = read_color(t, "bodyColor", w);
    d.cab_color = read_color(t, "cabColor", w);
    return d;
}

}  // namespace

std::vector<TruckData> parse_truck_data(const std::string& text, const std::string& origin) {
    Where w{origin, ""};
    json j;
    try {
        j = parse_json_text(text, origin);
    } catch (const JsonFileError& e) {
        // Rethrown as the one type that callers of this module have to catch.
        throw TruckDataError(e.what());
    }
    // Must come before the lookup below: on a non-const object, operator[] would add a null
    // "trucks" where there is none.
    if (!j.is_object() || !j.contains("trucks")) w.fail("trucks", "expected an object with a \"trucks\" array");
    const json& list = j["trucks"];
    if (!list.is_array()) w.fail("trucks", "expected an array");
    if (list.size() != kTruckCount)
        w.fail("trucks", fmt::format("expected {} trucks, got {}", kTruckCount, list.size()));
    std::vector<TruckData> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Where tw{origin, fmt::format("trucks[{}]", i)};
        // Each new name is compared with the earlier ones only, so a clash is reported at the
        // later truck and points back to the first.
        out.push_back(read_truck(list[i], tw));
        for (std::size_t k = 0; k < i; ++k)
            if (out[k].name == out[i].name) tw.fail("name", "\"" + out[i].name + "\" is also the name of trucks[" +
                                                               std::to_string(k) + "]");
    }
    return out;
}

std::vector<TruckData> load_truck_data(const std::filesystem::path& file) {
    std::string text;
    try {
        text = read_file_text(file);
    } catch (const JsonFileError& e) {
        throw TruckDataError(e.what());
    }
    return parse_truck_data(text, file.string());
}

}  // namespace tg
