// The truck file: the shipped one reads, and a bad one names the file, the truck and the field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/truck_data.h"
#include "session/session_config.h"
#include "support/assets_copy.h"

using namespace tg;

namespace {

// Checks the truck reader from both sides: good text must give the right values, and bad text must
// throw a TruckDataError that says where the fault lies. This helper builds a text of six valid
// trucks and changes one field of one truck, so a table row needs only a field, a value and the
// expected message. parse_truck_data takes such text with a file name to quote, while
// load_truck_data takes a path on disk. The expected messages are fragments searched for in
// what(), so the reader's wording and these tables must change together.
std::string six_trucks_with(int index, const std::string& field, const nlohmann::json& value) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < 6; ++i) {
        // Names differ from truck to truck because a repeated name is refused. Prices follow the
        // index, so truck 2 costs 20 and a value read from the wrong truck shows.
        nlohmann::json t = {{"name", "T" + std::to_string(i)}, {"model", "Truck1"}, {"shownPrice", 10 * i},
                            {"chargedPrice", 10 * i}, {"speed", 50}, {"handling", 50}, {"grip", 50},
                            {"brake", 50}, {"topSpeedKmh", 80}, {"massKg", 9000}, {"bodyColor", "#FF0000"},
                            {"cabColor", "#00FF00"}};
        if (i == index) {
            // A discarded value stands for "no such field". A JSON null would still be written out
            // and would test a wrong type instead of an absence. The plain assignment also adds
            // keys that the truck lacks, which is how the unknown field "wheels" gets in.
            if (value.is_discarded()) t.erase(field);
            else t[field] = value;
        }
        list.push_back(t);
    }
    return nlohmann::json{{"trucks", list}}.dump();
}

}  // namespace

TEST(TruckData, ShippedFileHasTheSixGarageTrucks) {
    auto trucks = load_truck_data(assets_dir() / "trucks.json");
    // Must stop the test on failure, because the loop below indexes six entries.
    ASSERT_EQ(trucks.size(), 6u);
    const char* names[] = {"VUVAV 1997", "VUVAV 1998", "VUVAV 1999", "VUVAV 2000", "VUVAV 2001", "VUVAV 2002"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(trucks[i].name, names[i]);
        EXPECT_EQ(trucks[i].model, "Truck" + std::to_string(i + 1));
        EXPECT_GE(trucks[i].top_speed_kmh, 70.0f);
        EXPECT_LE(trucks[i].top_speed_kmh, 110.0f);
        EXPECT_GE(trucks[i].mass_kg, 8000.0f);
        EXPECT_LE(trucks[i].mass_kg, 12000.0f);
    }
    EXPECT_EQ(trucks[0].charged_price, 0);  // truck 1 is always owned
    // Strictly rising, so two trucks at the same price fail, and each truck after the first costs
    // more than 0.
    for (std::size_t i = 1; i < 6; ++i) EXPECT_GT(trucks[i].charged_price, trucks[i - 1].charged_price);
}

TEST(TruckData, ReadsEveryField) {
    // The three channels of #336699 differ, so a swapped channel shows: blue is 0x99, 153 / 255 =
    // 0.6, while red would give 0.2 and green 0.4. The body colour keeps the helper's #FF0000,
    // hence red at 1.
    auto trucks = parse_truck_data(six_trucks_with(2, "cabColor", "#336699"), "t.json");
    EXPECT_EQ(trucks[2].name, "T2");
    EXPECT_EQ(trucks[2].shown_price, 20);
    EXPECT_FLOAT_EQ(trucks[2].top_speed_kmh, 80.0f);
    EXPECT_NEAR(trucks[2].cab_color.b, 0x99 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(trucks[2].body_color.r, 1.0f);
}

// One row of the table: the field to spoil in truck 3 and a fragment that the error must contain.
struct BadTruck {
    const char* field;
    nlohmann::json value;  // discarded: the field is left out
    const char* message;
};

TEST(TruckData, BadFieldsNameFileTruckAndField) {
    // 101 and -1 lie one step outside each end of 0 to 100. The last row gives truck 3 the name
    // that truck 1 already has, and the error is expected on the later of the two.
    const BadTruck cases[] = {
        {"speed", 101, "t.json: trucks[3]: field \"speed\": 101 is outside 0 to 100"},
        {"grip", -1, "field \"grip\": -1 is outside 0 to 100"},
        {"brake", 2.5, "field \"brake\": expected a whole number"},
        {"shownPrice", "100", "field \"shownPrice\": expected a whole number"},
        {"chargedPrice", -5, "field \"chargedPrice\": -5 is outside"},
        {"topSpeedKmh", "fast", "field \"topSpeedKmh\": expected a number"},
        {"topSpeedKmh", 0, "field \"topSpeedKmh\": 0 is outside"},
        {"massKg", nlohmann::json(nlohmann::json::value_t::discarded), "field \"massKg\": missing"},
        {"name", "", "field \"name\": expected a non-empty text"},
        {"model", "../x", "field \"model\": a resource name holds no"},
        {"bodyColor", "red", "field \"bodyColor\": expected a colour"},
        {"wheels", 6, "field \"wheels\": unknown field"},
        {"name", "T1", "field \"name\": \"T1\" is also the name of trucks[1]"},
    };
    for (const BadTruck& c : cases) {
        SCOPED_TRACE(c.field);
        try {
            parse_truck_data(six_trucks_with(3, c.field, c.value), "t.json");
            // Reached only when the bad text was taken without an exception. It does not end the
            // test, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const TruckDataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // Most fragments begin at the field, so the truck's place in the list is checked here
            // for each row.
            EXPECT_NE(std::string(e.what()).find("trucks[3]"), std::string::npos) << e.what();
        }
    }
}

TEST(TruckData, BadFileShapes) {
    // The rows work inwards: broken text, wrong root, wrong "trucks", wrong entries, wrong count.
    // The row of plain numbers has six of them, so the count is right and only the entries' shape
    // is left to refuse.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"trucks\": [", "t.json: not valid JSON"},
        {"[]", "field \"trucks\": expected an object"},
        {"{\"trucks\": {}}", "field \"trucks\": expected an array"},
        {"{\"trucks\": [1,2,3,4,5,6]}", "t.json: trucks[0]: a truck is a JSON object"},
        {"{\"trucks\": []}", "expected 6 trucks, got 0"},
    };
    for (auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            parse_truck_data(text, "t.json");
            ADD_FAILURE() << "accepted";
        } catch (const TruckDataError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // A file that cannot be opened gives the same exception type as bad content, so a caller needs
    // one handler for both.
    EXPECT_THROW(load_truck_data("/nonexistent/trucks.json"), TruckDataError);
}

// The shipped file with one value broken as a person typing it might, read from its folder: the
// error names the file, the truck and the field, whatever the JSON reader met.
TEST(TruckData, ABrokenShippedFileNamesTheFileTheTruckAndTheField) {
    // Each row is a text edit, so the result must still be JSON for the field check to be reached.
    // That is why the "grip" row also removes the comma after the value. 1e309 and -1e400 are
    // valid JSON numbers but exceed a double, whose limit is about 1.8e308.
    struct Case {
        const char* find;  // in the third truck's lines
        const char* with;
        const char* error;
    } cases[] = {
        {"\"topSpeedKmh\": 85", "\"topSpeedKmh\": 1e309",
         "trucks[2]: field \"topSpeedKmh\": expected a number, got 1e309, beyond the range of any number"},
        {"\"speed\": 60", "\"speed\": -1e400",
         "trucks[2]: field \"speed\": expected a whole number, got -1e400, beyond the range of any number"},
        {"\"massKg\": 9500", "\"massKg\": \"9500\"", "trucks[2]: field \"massKg\": expected a number, got \"9500\""},
        {"\"shownPrice\": 4000", "\"shownPrice\": 4000.5", "trucks[2]: field \"shownPrice\": expected a whole number"},
        {"\"grip\": 60, ", "", "trucks[2]: field \"grip\": missing"},
        {"\"brake\": 60", "\"brake\": 60, \"brake\": 10", "the key \"brake\" is given twice in trucks[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.with);
        // Made inside the loop, so one row's edit is not there when the next row runs.
        tgtest::AssetsCopy assets;
        assets.replace("trucks.json", c.find, c.with);
        try {
            load_truck_data(assets / "trucks.json");
            ADD_FAILURE() << "accepted";
        } catch (const TruckDataError& e) {
            std::string what = e.what();
            // rfind from position 0 can match only at the very start, so the message has to begin
            // with the full path and not merely contain it.
            EXPECT_EQ(what.rfind((assets / "trucks.json").string(), 0), 0u) << what;
            EXPECT_NE(what.find(c.error), std::string::npos) << what;
        }
    }
}
