// The mode and level screens' scene data is checked at load: a bad value stops the menu's load
// naming the file, the object and the field.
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

// Spoils one value of the menu's scene data at a time and checks that the load's error names the
// file, the field and the reason. The scene is read into JSON, a case edits it in place through
// the lookups by object and component type, and load_error() returns the message the edited data
// gives. All cases share the one scene member, so it has to be read again before the next edit.
class LevelSceneData : public MenuSceneFile {
public:
    void SetUp() override {
        read_scene();
    }
    // The first component of `type` on the top-level object `name`.
    json& controller(const std::string& name, const std::string& type) {
        // The loop visits the top-level objects and does not go down into their children. The
        // result refers into scene itself, so a write through it changes the data that is loaded
        // next.
        for (auto& o : scene["objects"])
            if (o.value("name", "") == name)
                for (auto& c : o["components"])
                    if (c["type"] == type) return c;
        // Throwing ends the test with the missing pair named, where returning some other component
        // would spoil the wrong field.
        throw std::runtime_error("no " + type + " on " + name);
    }
    // These lookups are public because the lambdas in the test call them through a LevelSceneData
    // reference, which protected access from a derived test class would not allow.
    json& mode() { return controller("ModeSelectionScript", "ModeSelection"); }
    json& delivery() { return controller("LevelSelectionScript", "MyLevelSelection"); }
    json& numbered() { return controller("NumberedLevelScript", "LevelSelection"); }
};

TEST_F(LevelSceneData, EachBadValueNamesItsFieldAndStopsTheLoad) {
    struct Case {
        const char* name;
        std::function<void(LevelSceneData&)> spoil;
        // Both texts are searched for as parts of the message. Some rows begin with the object's
        // name and so check that too; the others start at the field.
        const char* where;
        const char* why;
    } cases[] = {
        {"four delivery cards", [](LevelSceneData& t) { t.delivery()["TotalLevels"].erase(4); },
         "LevelSelectionScript: field \"MyLevelSelection.TotalLevels\"", "got 4"},
        {"a delivery card without its glows",
         [](LevelSceneData& t) { t.delivery()["TotalLevels"][2] = "Canvas/LevelSelectionPanel/Objective"; },
         "field \"MyLevelSelection.TotalLevels[2]\"", "children 1 to 4"},
        {"nine numbered cards", [](LevelSceneData& t) { t.numbered()["TotalLevels"].erase(9); },
         "NumberedLevelScript: field \"LevelSelection.TotalLevels\"", "got 9"},
        {"a numbered card without its shade",
         [](LevelSceneData& t) { t.numbered()["TotalLevels"][0] = "Canvas/NumberedLevelPanel/Description"; },
         "field \"LevelSelection.TotalLevels[0]\"", "children 1 to 3"},
        {"nine descriptions", [](LevelSceneData& t) { t.numbered()["LevelStory"].erase(0); },
         "field \"LevelSelection.LevelStory\"", "needs 10 entries, got 9"},
        {"a Play button that cannot pulse",
         [](LevelSceneData& t) { t.numbered()["PlayBtn"] = "Canvas/NumberedLevelPanel/NextLevelBtn"; },
         "field \"LevelSelection.PlayBtn\"", "needs a Tween"},
        {"no numbered screen for the missions build",
         [](LevelSceneData& t) { t.mode().erase("MissionsLevelSelectionPanel"); },
         "ModeSelectionScript: field \"ModeSelection.MissionsLevelSelectionPanel\"", "is not set"},
        {"the other game on plain http",
         [](LevelSceneData& t) { t.mode()["OtherGameUrl"] = "http://citycargotruck.example/store/more-games"; },
         "field \"ModeSelection.OtherGameUrl\"", "https://"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading the scene again undoes the edit of the case before. Without it the delivery list
        // cut to four cards by the first case would still be short in the second, and that error
        // could hide the one expected.
        SetUp();
        c.spoil(*this);
        std::string error = load_error();
        EXPECT_NE(error.find("MainMenu.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tgtest
