// The menu's dump shows the delivery level screen's level data under its titled separator.
#include <nlohmann/json.hpp>

#include "menu_fixture.h"
#include "qa/qa_dump.h"

using namespace tgtest;

namespace {

// Depth first: an object's own components come before its children, and the first match wins, or
// nullptr if there is none. The result points into the given JSON, which must outlive it. Each
// object needs "components" and "children", since a const lookup does not create a missing key.
const nlohmann::json* find_component(const nlohmann::json& objects, const std::string& type) {
    for (auto& o : objects) {
        for (auto& c : o["components"])
            if (c["type"] == type) return &c;
        if (auto* hit = find_component(o["children"], type)) return hit;
    }
    return nullptr;
}

class MenuSeparators : public MenuTest {};

TEST_F(MenuSeparators, TheDeliveryLevelScreenShowsItsLevelsDataSeparator) {
    launch();
    auto dump = nlohmann::json::parse(tg::qa_dump_json(engine()));
    const nlohmann::json* levels = find_component(dump["objects"], "MyLevelSelection");
    ASSERT_NE(levels, nullptr);
    ASSERT_TRUE(levels->contains("separators"));
    // Comparing the whole array also rules out a second separator.
    EXPECT_EQ((*levels)["separators"], nlohmann::json::parse(R"([{"title":"Levels Data","above":"TotalLevels"}])"));
    EXPECT_EQ((*levels)["fields"]["TotalLevels"].size(), 5u) << "the separated field dumps as before";
    const nlohmann::json* menu = find_component(dump["objects"], "MainMenuScript");
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->contains("separators"));
}

}  // namespace
