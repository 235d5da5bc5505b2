// The menu scene's data is checked at load: each bad value stops the load naming file, object and field.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "frontend/menu_scene_file.h"
#include "frontend/scene_checks.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

using nlohmann::json;

// Each row passes when web_address_problem returns nothing, so has_value is negated before it is
// compared with ok. The accepted rows show that a bare host, a path, and a query with a fragment
// are all fine. The refused rows include an empty string, a bare scheme, an upper-case host and a
// trailing newline.
TEST(WebAddresses, OnlyPlainHttpsAddressesPass) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://citycargotruck.example/store/city-cargo-truck", true},
        {"https://citycargotruck.example", true},
        {"https://citycargotruck.example/privacy?lang=en#top", true},
        {"http://citycargotruck.example/privacy", false},
        {"", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https://City.example/", false},
        {"https://citycargotruck.example/a b", false},
        {"https://citycargotruck.example/$(reboot)\"", false},
        {"https://-citycargotruck.example/", false},
        {"https://user@evil.example/", false},
        {"https://citycargotruck.example/\n", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(!tg::web_address_problem(c.url).has_value(), c.ok);
    }
}

// Follows a slash-separated path one name at a time: "Canvas/SettingsPanel" finds Canvas in the
// list, then searches its children for "SettingsPanel". The result is a reference into the
// document, so writing through it changes the scene that is loaded later. The first object with a
// matching name is final: if the rest of the path is not below it, the call throws and tries no
// later namesake.
json& find_object(json& list, const std::string& path) {
    auto slash = path.find('/');
    // Without a slash, find gives npos and substr then takes the whole path, which makes this the
    // last name.
    std::string head = path.substr(0, slash);
    for (auto& o : list)
        if (o.value("name", "") == head) return slash == std::string::npos ? o : find_object(o["children"], path.substr(slash + 1));
    throw std::runtime_error("no " + path + " in the scene file");
}

// Gives the first component of that type, by reference for the same reason as find_object.
json& component(json& object, const std::string& type) {
    for (auto& c : object["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no " + type);
}

// The members are public because the spoil functions reach them through a MenuSceneData reference,
// which protected access would refuse even inside a test derived from this class.
class MenuSceneData : public MenuSceneFile {
public:
    // Runs before each test, and the table test also calls it by hand between rows.
    void SetUp() override {
        read_scene();
    }
    // The reference points into scene, so it must not be kept across a read_scene, which replaces
    // the whole document.
    json& menu() { return component(find_object(scene["objects"], "MainmenuScript"), "MainMenuScript"); }
    json& placed(const std::string& path) { return find_object(scene["objects"], path); }
};

// The baseline for the table below: since the unspoiled file loads, an error there comes from the
// spoiled value.
TEST_F(MenuSceneData, TheShippedSceneLoads) { EXPECT_EQ(load_error(), ""); }

TEST_F(MenuSceneData, EachBadValueNamesItsFieldAndStopsTheLoad) {
    struct Case {
        const char* name;
        // Changes only the copy in memory; the scene file on disk stays as it is.
        std::function<void(MenuSceneData&)> spoil;
        const char* where;  // object and field
        const char* why;
    } cases[] = {
        {"five avatars", [](MenuSceneData& t) { t.menu()["Profileimg"].erase(5); },
         "MainmenuScript: field \"MainMenuScript.Profileimg\"", "at least 6"},
        {"seven flags", [](MenuSceneData& t) { t.menu()["Country"].erase(0); },
         "MainmenuScript: field \"MainMenuScript.Country\"", "at least 8"},
        {"an avatar without its mark",
         [](MenuSceneData& t) { t.menu()["Profileimg"][2] = "Canvas/ProfilePanel/Card/NameCaption"; },
         "field \"MainMenuScript.Profileimg[2]\"", "needs an Animation"},
        {"a sound button without its mark",
         [](MenuSceneData& t) { t.menu()["MusicOffBtn"] = "Canvas/SettingsPanel/Card/MusicCaption"; },
         "field \"MainMenuScript.MusicOffBtn\"", "selection mark"},
        {"a name field that is not one",
         [](MenuSceneData& t) { t.menu()["TextInputName"] = "Canvas/ProfilePanel/Card/NameCaption"; },
         "field \"MainMenuScript.TextInputName\"", "InputField"},
        {"age in fractions",
         [](MenuSceneData& t) { component(t.placed("Canvas/ProfilePanel/Card/AgeSlider"), "Slider")["wholeNumbers"] = false; },
         "field \"MainMenuScript.AgeSlider\"", "whole numbers"},
        {"age range upside down",
         [](MenuSceneData& t) { component(t.placed("Canvas/ProfilePanel/Card/AgeSlider"), "Slider")["maxValue"] = 5; },
         "field \"MainMenuScript.AgeSlider\"", "range 10 to 5"},
        {"traffic short of the automatic 10",
         [](MenuSceneData& t) {
             // One below the 10 the slider must be able to hold, so the row sits right at the
             // limit.
             component(t.placed("Canvas/SettingsPanel/Card/TrafficIntensitySlider"), "Slider")["maxValue"] = 9;
         },
         "field \"MainMenuScript.TrafficIntensitySlider\"", "must hold 10"},
        {"plain http page", [](MenuSceneData& t) { t.menu()["RateUsUrl"] = "http://citycargotruck.example/store"; },
         "field \"MainMenuScript.RateUsUrl\"", "https://"},
        {"a page with a space", [](MenuSceneData& t) { t.menu()["PrivacyPolicyUrl"] = "https://citycargotruck.example/a b"; },
         "field \"MainMenuScript.PrivacyPolicyUrl\"", "character"},
        {"a share address that is not the store's kind",
         [](MenuSceneData& t) { component(t.placed("Share"), "ShareButton")["StoreUrl"] = "ftp://citycargotruck.example"; },
         "Share: field \"ShareButton.StoreUrl\"", "https://"},
        {"no developer page", [](MenuSceneData& t) { t.menu()["MoreAppsUrl"] = ""; },
         "field \"MainMenuScript.MoreAppsUrl\"", "https://"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reads the file again so that the previous row's damage is gone. Otherwise the avatar
        // erased by the first row would still be missing in the second, and its error could hide
        // the one being looked for.
        SetUp();
        c.spoil(*this);
        // Only a SceneError becomes text here; another exception type would escape and fail the
        // test.
        std::string error = load_error();
        // File, place and reason are searched for separately, so the wording between them may
        // change. A load that goes through gives an empty error, which fails all three.
        EXPECT_NE(error.find("MainMenu.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tgtest
