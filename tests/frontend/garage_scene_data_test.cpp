// The garage's scene data is checked at load: lists of six, stats out of 100, prices not below 0.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "frontend/menu_scene_file.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

using nlohmann::json;

// Puts one bad value at a time into the garage panel's part of the menu scene and expects the load
// to stop with an error naming the file, the object, the field and the reason. read() fetches the
// scene, garage_set() gives the part to change, and load_error() loads the result, with an empty
// string meaning success. Each case must therefore read, change and load in that order.
class GarageSceneData : public MenuSceneFile {
public:
    void read() {
        read_scene();
    }
    // The "set" of the garage panel's placement in the menu.
    json& garage_set() {
        // Hands out a reference into `scene`, so a write through it changes what is loaded next.
        // value() with a default passes over objects that lack the key.
        for (auto& o : scene["objects"])
            if (o.value("name", "") == "Canvas")
                for (auto& c : o["children"])
                    if (c.value("resource", "") == "GaragePanel") return c["set"];
        throw std::runtime_error("the menu places no GaragePanel");
    }
};

TEST_F(GarageSceneData, EachBadValueNamesItsFieldAndStopsTheLoad) {
    struct Case {
        const char* name;
        const char* key;  // in VehicleSelection
        json value;
        const char* why;
    } cases[] = {
        {"five models", "vehicles", json::array({"Gerage/Truck1", "Gerage/Truck2", "Gerage/Truck3", "Gerage/Truck4",
                                                 "Gerage/Truck5"}),
         "needs 6 entries, got 5"},
        {"five shown prices", "vehicleprice", {0, 1, 2, 3, 4}, "needs 6 entries or none, got 5"},
        {"a negative shown price", "vehicleprice", {0, 1, -2, 3, 4, 5}, "price of 0 or more, got -2"},
        {"a stat past 100", "speed", {10, 20, 30, 101, 50, 60}, "stat from 0 to 100, got 101"},
        {"a negative charged price", "Vehicle4Price", -1, "price of 0 or more, got -1"},
        {"three names", "truckNames", {"A", "B", "C"}, "needs 6 names or none"},
    };
    // The unchanged scene has to load first, or the errors below could come from something other
    // than the changed value.
    read();
    ASSERT_EQ(load_error(), "") << "the shipped scene loads";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's bad value, which could otherwise be the one reported.
        read();
        // The key is one flat string such as "VehicleSelection.speed", not a nested path.
        garage_set()[std::string("VehicleSelection.") + c.key] = c.value;
        std::string error = load_error();
        EXPECT_NE(error.find("MainMenu.json"), std::string::npos) << error;
        EXPECT_NE(error.find("VehicleSelectionPanel"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("VehicleSelection.") + c.key), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tgtest
