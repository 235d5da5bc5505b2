// Each build variant plays its own drive under the name "GamePlay"; a resource may carry what a
// builder makes, as a scene may.
#include <gtest/gtest.h>

#include <algorithm>

#include "drive/gameplay_manager.h"
#include "drive/gameplay_script.h"
#include "scenes/city_builder.h"
#include "scenes/game_components.h"
#include "session/game_session.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Checks the object itself before going down through its children, and stops at the first match.
// The type is given as text, the same name a scene file uses.
bool holds(GameObject& o, const std::string& type) {
    if (o.get_component_by_type(type)) return true;
    for (auto& c : o.children())
        if (holds(*c, type)) return true;
    return false;
}
bool scene_holds(Scene& s, const std::string& type) {
    // Starts the search at each root in turn; a scene without roots holds nothing and gives false.
    return std::any_of(s.roots().begin(), s.roots().end(), [&](auto& r) { return holds(*r, type); });
}

TEST(SceneVariants, EachVariantLoadsItsOwnDrive) {
    struct Case {
        GameVariant variant;
        // Whether the variant's drive contains a GamePlayScript, the component that tells the two
        // drives apart here.
        bool missions;
    };
    for (Case c : {Case{GameVariant::Delivery, false}, Case{GameVariant::Missions, true}}) {
        SCOPED_TRACE(variant_name(c.variant));
        // A new config and session for each pass, with the variant set before the session is made,
        // so nothing from the first variant can reach the second.
        SessionConfig cfg = test_config();
        cfg.variant = c.variant;
        GameSession session(cfg);
        auto scene = session.scenes().build_scene("GamePlay");
        EXPECT_EQ(scene->name(), "GamePlay");
        // Compared as an equality, so it also fails if the Delivery drive contains the script, not
        // only if the Missions drive lacks it.
        EXPECT_EQ(scene_holds(*scene, "GamePlayScript"), c.missions);
        // The menu, the splash and the end screen are the same in both.
        for (const char* other : {"Splash", "MainMenu", "GameOver"}) EXPECT_EQ(session.scenes().build_scene(other)->name(), other);
    }
}

TEST(SceneVariants, AVariantChangedAtRunTimeServesTheNextLoad) {
    SessionConfig cfg = test_config();
    cfg.variant = GameVariant::Delivery;
    // Starts on another scene so that launching does not build GamePlay; its first load then comes
    // after the variant has changed.
    cfg.first_scene = "GameOver";
    GameSession session(cfg);
    session.launch();
    // Changed on the running session, so the choice of file has to be made at each load. A variant
    // copied when the session was built would still serve the Delivery drive.
    session.settings().variant = GameVariant::Missions;
    session.engine().load_scene("GamePlay");
    EXPECT_EQ(session.engine().active_scene_name(), "GamePlay");
    EXPECT_TRUE(GamePlayScript::instance);
}

TEST(SceneVariants, FileChooserMistakesAreReported) {
    ComponentRegistry reg;
    register_game_components(reg);
    SceneLibrary lib(assets_dir(), reg);
    struct Case {
        std::string file;
        std::string error_part;
    };
    // The first two answers are refused as names before any file is looked for. The third is well
    // formed, so the error names the file that could not be found, with its extension.
    for (const Case& c : {Case{"../GamePlay", "is not a file name"}, Case{"", "is not a file name"},
                          Case{"NoSuchFile", "NoSuchFile.json"}}) {
        SCOPED_TRACE(c.file);
        // Each pass replaces the previous chooser. The lambda refers to the loop's c, so it must
        // not be used once that pass is over.
        lib.set_file_chooser([&](const std::string& n) { return n == "GameOver" ? c.file : n; });
        try {
            lib.build_scene("GameOver");
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error_part), std::string::npos) << e.what();
        }
    }
}

TEST(SceneVariants, AServedFilePlaysUnderTheAskedName) {
    ComponentRegistry reg;
    register_game_components(reg);
    SceneLibrary lib(assets_dir(), reg);
    lib.set_file_chooser([](const std::string& n) { return n == "GameOver" ? std::string("Splash") : n; });
    auto served = lib.build_scene("GameOver");
    EXPECT_EQ(served->name(), "GameOver");
    // The name is the one asked for while the content comes from the chosen file: the Splash
    // component shows which file was read.
    EXPECT_TRUE(scene_holds(*served, "Splash"));
    EXPECT_EQ(lib.build_scene("Splash")->name(), "Splash");
}

TEST(ResourceBuilders, WhatTheBuilderMakesBecomesTheObjectsChildren) {
    ComponentRegistry reg;
    register_game_components(reg);
    // A builder fills a scene of its own and knows nothing of the resource; the roots it adds
    // become children of the resource's object.
    std::map<std::string, SceneBuilder> builders{{"Two", [](Scene& s) {
                                                      s.add_root(std::make_unique<GameObject>("A"));
                                                      s.add_root(std::make_unique<GameObject>("B"));
                                                  }},
                                                 {"Broken", [](Scene&) { throw std::runtime_error("map unreadable"); }}};
    auto r = load_resource_text(R"({"name":"World","children":[{"name":"Sky"}],"builder":"Two"})", "World.json", reg,
                                {}, builders);
    // Sky from the file plus A and B from the builder make three: built children are added to the
    // written ones and do not replace them.
    ASSERT_EQ(r->children().size(), 3u);
    EXPECT_NE(r->find("Sky"), nullptr);
    EXPECT_NE(r->find("A"), nullptr);
    EXPECT_NE(r->find("B"), nullptr);

    struct Bad {
        const char* text;
        const char* message;
    };
    // An unknown builder, a value that is not text, a builder that throws and a name clash. In the
    // third the exception's own words end the message; in the last, A is already a child when the
    // builder makes another.
    const Bad bad[] = {
        {R"({"name":"World","builder":"Three"})", "World.json: World: field \"builder\": no builder named \"Three\""},
        {R"({"name":"World","builder":7})", "World.json: World: field \"builder\": expected a builder name"},
        {R"({"name":"World","builder":"Broken"})", "World.json: World: field \"builder\": the builder failed: map unreadable"},
        {R"({"name":"World","children":[{"name":"A"}],"builder":"Two"})",
         "World.json: World: field \"builder\": the builder made \"A\", which the object already has"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        try {
            load_resource_text(b.text, "World.json", reg, {}, builders);
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            // The whole message is compared, so any change to its wording, or to the file, object
            // and field in front, has to be made here too.
            EXPECT_EQ(std::string(e.what()), b.message);
        }
    }
}

TEST(ResourceBuilders, TheEnvironmentIsTheCity) {
    ComponentRegistry reg;
    register_game_components(reg);
    SceneLibrary lib(assets_dir(), reg);
    // Without this the "builder" named for the city would be unknown and the load would fail.
    add_city_builder(lib);
    auto env = lib.build_resource("Environment");
    EXPECT_EQ(env->name(), "Environment");
    // Paths start below the resource's root, so they begin with City and not Environment. One
    // object is sampled from each of four groups.
    for (const char* p : {"City/Roads", "City/Points/Start1", "City/Yards/Cargo1", "City/Landmarks/SeaPort"})
        EXPECT_NE(env->find(p), nullptr) << p;
}

}  // namespace
