// Finding TARGETs in a running game: classes, instances, object paths and chains of [i], #N, .field.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "qa/qa_errors.h"
#include "qa/qa_target.h"
#include "qa_probe.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Each test gets its own engine and a freshly loaded scene, but QaProbe::instance is static and
// outlives the fixture.
class QaTargets : public ::testing::Test {
protected:
    EngineFixture f;
    void SetUp() override {
        // The scene names QaProbe as a component type, so the class is registered before the load.
        f.registry.add<QaProbe>();
        f.load(kProbeScene);
    }
    // What a target reached, as one text.
    std::string reach(const std::string& text) {
        // The resolver is made anew for each call, so a target is looked up in the scene as it
        // stands at that moment.
        QaReached r = QaResolver(*f.engine, f.registry).resolve(parse_qa_target(text));
        // The most specific result wins: a field is reported before its component, and a component
        // before its object.
        if (r.field) {
            const FieldSlot& s = r.field->slot;
            std::string v;
            // A slot holds a pointer to the field, and get_if returns a pointer to that pointer,
            // hence the double dereference. Kinds other than int, text and float leave the value
            // empty, which is why the expected texts "array " and "vec3 " end in a space.
            if (auto* i = std::get_if<int*>(&s)) v = std::to_string(**i);
            else if (auto* t = std::get_if<std::string*>(&s)) v = **t;
            else if (auto* x = std::get_if<float*>(&s)) v = fmt::format("{}", **x);
            return fmt::format("{} {}", qa_slot_kind(s), v);
        }
        if (r.component) return fmt::format("{} on {}", r.component->type_name(), r.object->path());
        return r.object->path();
    }
    std::string error_of(const std::string& text) {
        // Parsing happens inside reach(), so it is covered too. Only QaCannotRun is turned into
        // text; another exception fails the test. The fallback "no error" contains none of the
        // expected parts, so a target that resolves by mistake fails its case.
        try {
            reach(text);
        } catch (const QaCannotRun& e) {
            return e.what();
        }
        return "no error";
    }
};

TEST_F(QaTargets, ReachObjectsComponentsAndFields) {
    struct Case {
        const char* target;
        const char* reached;
    };
    // Children count from 0: Canvas holds Panel, then Menu, so Canvas#1 is Menu and a further #0
    // is Title. A handle field is followed to what it points at, so QaProbe.panel#0 goes on from
    // the panel to its Label. Case matters after the dot: on Label, "Text" names the component and
    // "text" its field.
    const Case cases[] = {
        {"Canvas/Panel", "Canvas/Panel"},
        {"Canvas/Panel/Hidden/Deep", "Canvas/Panel/Hidden/Deep"},  // inactive objects are still there
        {"Canvas#1", "Canvas/Menu"},
        {"Canvas#1#0", "Canvas/Menu/Title"},
        {"QaProbe.taps", "int 0"},
        {"QaProbe.title", "text none"},
        {"QaProbe.label", "Text on Canvas/Panel/Label"},
        {"QaProbe.label.text", "text Hello"},
        {"QaProbe.panel", "Canvas/Panel"},
        {"QaProbe.panel#0", "Canvas/Panel/Label"},
        {"QaProbe.panel#0.text", "text Hello"},
        {"QaProbe.pages[1]", "Canvas/Menu"},
        {"QaProbe.pages[1]#0.text", "text MENU"},
        {"QaProbe.numbers[2]", "int 6"},
        {"QaProbe.levels", "array "},
        {"QaProbe.levels[0]", "record "},
        {"QaProbe.levels[1].time", "int 45"},
        {"QaProbe.levels[0].text.text", "text MENU"},
        {"QaProbe.where", "vec3 "},
        {"Canvas/Panel/Label.Text", "Text on Canvas/Panel/Label"},
        {"Canvas/Panel/Label.text", "text Hello"},
        {"Canvas/Badge.Image.color", "vec4 "},
        {"Canvas/Menu/Age.value", "float 0"},
        {"Slider.maxValue", "float 100"},  // the only slider
        {"Music.clip", "text menu"},        // no class Music: the root object
        {"Canvas.sortOrder", "int 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(reach(c.target), c.reached);
    }
}

TEST_F(QaTargets, MissingAndAmbiguousTargetsSayWhatIsThere) {
    struct Case {
        const char* target;
        std::vector<const char*> message_parts;
    };
    // Searches by class count only components on active objects: the scene has four Texts, but
    // Deep and Badge are inactive, so the message says 2. Paths and child counts include inactive
    // objects, so Canvas has 4 children with Cover and Badge among them.
    const Case cases[] = {
        {"Nope", {"no root object \"Nope\"", "roots: Main, Spare, Music, Click, Canvas"}},
        {"Canvas/Nope", {"\"Canvas\" has no child \"Nope\"", "children: Panel, Menu, Cover, Badge"}},
        {"Canvas/Panel/Label/Nope", {"\"Canvas/Panel/Label\" has no child \"Nope\"", "children: none"}},
        {"Nope.field", {"no component of class \"Nope\""}},
        {"Text.text", {"2 components of class \"Text\"", "Canvas/Panel/Label", "Canvas/Menu/Title", "object path"}},
        {"AudioSource.clip", {"2 components of class \"AudioSource\"", "Music", "Click"}},
        {"QaProbe.nope", {"has no field \"nope\"", "taps, speed"}},
        {"QaProbe.unset", {"QaProbe.unset is not set"}},
        {"QaProbe.numbers[3]", {"QaProbe.numbers has 3 entries; there is no [3]"}},
        {"QaProbe.taps[0]", {"QaProbe.taps is not an array"}},
        {"QaProbe.taps.x", {"QaProbe.taps is an int field; it has no fields"}},
        {"QaProbe.taps#0", {"not an object"}},
        {"QaProbe.levels[0].nope", {"has no field \"nope\"", "time, text"}},
        {"QaProbe.levels[1].text", {"QaProbe.levels[1].text (a Text) is not set"}},
        {"Canvas#9", {"Canvas has 4 children; there is no #9"}},
        {"Canvas/Panel.nope", {"no component of \"Canvas/Panel\" has a field \"nope\""}},
        {"Canvas/Badge.color", {"several components", "Image, Text", "Canvas/Badge.Image.color"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        std::string m = error_of(c.target);
        // Each part is searched for on its own, so a case fixes what the message mentions and not
        // the wording between the parts.
        for (const char* part : c.message_parts) EXPECT_NE(m.find(part), std::string::npos) << m;
    }
}

TEST_F(QaTargets, AClassIsItsInstanceElseItsOnlyActiveComponent) {
    // Both pointers are taken up front; the object lookup finds Spare although it is inactive.
    Component* main = f.engine->find("Main")->get_component<QaProbe>();
    Component* spare = f.engine->find("Spare")->get_component<QaProbe>();
    QaResolver resolver(*f.engine, f.registry);
    // Registering the class is all it takes: its static instance settles it, whichever copy it is.
    QaProbe::instance = static_cast<QaProbe*>(spare);
    // Spare is inactive here and Main is active, so only the static handle can make Spare the
    // answer.
    EXPECT_EQ(&resolver.live_component("QaProbe"), spare);
    f.engine->find("Spare")->set_active(true);
    EXPECT_EQ(&resolver.live_component("QaProbe"), spare);
    // Spare goes back to inactive so that the search below has Main as its single active
    // candidate.
    f.engine->find("Spare")->set_active(false);

    // An empty instance (destroyed, or never set) falls back to the search: the active one of two.
    QaProbe::instance = nullptr;
    EXPECT_EQ(&resolver.live_component("QaProbe"), main);

    // The handle must still be empty after this, since awake() fills an empty one and the resolver
    // would then have an instance to return instead of two candidates.
    f.engine->find("Spare")->set_active(true);
    std::string m;
    try {
        resolver.live_component("QaProbe");
    } catch (const QaCannotRun& e) {
        m = e.what();
    }
    EXPECT_NE(m.find("2 components of class \"QaProbe\" are live, on Main, Spare"), std::string::npos) << m;
}

TEST_F(QaTargets, AnInstanceOfAnotherEngineIsNotThisGames) {
    EngineFixture other;
    other.registry.add<QaProbe>();
    other.load(R"({"name":"Other","objects":[{"name":"Elsewhere","components":[{"type":"QaProbe"}]}]})");
    // Assigned by hand because awake() leaves a handle that is already taken. The handle now
    // points into the other engine, so the resolver for f has to pass over it and search its own
    // scene, where Main is the only active probe.
    QaProbe::instance = other.engine->find("Elsewhere")->get_component<QaProbe>();
    EXPECT_EQ(&QaResolver(*f.engine, f.registry).live_component("QaProbe"),
              f.engine->find("Main")->get_component<QaProbe>());
}

// Each name the game gives a controller's static handle reaches it; a class without one has none.
struct WithInst : public Component {
    TG_COMPONENT(WithInst)
    static inline Handle<WithInst> _Inst;
    template <class V>
    void describe(V&) {}
};
// Differs from the class above in the handle's name alone. Both describe() bodies are empty, so
// the handle is found without being described.
struct WithManager : public Component {
    TG_COMPONENT(WithManager)
    static inline Handle<WithManager> manager;
    template <class V>
    void describe(V&) {}
};

// A wired field that happens to carry one of those names is no instance.
struct WithManagerField : public Component {
    TG_COMPONENT(WithManagerField)
    Handle<QaProbe> manager;
    template <class V>
    void describe(V& v) {
        // Unlike the static handles above, this one belongs to each object and is visited as an
        // ordinary field.
        v.field("manager", manager);
    }
};

// Only the registry is under test, so components are plain locals here and no engine or scene is
// needed.
TEST(QaRegistry, EveryStaticHandleNameIsReachable) {
    ComponentRegistry reg;
    reg.add<QaProbe>();
    reg.add<WithInst>();
    reg.add<WithManager>();
    reg.add<WithManagerField>();
    reg.add<Text>();
    QaProbe probe;
    WithInst inst;
    WithManager manager;
    QaProbe::instance = &probe;
    WithInst::_Inst = &inst;
    WithManager::manager = &manager;
    // The registry reads the static handle at the time of the call: clearing it further down
    // changes the answer without registering the class again.
    EXPECT_EQ(reg.instance_of("QaProbe"), &probe);
    EXPECT_EQ(reg.instance_of("WithInst"), &inst);
    EXPECT_EQ(reg.instance_of("WithManager"), &manager);
    EXPECT_EQ(reg.instance_of("Text"), nullptr) << "no static handle";
    EXPECT_EQ(reg.instance_of("WithManagerField"), nullptr) << "a field, not a static handle";
    EXPECT_EQ(reg.instance_of("Nope"), nullptr) << "not registered";
    QaProbe::instance = nullptr;
    EXPECT_EQ(reg.instance_of("QaProbe"), nullptr);
}

TEST_F(QaTargets, AnObjectAboutToBeDestroyedIsNoLongerFound) {
    // No frame is run between these calls and the lookups, so the lookups themselves must skip
    // objects that are waiting to be destroyed.
    f.engine->destroy(*f.engine->find("Spare"));
    f.engine->destroy(*f.engine->find("Canvas/Menu/Title"));
    QaResolver resolver(*f.engine, f.registry);
    EXPECT_EQ(&resolver.live_component("QaProbe"), f.engine->find("Main")->get_component<QaProbe>());
    EXPECT_NE(error_of("Canvas/Menu/Title").find("no child \"Title\""), std::string::npos);
    // With Title going away, Label holds the only active Text, so a class target that was
    // ambiguous in the full scene now resolves.
    EXPECT_EQ(reach("Text.text"), "text Hello");
}

}  // namespace
