// Scene files place resources with overrides: each copy is checked like any object, finds its own
// parts, and a bad override names the file, the placed object and the field.
#include <gtest/gtest.h>

#include "../platform/probe.h"
#include "platform/ui.h"
#include "scenes/game_components.h"
#include "scenes/scene_loader.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// A day cell: a label, a mark, a component that points at both, and a button that calls the cell.
constexpr const char* kCell = R"({"name":"Cell","rect":{"anchor":[0.5,0.5],"size":[100,100]},
  "components":[{"type":"Image"},{"type":"Probe","label":"cell","other":"Cell/Mark"},
                {"type":"Button","onClick":[{"call":"Probe.Bump"}]}],
  "children":[{"name":"Label","components":[{"type":"Text","text":"Day"}]},
              {"name":"Mark","active":false}]})";

// The shared setup of the tests that need no engine. The resources live as text in memory and
// reach the loader through scenes.reader(), so a test can place them from a scene written inline.
struct Placed {
    Placed() {
        scenes.add_resource("Cell", kCell);
        scenes.add_resource("Row", R"({"name":"Row","children":[
            {"resource":"Cell","name":"A","set":{"Label.Text.text":"first"}},
            {"resource":"Cell","name":"B"}]})");
        // Loop and Broken are accepted here although neither can be placed: Loop names itself as
        // its own child, and Broken gives a text where fontSize wants a whole number. The faults
        // are expected only once a scene places them.
        scenes.add_resource("Loop", R"({"name":"Loop","children":[{"resource":"Loop","name":"Again"}]})");
        scenes.add_resource("Broken", R"({"name":"Broken","components":[{"type":"Text","fontSize":"big"}]})");
        register_game_components(registry);
        registry.add<Probe>();
    }
    // Takes just the objects array and wraps it into a whole scene under the file name menu.json,
    // the name that the error tests look for in messages. A bad array throws SceneError out of
    // here.
    std::unique_ptr<Scene> load(const std::string& objects) {
        return load_scene_text(R"({"name":"T","objects":)" + objects + "}", "menu.json", registry, {},
                               scenes.reader());
    }
    // Must stay declared above scenes, which is built from it: members are initialised in the
    // order of their declaration and destroyed in reverse.
    ComponentRegistry registry;
    TextScenes scenes{registry};
};

// Places Cell twice under one parent with different overrides, so a value or reference shared
// between the copies would show up on the wrong one. Owner stands before Panel in the file yet
// points into it, so references have to be resolved after all the objects exist.
TEST(ResourcePlacement, EachCopyKeepsItsOwnPartsAndOverrides) {
    Placed p;
    auto scene = p.load(R"([{"name":"Owner","components":[{"type":"Probe","other":"Panel/Day2/Label"}]},
      {"name":"Panel","children":[
        {"resource":"Cell","name":"Day1","set":{"Label.Text.text":"Day 1","Probe.label":"one"}},
        {"resource":"Cell","name":"Day2","active":false,"rect":{"anchor":[0.2,0.5],"size":[120,140]},
         "set":{"Label.Text.text":"Day 2","Label.Text.fontSize":48,"Probe.other":"Owner"}}]}])");
    GameObject* d1 = scene->find("Panel/Day1");
    GameObject* d2 = scene->find("Panel/Day2");
    ASSERT_TRUE(d1 && d2);
    EXPECT_EQ(d1->find("Label")->get_component<Text>()->text, "Day 1");
    EXPECT_EQ(d2->find("Label")->get_component<Text>()->text, "Day 2");
    // Neither Cell nor Day1 sets a font size, so 36 is what Text has by default; the 48 given to
    // Day2 must not leak into it.
    EXPECT_EQ(d1->find("Label")->get_component<Text>()->font_size, 36) << "an override reaches one copy only";
    EXPECT_EQ(d2->find("Label")->get_component<Text>()->font_size, 48);
    EXPECT_EQ(d1->get_component<Probe>()->label, "one");
    // Day2 overrides Probe.other but not Probe.label, so the label keeps the resource's own text:
    // an override replaces one field, not the whole component.
    EXPECT_EQ(d2->get_component<Probe>()->label, "cell");
    // The resource's own reference finds the part of its copy; an override's path is the scene's.
    EXPECT_EQ(d1->get_component<Probe>()->other.get(), d1->find("Mark"));
    // Owner is a root object outside the copy, so this path can't have been looked up inside Day2.
    EXPECT_EQ(d2->get_component<Probe>()->other.get(), scene->find("Owner"));
    // Paths into a placed resource resolve like any other.
    EXPECT_EQ(scene->find("Owner")->get_component<Probe>()->other.get(), d2->find("Label"));
    EXPECT_TRUE(d1->active_self());
    EXPECT_FALSE(d2->active_self());
    EXPECT_FALSE(d1->find("Mark")->active_self()) << "the resource's own flags stay";
    // Cell brings its own rect. If the placement's rect were added beside it, Day2 would hold one
    // component more than Day1, which has no rect of its own in the placement.
    auto* r2 = d2->get_component<RectLayout>();
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(d2->components().size(), d1->components().size()) << "the placement's rect replaces the resource's";
    // The width is the distance between the offsets: the placement's 120, not the 100 of the
    // resource.
    EXPECT_FLOAT_EQ(r2->offset_max.x - r2->offset_min.x, 120.0f);
    EXPECT_EQ(r2->anchor_min, glm::vec2(0.2f, 0.5f));
}

// Three objects here hold a Probe: Score, Left and Right. Cell's button names no target, so a
// search over the whole scene would be ambiguous; the binding has to look within its own copy
// first. Right's override names Score, which lies outside the copy.
TEST(ResourcePlacement, ButtonsCallTheirOwnCopyOrWhatAnOverrideNames) {
    EngineFixture f;
    f.registry.add<Probe>();
    f.scenes.add_resource("Cell", kCell);
    f.load(R"({"name":"T","objects":[{"name":"Score","components":[{"type":"Probe"}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"resource":"Cell","name":"Left","rect":{"anchor":[0.25,0.5],"size":[200,200]}},
        {"resource":"Cell","name":"Right","rect":{"anchor":[0.75,0.5],"size":[200,200]},
         "set":{"Button.onClick":[{"call":"Probe.Add","arg":10,"target":"Score"}]}}]}]})");
    auto* left = f.engine->find("Canvas/Left")->get_component<Button>();
    auto* right = f.engine->find("Canvas/Right")->get_component<Button>();
    EXPECT_TRUE(tap_button(*f.engine, *left));
    EXPECT_TRUE(tap_button(*f.engine, *right));
    EXPECT_TRUE(tap_button(*f.engine, *right));
    // One tap on Left bumps only Left's Probe. The two taps on Right each add 10 to Score, giving
    // 20, and Right's own counter stays 0 because the overriding list replaces the resource's Bump
    // and isn't appended to it.
    EXPECT_EQ(f.engine->find("Canvas/Left")->get_component<Probe>()->counter, 1);
    EXPECT_EQ(f.engine->find("Canvas/Right")->get_component<Probe>()->counter, 0);
    EXPECT_EQ(f.engine->find("Score")->get_component<Probe>()->counter, 20);
}

// Overrides apply through two levels of placing: Row sets the label of its own A, and the scene
// reaches through Row into B with a child path before the class and field. The second placement
// gives no name and no overrides, so its B keeps Cell's "Day".
TEST(ResourcePlacement, ResourcesPlaceResources) {
    Placed p;
    auto scene = p.load(R"([{"resource":"Row","name":"Top","set":{"B/Label.Text.text":"second"}},
                            {"resource":"Row"}])");
    EXPECT_EQ(scene->find("Top/A/Label")->get_component<Text>()->text, "first");
    EXPECT_EQ(scene->find("Top/B/Label")->get_component<Text>()->text, "second");
    EXPECT_EQ(scene->find("Row/B/Label")->get_component<Text>()->text, "Day") << "the name defaults to the resource's";
    // Cell writes this reference as Cell/Mark, yet here the copy is called B and sits under Top;
    // the path's first part stands for the copy's root whatever its name.
    EXPECT_EQ(scene->find("Top/B")->get_component<Probe>()->other.get(), scene->find("Top/B/Mark"));

    // Code instantiates a resource that places others the same way.
    EngineFixture f;
    f.registry.add<Probe>();
    f.scenes.add_resource("Cell", kCell);
    f.scenes.add_resource("Row", R"({"name":"Row","children":[{"resource":"Cell","name":"A"}]})");
    f.load(R"({"name":"T","objects":[]})");
    // With an engine the same nesting goes through instantiate, into a scene that was loaded
    // empty, so the row and its parts can come only from this call.
    GameObject* row = f.engine->instantiate("Row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->find("A")->get_component<Probe>()->other.get(), row->find("A/Mark"));
}

// One faulty objects array with the pieces of text its error must contain. The pieces are looked
// for separately, so their order and the words between them are free to change.
struct BadPlacement {
    const char* what;
    const char* objects;
    std::vector<const char*> message_parts;
};

TEST(ResourcePlacement, ABadPlacementNamesTheFileTheObjectAndTheField) {
    const BadPlacement cases[] = {
        {"no such child", R"([{"name":"P","children":[{"resource":"Cell","name":"D","set":{"Lable.Text.text":"x"}}]}])",
         {"menu.json", "P/D", "Lable.Text.text", "no object \"Lable\""}},
        {"no such component", R"([{"resource":"Cell","name":"D","set":{"Label.Image.color":"#FFFFFF"}}])",
         {"menu.json", "D", "Label.Image.color", "has no Image"}},
        {"no such field", R"([{"resource":"Cell","name":"D","set":{"Label.Text.colour":"#FFFFFF"}}])",
         {"menu.json", "D", "Label.Text.colour", "no field \"colour\""}},
        {"a value of the wrong kind", R"([{"resource":"Cell","name":"D","set":{"Label.Text.fontSize":"big"}}])",
         {"menu.json", "D", "Label.Text.fontSize", "whole number"}},
        {"an override path to nowhere", R"([{"resource":"Cell","name":"D","set":{"Probe.other":"Nowhere"}}])",
         {"menu.json", "D", "Probe.other", "no object at path \"Nowhere\""}},
        {"a key without a class", R"([{"resource":"Cell","name":"D","set":{"text":"x"}}])",
         {"menu.json", "D", "Child/Path.Class.field"}},
        {"set is not an object", R"([{"resource":"Cell","name":"D","set":["x"]}])", {"menu.json", "D", "\"set\""}},
        {"an unknown resource", R"([{"name":"P","children":[{"resource":"Nope","name":"D"}]}])",
         {"menu.json", "P", "no test resource \"Nope\""}},
        {"a resource that places itself", R"([{"resource":"Loop"}])", {"menu.json", "places itself"}},
        {"a fault inside the resource", R"([{"name":"P","children":[{"resource":"Broken","name":"D"}]}])",
         {"menu.json", "P", "in resource \"Broken\"", "resources/Broken.json", "Text.fontSize"}},
        {"components on a placement", R"([{"resource":"Cell","name":"D","components":[]}])",
         {"menu.json", "D", "components", "unknown key for a placed resource"}},
        {"a bad name", R"([{"resource":"Cell","name":"a/b"}])", {"menu.json", "no '/'"}},
        {"twins from one resource", R"([{"name":"P","children":[{"resource":"Cell"},{"resource":"Cell"}]}])",
         {"P/Cell", "two children share this name"}},
    };
    // One setup serves all the cases, so a load that fails must leave the registry and the
    // resources usable for the next one.
    Placed p;
    for (const BadPlacement& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            p.load(c.objects);
            // Reached only if the load didn't throw. It records a failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            for (const char* part : c.message_parts) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

// No reader is passed here, so the loader has nowhere to get Cell from; it has to report that as a
// SceneError like any other fault in the file.
TEST(ResourcePlacement, AFileWithoutAResourceFolderCannotPlace) {
    ComponentRegistry reg;
    register_game_components(reg);
    EXPECT_THROW(load_scene_text(R"({"name":"T","objects":[{"resource":"Cell"}]})", "t.json", reg), SceneError);
}

}  // namespace
