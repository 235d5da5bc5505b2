// The dump's lists of running routines and pending delayed calls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "qa/qa_dump.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Checks the JSON that qa_dump_json makes of an engine: the routines and delayed calls still
// waiting, and the separators in a component's description. A test registers its component types,
// loads a small inline scene that names them, and parses the dump. Blinker supplies the work to
// wait on, two routines with different waits and an operation that counts its calls, while
// LevelBook supplies a description with separators. The types are registered before the load
// because the scene refers to them by name.
class Blinker : public Component {
    TG_COMPONENT(Blinker)
public:
    int blinks = 0;
    void Blink() { ++blinks; }
    static Routine Hold(double seconds) { co_await wait_seconds(seconds); }
    static Routine Frame() { co_await next_frame(); }
    template <class V>
    void describe(V& v) {
        v.operation("Blink", &Blinker::Blink);
    }
};

TEST(QaDump, ListsRunningRoutinesAndPendingDelayedCallsWithTheirOwners) {
    EngineFixture f;
    f.registry.add<Blinker>();
    f.load(R"({"name":"T","objects":[{"name":"Menu","components":[{"type":"Blinker"}],
               "children":[{"name":"Panel","components":[{"type":"Blinker"}]}]}]})");
    f.frames(1);
    double now = f.engine->time().time;
    auto* menu = f.engine->find("Menu")->get_component<Blinker>();
    auto* panel = f.engine->find("Menu/Panel")->get_component<Blinker>();
    // Panel's routine starts before Menu's although Menu is the parent, so the order expected
    // below is not that of the scene tree.
    panel->start_routine("HidePanel", Blinker::Hold(2.0));
    menu->start_routine("Wink", Blinker::Frame());
    menu->invoke("Blink", 0.5f);

    auto j = nlohmann::json::parse(qa_dump_json(*f.engine));
    ASSERT_EQ(j["routines"].size(), 2u);
    EXPECT_EQ(j["routines"][0]["name"], "Blinker.HidePanel");
    EXPECT_EQ(j["routines"][0]["owner"], "Menu/Panel");
    EXPECT_EQ(j["routines"][0]["wait"], "game seconds");
    EXPECT_NEAR(j["routines"][0]["resumeAt"].get<double>(), now + 2.0, 1e-9);
    EXPECT_EQ(j["routines"][1]["name"], "Blinker.Wink");
    EXPECT_EQ(j["routines"][1]["wait"], "next frame");
    // A wait for the next frame has no time to report. contains() would be true for a null as
    // well, so the key itself must be absent.
    EXPECT_FALSE(j["routines"][1].contains("resumeAt"));
    ASSERT_EQ(j["delayedCalls"].size(), 1u);
    EXPECT_EQ(j["delayedCalls"][0]["name"], "Blinker.Blink");
    EXPECT_EQ(j["delayedCalls"][0]["owner"], "Menu");
    EXPECT_NEAR(j["delayedCalls"][0]["due"].get<double>(), now + 0.5, 1e-6);

    // What stopped or ran is gone from the next dump.
    f.engine->find("Menu/Panel")->set_active(false);
    // Wink needs one frame and the delayed call 0.5 s, so these frames let both finish. Menu stays
    // active, and its call must run exactly once.
    f.frames(60);
    j = nlohmann::json::parse(qa_dump_json(*f.engine));
    EXPECT_TRUE(j["routines"].empty());
    EXPECT_TRUE(j["delayedCalls"].empty());
    EXPECT_EQ(menu->blinks, 1);
}

// A description in groups: the separators sit above their fields and change nothing else.
class LevelBook : public Component {
    TG_COMPONENT(LevelBook)
public:
    std::string label;
    std::vector<int> Level;
    float notes = 0.0f;
    template <class V>
    void describe(V& v) {
        v.field("label", label);
        v.field("Level", Level, SeparatorAttribute("Levels Data"));
        // A separator built without a title is still listed, with an empty title, as the dump test
        // expects.
        v.field("notes", notes, SeparatorAttribute());
    }
};

TEST(QaDump, ShowsTheTitledSeparatorsOfADescriptionAboveTheirFields) {
    EngineFixture f;
    f.registry.add<LevelBook>();
    f.registry.add<Blinker>();
    f.load(R"({"name":"T","objects":[{"name":"Book","components":[
               {"type":"LevelBook","label":"five","Level":[3,1,4],"notes":2.5},{"type":"Blinker"}]}]})");
    auto j = nlohmann::json::parse(qa_dump_json(*f.engine));
    auto& comps = j["objects"][0]["components"];
    ASSERT_EQ(comps[0]["type"], "LevelBook");
    // Three fields give two entries, because label has no separator. The entries follow the order
    // of describe(), and each names the field it stands above.
    EXPECT_EQ(comps[0]["separators"], nlohmann::json::parse(R"([{"title":"Levels Data","above":"Level"},
                                                                {"title":"","above":"notes"}])"));
    // The separated fields load, read and dump as any other.
    EXPECT_EQ(comps[0]["fields"], nlohmann::json::parse(R"({"label":"five","Level":[3,1,4],"notes":2.5})"));
    EXPECT_FALSE(comps[1].contains("separators")) << "a description without separators shows none";
}

}  // namespace
