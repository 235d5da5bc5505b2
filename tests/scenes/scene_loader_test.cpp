// Scene files: every shipped file loads, a bad file is reported precisely and never half-loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "../platform/probe.h"
#include "platform/ui.h"
#include "scenes/city_builder.h"
#include "scenes/game_components.h"
#include "session/session_config.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// A component with one field of every kind the loader fills.
struct Level {
    std::string title;
    float seconds = 0.0f;
    // In JSON this is an object's path, so a record inside an array gets its reference resolved
    // like a component's own field: "start":"UI" in the first level ends as a handle to the UI
    // object.
    Handle<GameObject> start;
    template <class V>
    void describe(V& v) {
        v.field("title", title);
        v.field("seconds", seconds);
        v.field("start", start);
    }
};

// The good file and most of the bad ones are written against this class. The names given in its
// description are the JSON keys, so changing one means changing the scene texts and the expected
// "Kinds.…" parts of messages with it.
class Kinds : public Component {
    TG_COMPONENT(Kinds)
public:
    bool flag = false;
    int count = 0;
    float ratio = 0.0f;
    std::string label;
    glm::vec3 where{0.0f};
    glm::vec4 tint{0.0f};
    Handle<GameObject> panel;
    // A handle to a component is also written as an object's path. The loader then takes the Text
    // found on that object, and reports "has no Text" if there is none.
    Handle<Text> caption;
    std::vector<Handle<GameObject>> panels;
    std::vector<Level> levels;
    template <class V>
    void describe(V& v) {
        v.field("flag", flag);
        v.field("count", count);
        v.field("ratio", ratio);
        v.field("label", label);
        v.field("where", where);
        v.field("tint", tint);
        v.field("panel", panel);
        v.field("caption", caption);
        v.field("panels", panels);
        v.field("levels", levels);
    }
};

// A widget the loader has never heard of: its description names its listener list.
class Dial : public Component {
    TG_COMPONENT(Dial)
public:
    std::vector<OperationBinding> on_turn;
    // Bindings run in list order, each offered the same step count. A binding that was written
    // with a fixed argument uses that instead, as the Dial test further down shows with 2 and 10.
    void turn(int steps) {
        for (auto& b : on_turn) b.invoke(Value(steps));
    }
    template <class V>
    void describe(V& v) {
        // Naming the event's value kind lets the loader compare it with what the bound operation
        // takes. A Dial bound to a text operation is therefore refused at load, not on the first
        // turn.
        v.listeners("onTurn", on_turn, ValueKind::Int);
    }
};

// Counts how often its description is built.
class Counted : public Component {
    TG_COMPONENT(Counted)
public:
    // Shared by every instance and never reset, so a test can only compare two readings of it, not
    // expect an absolute number.
    static inline int described = 0;
    int taps = 0;
    void Tap() { ++taps; }
    template <class V>
    void describe(V& v) {
        ++described;
        v.operation("Tap", &Counted::Tap);
    }
};

// A described class and two derived from it: one inherits its block, one extends it.
class Tinted : public Component {
    TG_COMPONENT(Tinted)
public:
    std::string tint;
    template <class V>
    void describe(V& v) {
        v.field("tint", tint);
    }
};
// Having no describe of its own, it gets the base's through ordinary C++ member lookup. Its only
// key is therefore "tint", and "label" on it is an error.
class TintedPlain : public Tinted {
    TG_COMPONENT(TintedPlain)
};
class TintedLabelled : public Tinted {
    TG_COMPONENT(TintedLabelled)
public:
    std::string label;
    template <class V>
    void describe(V& v) {
        // The base's fields come in only through this call. Without it the description would hold
        // just "label", and "tint" in a file would be refused as an unknown field.
        Tinted::describe(v);
        v.field("label", label);
    }
};

// The game's own components plus three test ones. Counted and the Tinted classes are left out; the
// tests that need those register them themselves.
ComponentRegistry make_registry() {
    ComponentRegistry r;
    register_game_components(r);
    r.add<Kinds>();
    r.add<Probe>();
    r.add<Dial>();
    return r;
}

TEST(SceneFiles, EveryShippedSceneAndResourceLoads) {
    ComponentRegistry reg = make_registry();
    SceneLibrary lib(assets_dir(), reg);
    // Builders have to be registered before anything is built, since a file can name one and an
    // unknown builder name is a load error.
    add_city_builder(lib);
    int scenes = 0;
    for (auto& e : std::filesystem::directory_iterator(assets_dir() / "scenes")) {
        // The stem serves as the lookup name and, two lines on, as the expected scene name, so a
        // scene file has to carry the same name inside as on disk.
        std::string name = e.path().stem().string();
        SCOPED_TRACE(name);
        EXPECT_NO_THROW({
            auto s = lib.build_scene(name);
            EXPECT_EQ(s->name(), name);
        });
        ++scenes;
    }
    // Guards the loop itself: with an empty folder it would check nothing and still pass.
    EXPECT_GE(scenes, 4);
    // A resource that a file places is checked where it is placed (its buttons may call the scene's
    // controllers); one that no file places is made by code on its own, so it must load alone.
    std::set<std::string> placed;
    // A std::function because the walk calls itself, which a plain lambda held in auto cannot do
    // by its own name. It visits objects and arrays at any depth and ignores other values.
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            // The contains check has to come first: the const operator[] of this JSON library must
            // not be given a missing key. A match does not end the walk, as the loop below still
            // descends into the same object.
            if (j.contains("resource") && j["resource"].is_string()) placed.insert(j["resource"].get<std::string>());
            for (auto& [k, v] : j.items()) collect(v);
        } else if (j.is_array()) {
            for (auto& v : j) collect(v);
        }
    };
    // Resources are scanned as well as scenes, because one resource may place another. The set
    // must be complete before the loop after this one decides which resources to load alone.
    for (const char* folder : {"scenes", "resources"})
        if (std::filesystem::exists(assets_dir() / folder))
            for (auto& e : std::filesystem::directory_iterator(assets_dir() / folder)) {
                std::ifstream in(e.path());
                // The last two arguments turn on exceptions and the skipping of comments. Scene
                // files may hold comments, so a strict parse would throw on files the loader
                // accepts.
                collect(nlohmann::json::parse(in, nullptr, true, true));
            }
    if (std::filesystem::exists(assets_dir() / "resources")) {
        for (auto& e : std::filesystem::directory_iterator(assets_dir() / "resources")) {
            if (placed.count(e.path().stem().string())) continue;
            // Built outside any scene, so each reference and button binding has to resolve within
            // the resource itself.
            EXPECT_NO_THROW(lib.build_resource(e.path().stem().string())) << e.path();
        }
    }
    // Goes the other way round from the folder walk: these names come from code, so one whose file
    // was renamed or removed fails here although every file on disk still loads.
    for (const std::string& name : game_build_order()) EXPECT_NO_THROW(lib.build_scene(name)) << name;
}

TEST(SceneFiles, BuildOrderIsTheGames) {
    // Compares the whole vector, so an added, missing or reordered scene fails, not just a renamed
    // one.
    EXPECT_EQ(game_build_order(), (std::vector<std::string>{"Splash", "MainMenu", "GamePlay", "GameOver"}));
}

TEST(SceneLoader, WiresEveryFieldKind) {
    ComponentRegistry reg = make_registry();
    // One object carries a value for each field of Kinds, with UI as the target of its references.
    // The // line inside the text is part of the test: the loader must skip it.
    auto scene = load_scene_text(R"({"name":"T","objects":[
      // comments are allowed
      {"name":"UI","children":[{"name":"Panel"},{"name":"Caption","components":[{"type":"Text","text":"hi"}]}]},
      {"name":"K","tag":"Player","transform":{"position":[1,2,3]},"components":[{"type":"Kinds",
        "flag":true,"count":7,"ratio":0.5,"label":"x","where":[1,2,3],"tint":"#FF000080",
        "panel":"UI/Panel","caption":"UI/Caption","panels":["UI/Panel","UI"],
        "levels":[{"title":"one","seconds":90,"start":"UI"},{"title":"two"}]}]}]})",
                                 "t.json", reg);
    GameObject* k = scene->find("K");
    ASSERT_NE(k, nullptr);
    auto* c = k->get_component<Kinds>();
    EXPECT_EQ(k->tag(), "Player");
    EXPECT_EQ(k->transform().position, glm::vec3(1, 2, 3));
    EXPECT_TRUE(c->flag);
    EXPECT_EQ(c->count, 7);
    EXPECT_FLOAT_EQ(c->ratio, 0.5f);
    EXPECT_EQ(c->where, glm::vec3(1, 2, 3));
    // An eight-digit colour ends in its alpha: 80 in hex is 128, and 128/255 is about 0.502. The
    // tolerance allows for rounding in the float.
    EXPECT_NEAR(c->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(c->panel.get(), scene->find("UI/Panel"));
    EXPECT_EQ(c->caption->text, "hi");
    ASSERT_EQ(c->panels.size(), 2u);
    // Element 1 is checked, not 0, because UI was written second: the list has to keep the file's
    // order.
    EXPECT_EQ(c->panels[1].get(), scene->find("UI"));
    ASSERT_EQ(c->levels.size(), 2u);
    EXPECT_EQ(c->levels[0].start.get(), scene->find("UI"));
    EXPECT_FLOAT_EQ(c->levels[0].seconds, 90.0f);
    // The second record gives only a title. Fields may be left out of a record, just as they may
    // be left out of a component.
    EXPECT_EQ(c->levels[1].title, "two");
}

struct BadCase {
    const char* what;
    const char* text;
    // Each part is searched for on its own, so neither their order nor the words between them are
    // fixed. A case lists only the parts it cares about.
    std::vector<const char*> message_parts;  // file, object path, field, reason
};

TEST(SceneLoader, ABadFileNamesTheFileTheObjectAndTheField) {
    // Number cases sit just past a limit. An int ends at 2147483647, so 3000000000 and -2147483649
    // both fail. A double ends near 1.8e308, so 1e309 is out for any field, while -1e39 and 5e38
    // fit a double but pass a float's limit of about 3.4e38. Messages quote the number as the file
    // wrote it, which needs its source text, since 1e309 has no finite double to print.
    const BadCase cases[] = {
        {"not JSON", R"({"name":"T","objects":[)", {"bad.json", "not valid JSON"}},
        {"unknown component", R"({"name":"T","objects":[{"name":"A","children":[{"name":"B","components":[{"type":"Nope"}]}]}]})",
         {"bad.json", "A/B", "unknown component type \"Nope\""}},
        {"unknown field", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","colour":1}]}]})",
         {"bad.json", "A", "Kinds.colour", "no field"}},
        {"wrong kind", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","count":"seven"}]}]})",
         {"bad.json", "A", "Kinds.count", "whole number"}},
        {"a fraction for an int", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","count":1.5}]}]})",
         {"A", "Kinds.count"}},
        {"missing reference", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","panel":"Nowhere/X"}]}]})",
         {"bad.json", "A", "Kinds.panel", "no object at path \"Nowhere/X\""}},
        {"reference to the wrong component", R"({"name":"T","objects":[{"name":"P"},{"name":"A","components":[{"type":"Kinds","caption":"P"}]}]})",
         {"A", "Kinds.caption", "has no Text"}},
        {"array element of the wrong kind", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","levels":[{"seconds":"x"}]}]}]})",
         {"A", "Kinds.levels[0].seconds", "expected a number"}},
        {"unknown operation", R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
            {"name":"B","components":[{"type":"Button","onClick":[{"call":"Probe.Jump"}]}]}]})",
         {"B", "Button.onClick[0]", "no operation \"Jump\""}},
        {"argument missing", R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
            {"name":"B","components":[{"type":"Button","onClick":[{"call":"Probe.Add"}]}]}]})",
         {"B", "Probe.Add takes a int argument"}},
        {"argument of the wrong kind", R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
            {"name":"B","components":[{"type":"Button","onClick":[{"call":"Probe.Add","arg":"two"}]}]}]})",
         {"B", "takes a int argument, got text"}},
        {"ambiguous binding", R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},{"name":"Q","components":[{"type":"Probe"}]},
            {"name":"B","components":[{"type":"Button","onClick":[{"call":"Probe.Bump"}]}]}]})",
         {"B", "several objects have a Probe"}},
        {"twin children", R"({"name":"T","objects":[{"name":"A","children":[{"name":"X"},{"name":"X"}]}]})",
         {"A/X", "two children share this name"}},
        {"bad colour", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Image","color":"red"}]}]})",
         {"A", "Image.color", "#RRGGBB"}},
        {"unknown object key", R"({"name":"T","objects":[{"name":"A","visible":false}]})", {"A", "visible"}},
        {"a whole number past an int", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","count":3000000000}]}]})",
         {"A", "Kinds.count", "3000000000 does not fit"}},
        {"a negative one past an int", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","count":-2147483649}]}]})",
         {"A", "Kinds.count", "does not fit"}},
        {"a number past any double", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","ratio":1e309}]}]})",
         {"bad.json", "A", "Kinds.ratio", "1e309 is beyond the range of any number"}},
        {"a number past a float", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","ratio":-1e39}]}]})",
         {"bad.json", "A", "Kinds.ratio", "beyond a float's range"}},
        {"past a double in a whole-number field", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","count":1e309}]}]})",
         {"A", "Kinds.count", "1e309"}},
        {"past a double in a vector", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","where":[0,-2e400,0]}]}]})",
         {"A", "Kinds.where", "-2e400 is beyond"}},
        {"past a float in a record", R"({"name":"T","objects":[{"name":"A","components":[{"type":"Kinds","levels":[{"seconds":5e38}]}]}]})",
         {"A", "Kinds.levels[0].seconds", "beyond a float's range"}},
        {"past a double in a transform", R"({"name":"T","objects":[{"name":"P"},{"name":"A","transform":{"position":[1e999,0,0]}}]})",
         {"bad.json", "A", "transform.position", "1e999"}},
        {"past a double as a name", R"({"name":"T","objects":[{"name":1e309}]})", {"bad.json", "needs a \"name\" text"}},
        {"a slider's value into a text operation", R"({"name":"T","objects":[{"name":"G","components":[{"type":"GalleryCounter"}]},
            {"name":"S","components":[{"type":"Slider","onValueChanged":[{"call":"GalleryCounter.ShowName"}]}]}]})",
         {"S", "Slider.onValueChanged[0]", "takes a text argument and this event passes a float"}},
        {"a typed text into a whole-number operation", R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
            {"name":"F","components":[{"type":"InputField","onEndEdit":[{"call":"Probe.Add"}]}]}]})",
         {"F", "InputField.onEndEdit[0]", "this event passes a text"}},
        {"a new widget's binding to no operation", R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
            {"name":"D","components":[{"type":"Dial","onTurn":[{"call":"Probe.Add"},{"call":"Probe.Jump"}]}]}]})",
         {"D", "Dial.onTurn[1]", "no operation \"Jump\""}},
        {"a new widget's event into a text operation", R"({"name":"T","objects":[{"name":"G","components":[{"type":"GalleryCounter"}]},
            {"name":"D","components":[{"type":"Dial","onTurn":[{"call":"GalleryCounter.ShowName"}]}]}]})",
         {"D", "Dial.onTurn[0]", "takes a text argument and this event passes a int"}},
    };
    ComponentRegistry reg = make_registry();
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            load_scene_text(c.text, "bad.json", reg);
            // Reached only when the load returned normally. It records the failure without leaving
            // the loop, so the remaining cases still run under their own trace.
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            // Only SceneError is caught. Any other exception type escapes the loop and fails the
            // test, so parser errors have to be turned into a SceneError too.
            for (const char* part : c.message_parts) EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
    }
}

// A chain of children `depth` objects deep, the innermost named "Leaf".
std::string nested_scene(int depth) {
    // Both loops run depth - 1 times: nested_scene(3) opens two N objects, puts Leaf inside them
    // as the third level, then closes each N with "]}". The final "]}" closes the object list and
    // the scene.
    std::string text = R"({"name":"T","objects":[)";
    for (int i = 1; i < depth; ++i) text += R"({"name":"N","children":[)";
    text += R"({"name":"Leaf"})";
    for (int i = 1; i < depth; ++i) text += "]}";
    return text + "]}";
}

TEST(SceneLoader, ObjectsNestUpTo256LevelsAndDeeperIsALoadError) {
    ComponentRegistry reg = make_registry();
    auto scene = load_scene_text(nested_scene(256), "deep.json", reg);
    std::string leaf;
    // Builds 255 "N/" steps, so that with "Leaf" added the path has 256 names, exactly the limit.
    for (int i = 1; i < 256; ++i) leaf += "N/";
    EXPECT_NE(scene->find(leaf + "Leaf"), nullptr);
    // 257 is the first depth refused; 5000 shows that a far deeper file ends in the same reported
    // error.
    for (int depth : {257, 5000}) {
        SCOPED_TRACE(depth);
        try {
            load_scene_text(nested_scene(depth), "deep.json", reg);
            ADD_FAILURE() << "accepted";
        } catch (const SceneError& e) {
            // The path is 255 "N/" plus "N", the 256th object, which is the last level allowed and
            // the parent of the first one refused. It is the same for both depths, so loading has
            // to stop at the limit and not at the bottom of the file.
            EXPECT_NE(std::string(e.what()).find("deep.json: " + leaf + "N: objects nest deeper than 256 levels"),
                      std::string::npos)
                << e.what();
        }
    }
}

// A placed resource nests on from where it is placed.
TEST(SceneLoader, PlacedResourcesCountTowardsTheNestingLimit) {
    ComponentRegistry reg = make_registry();
    std::string chain;  // a resource 200 objects deep
    for (int i = 1; i < 200; ++i) chain += R"({"name":"R","children":[)";
    chain += R"({"name":"End"})";
    for (int i = 1; i < 200; ++i) chain += "]}";
    // Answers every resource name with the same chain. It holds chain by reference, so the string
    // has to be complete before a load and outlive the reader.
    ResourceReader reader = [&](const std::string&) { return ResourceFile{chain, "resources/Chain.json"}; };
    // Puts the resource at level `depth`: depth - 1 nested N objects, then an entry whose only key
    // is "resource".
    auto placed_at = [](int depth) {
        std::string text = R"({"name":"T","objects":[)";
        for (int i = 1; i < depth; ++i) text += R"({"name":"N","children":[)";
        text += R"({"resource":"Chain"})";
        for (int i = 1; i < depth; ++i) text += "]}";
        return text + "]}";
    };
    // The resource's root takes the level of the entry that places it and is not a level below it.
    // Placed at 57, its 200 levels run from 57 to 256 and just fit; placed at 58 the last one
    // would be 257.
    EXPECT_NO_THROW(load_scene_text(placed_at(57), "deep.json", reg, {}, reader));
    try {
        load_scene_text(placed_at(58), "deep.json", reg, {}, reader);
        ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("objects nest deeper than 256 levels"), std::string::npos) << e.what();
    }
}

TEST(SceneLoader, AFailedLoadLeavesTheRunningSceneUntouched) {
    EngineFixture f;
    f.registry.add<Probe>();
    f.load(R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]}]})");
    // Q is valid and comes before the faulty Z, so a loader that ran hooks while still reading
    // would already have started Q's Probe and left a trace in the journal.
    f.scenes.add("Broken", R"({"name":"Broken","objects":[{"name":"Q","components":[{"type":"Probe"}]},{"name":"Z","components":[{"type":"Nope"}]}]})");
    f.frames(1);
    // Cleared only after a frame has passed, so that what P wrote while starting is not taken for
    // a hook of the broken scene.
    journal().clear();
    f.engine->load_scene_async("Broken");
    f.frames(2);
    EXPECT_EQ(f.engine->active_scene_name(), "T");
    EXPECT_NE(f.engine->find("P"), nullptr);
    EXPECT_TRUE(journal().empty()) << "no hook of the broken scene ran";
    EXPECT_TRUE(f.error_logged_containing("cannot load scene \"Broken\""));
}

// A failed load is never a dead end: the engine goes to its fallback scene at once, which can
// tell why it came; a later load as asked forgets that. The fallback failing too leaves the scene.
TEST(SceneLoader, AFailedLoadGoesToTheFallbackSceneWhichKnowsWhy) {
    EngineFixture f;
    f.registry.add<Probe>();
    f.scenes.add("Menu", R"({"name":"Menu","objects":[{"name":"M"}]})");
    f.scenes.add("Broken", R"({"name":"Broken","objects":[{"name":"Z","components":[{"type":"Nope"}]}]})");
    f.load(R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]}]})");
    f.engine->set_fallback_scene("Menu");
    // Nothing has failed yet, so there is no reason to give. Callers have to test the result
    // before using it, as the checks further down do.
    EXPECT_FALSE(f.engine->fallback_reason());
    AsyncHandle op = f.engine->load_scene_async("Broken");
    // A single frame covers both the failed load and the switch to Menu.
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "Menu");
    // A failed operation is marked as failed but never as done, even though a scene did become
    // active. Code that waits on is_done alone would not notice the failure.
    EXPECT_FALSE(op->is_done);
    ASSERT_TRUE(op->failed());
    EXPECT_NE(op->error.find("unknown component type \"Nope\""), std::string::npos) << op->error;
    ASSERT_TRUE(f.engine->fallback_reason());
    EXPECT_EQ(f.engine->fallback_reason()->scene, "Broken");
    // The reason and the handle carry the same text, so a menu can show the cause without keeping
    // the operation.
    EXPECT_EQ(f.engine->fallback_reason()->why, op->error);
    ASSERT_EQ(f.engine->failed_scene_loads().size(), 1u);
    EXPECT_TRUE(f.error_logged_containing("cannot load scene \"Broken\""));

    f.engine->load_scene_async("Menu");
    f.frames(1);
    EXPECT_FALSE(f.engine->fallback_reason()) << "the menu loaded as asked";

    // Adding under a name already in use replaces the earlier text. The Menu that is running was
    // built from the old one and is not affected.
    f.scenes.add("Menu", R"({"name":"Menu","objects":[{"name":"M","components":[{"type":"Nope"}]}]})");
    f.engine->load_scene_async("Broken");
    f.frames(1);
    EXPECT_EQ(f.engine->active_scene_name(), "Menu") << "the running scene stays";
    EXPECT_TRUE(f.error_logged_containing("cannot load scene \"Menu\" either"));
    // The second request adds one entry although both Broken and its fallback failed: the list
    // counts what was asked for.
    EXPECT_EQ(f.engine->failed_scene_loads().size(), 2u);
}

TEST(SceneLoader, ButtonsRecordAndCallTheirOperation) {
    EngineFixture f;
    f.registry.add<Probe>();
    f.load(R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"B","rect":{"anchor":[0.5,0.5],"size":[200,100]},
         "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"Probe.Add","arg":5},{"call":"Probe.Bump","target":"P"}]}]}]}]})");
    auto* b = f.engine->find("Canvas/B")->get_component<Button>();
    // The recorded name includes a fixed argument in brackets but leaves out the target, so
    // "Probe.Bump" reads the same with or without one.
    EXPECT_EQ(b->bound_operations(), (std::vector<std::string>{"Probe.Add(5)", "Probe.Bump"}));
    EXPECT_TRUE(tap_button(*f.engine, *b));
    // One tap runs both bindings: Add brings 5 and Bump 1, which makes 6.
    EXPECT_EQ(f.engine->find("P")->get_component<Probe>()->counter, 6);
}

TEST(SceneLoader, AWidgetUnknownToTheLoaderIsBoundThroughItsDescription) {
    EngineFixture f;
    f.registry.add<Probe>();
    f.registry.add<Dial>();
    f.load(R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
      {"name":"D","components":[{"type":"Dial","onTurn":[{"call":"Probe.Add"},{"call":"Probe.Add","arg":10}]}]}]})");
    auto* dial = f.engine->find("D")->get_component<Dial>();
    ASSERT_EQ(dial->on_turn.size(), 2u);
    dial->turn(2);  // the event's value, then the fixed argument
    // The first binding has no argument of its own and gets the turn's 2; the second keeps its
    // fixed 10. 2 + 10 = 12. If the event's value overrode fixed arguments, the sum would be 4.
    EXPECT_EQ(f.engine->find("P")->get_component<Probe>()->counter, 12);
}

TEST(SceneLoader, ADerivedClassInheritsOrExtendsItsBasesDescription) {
    // Tinted itself is left unregistered on purpose of the check: the base's fields have to arrive
    // through the derived classes alone.
    ComponentRegistry reg;
    reg.add<TintedPlain>();
    reg.add<TintedLabelled>();
    auto scene = load_scene_text(R"({"name":"T","objects":[
      {"name":"P","components":[{"type":"TintedPlain","tint":"red"}]},
      {"name":"L","components":[{"type":"TintedLabelled","tint":"blue","label":"hi"}]}]})",
                                 "t.json", reg);
    EXPECT_EQ(scene->find("P")->get_component<TintedPlain>()->tint, "red");
    auto* l = scene->find("L")->get_component<TintedLabelled>();
    EXPECT_EQ(l->tint, "blue");
    EXPECT_EQ(l->label, "hi");
    // Tint and label make two. Were the base's description also collected separately, tint would
    // be counted twice and this would be 3.
    EXPECT_EQ(l->describe().fields().size(), 2u) << "each field once";
    EXPECT_THROW(load_scene_text(R"({"name":"T","objects":[{"name":"P","components":[{"type":"TintedPlain","label":"x"}]}]})",
                                 "t.json", reg),
                 SceneError);
}

TEST(SceneLoader, ABindingResolvesItsOperationOnceAtLoad) {
    EngineFixture f;
    f.registry.add<Counted>();
    f.load(R"({"name":"T","objects":[{"name":"C","components":[{"type":"Counted"}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"B","rect":{"anchor":[0.5,0.5],"size":[200,100]},
         "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"Counted.Tap"}]}]}]}]})");
    auto* b = f.engine->find("Canvas/B")->get_component<Button>();
    // Read after loading, because resolving the binding needs the component's description and so
    // raises the counter. Only a rise after this point would mean that a tap looks the operation
    // up again.
    int after_load = Counted::described;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tap_button(*f.engine, *b));
    EXPECT_EQ(f.engine->find("C")->get_component<Counted>()->taps, 3);
    EXPECT_EQ(Counted::described, after_load) << "a tap described the component again";
}

TEST(SceneLoader, ABindingWhoseComponentWasDestroyedFailsAloneAndSaysSo) {
    EngineFixture f;
    f.registry.add<Probe>();
    // With two Probes in the scene each binding needs a "target"; without one the load would fail
    // as ambiguous.
    f.load(R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]},
      {"name":"Q","components":[{"type":"Probe"}]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"B","rect":{"anchor":[0.5,0.5],"size":[200,100]},
         "components":[{"type":"Image"},{"type":"Button","onClick":[{"call":"Probe.Bump","target":"P"},
                                                                      {"call":"Probe.Add","target":"Q","arg":5}]}]}]}]})");
    f.engine->destroy(*f.engine->find("P"));
    // Gives the engine a frame to carry out the removal; the next line makes sure P is gone before
    // the button is tapped.
    f.frames(1);
    ASSERT_EQ(f.engine->find("P"), nullptr);
    auto* b = f.engine->find("Canvas/B")->get_component<Button>();
    // The tap still counts as delivered: the failing first binding is logged and not thrown out to
    // the caller.
    EXPECT_TRUE(tap_button(*f.engine, *b));
    EXPECT_TRUE(f.error_logged_containing("the bound component was destroyed"));
    EXPECT_EQ(f.engine->find("Q")->get_component<Probe>()->counter, 5) << "the next binding still ran";
}

TEST(SceneLoader, ResourcesAreInstantiatedByNameWithTheirOwnReferences) {
    EngineFixture f;
    f.registry.add<Kinds>();
    f.load(R"({"name":"T","objects":[]})");
    // A path inside a resource starts with the resource's own root name, hence "Car/Body" and not
    // "Body".
    f.scenes.add_resource("Car", R"({"name":"Car","tag":"IaCar","children":[{"name":"Body"}],
        "components":[{"type":"Kinds","panel":"Car/Body"}]})");
    GameObject* a = f.engine->instantiate("Car");
    GameObject* b = f.engine->instantiate("Car");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // Both cars share the same names, so a search through the whole scene could give both handles
    // the same Body. Comparing each with its own child shows that references are resolved within
    // the new copy.
    EXPECT_EQ(a->get_component<Kinds>()->panel.get(), a->find("Body"));
    EXPECT_EQ(b->get_component<Kinds>()->panel.get(), b->find("Body"));
    EXPECT_EQ(f.engine->find_with_tag("IaCar").size(), 2u);
    // An unknown resource name throws and does not come back as a null pointer, so callers have to
    // be ready for the exception.
    EXPECT_THROW(f.engine->instantiate("Plane"), SceneError);
}

TEST(SceneLoader, SceneNamesCannotLeaveTheSceneFolder) {
    ComponentRegistry reg = make_registry();
    SceneLibrary lib(assets_dir(), reg);
    // "../scenes/Splash" leads back to a file that exists, so it has to be refused for its form
    // and not because nothing was found. A scene is asked for by its plain name, without folder or
    // extension.
    for (const char* name : {"../scenes/Splash", "/etc/passwd", "Splash.json", ""})
        EXPECT_THROW(lib.build_scene(name), SceneError) << name;
}

}  // namespace
