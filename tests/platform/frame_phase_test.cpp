// The frame loop visits a component only in the phases it has hooks for, and only starts what is
// pending; the order rules stay those of the lifecycle.
#include <gtest/gtest.h>

#include <random>

#include "probe.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// One log shared by all the components below. It is static and outlives each test, so the fixture
// clears it in SetUp(), and tests clear it again to look at later frames only.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Has no hooks, so it should be left out of every phase.
class Idle : public Component {
    TG_COMPONENT(Idle)
public:
    template <class V>
    void describe(V&) {}
};

// Every per-frame hook, each writing "label:hook".
class Ticker : public Component {
    TG_COMPONENT(Ticker)
public:
    std::string label = "t";
    void start() override { calls().push_back(label + ":start"); }
    void fixed_update() override { calls().push_back(label + ":fixed"); }
    void update() override { calls().push_back(label + ":update"); }
    void late_update() override { calls().push_back(label + ":late"); }
    void on_application_pause(bool) override { calls().push_back(label + ":pause"); }
    template <class V>
    void describe(V& v) {
        // Lets a scene file set the label, which is how the tests tell instances of one class
        // apart in the log.
        v.field("label", label);
    }
};

class LateOnly : public Component {
    TG_COMPONENT(LateOnly)
public:
    std::string label = "l";
    void late_update() override { calls().push_back(label + ":late"); }
    template <class V>
    void describe(V& v) {
        v.field("label", label);
    }
};

// Gets update() from its base class only.
class DerivedTicker : public LateOnly {
    // Adds update() to the late_update() it inherits from LateOnly, so its hook set has to join
    // both levels. The label and describe() come from the base as well.
    TG_COMPONENT(DerivedTicker)
public:
    void update() override { calls().push_back(label + ":update"); }
};

// Overrides nothing itself; both of its hooks come from classes above it.
class GrandChild : public DerivedTicker {
    TG_COMPONENT(GrandChild)
};

// Its hook is private: it cannot be named from outside, and must still run.
class HiddenHook : public Component {
    TG_COMPONENT(HiddenHook)
public:
    template <class V>
    void describe(V&) {}

private:
    void fixed_update() override {}
};

class PauseOnly : public Component {
    TG_COMPONENT(PauseOnly)
public:
    void on_application_pause(bool p) override { calls().push_back(p ? "pause" : "resume"); }
    template <class V>
    void describe(V&) {}
};

TEST(FrameHooks, AClassHasThePhasesItOrAnyBaseOverrides) {
    struct Case {
        const char* name;
        FrameHooks got;
        FrameHooks want;
    };
    // Each result is a set of bits worked out from the class alone, without an instance. The sets
    // are compared whole, so an extra phase fails just like a missing one.
    const Case cases[] = {
        {"no hooks", frame_hooks_of<Idle>(), 0},
        {"two among many lifecycle hooks", frame_hooks_of<Probe>(), kUpdateHook | kApplicationPauseHook},
        {"every phase", frame_hooks_of<Ticker>(), kAllFrameHooks},
        {"one phase", frame_hooks_of<LateOnly>(), kLateUpdateHook},
        {"one from the base, one of its own", frame_hooks_of<DerivedTicker>(), kLateUpdateHook | kUpdateHook},
        {"both from bases", frame_hooks_of<GrandChild>(), kLateUpdateHook | kUpdateHook},
        {"a private override", frame_hooks_of<HiddenHook>(), kFixedUpdateHook},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

class FramePhases : public ::testing::Test {
protected:
    EngineFixture f;
    void SetUp() override {
        calls().clear();
        // Scene files name components by type, so a class must be registered before load() meets
        // it. GrandChild and HiddenHook appear only in the hook table above and need no entry.
        f.registry.add<Idle>();
        f.registry.add<Ticker>();
        f.registry.add<LateOnly>();
        f.registry.add<DerivedTicker>();
        f.registry.add<PauseOnly>();
    }
    // Picks the log entries of one hook by their ending, such as ":update", and keeps their order,
    // so a test can check one phase across all objects.
    std::vector<std::string> of(std::string_view suffix) const {
        std::vector<std::string> out;
        for (auto& c : calls())
            if (c.ends_with(suffix)) out.push_back(c);
        return out;
    }
};

TEST_F(FramePhases, ComponentsMadeFromSceneFilesAndInCodeGetExactlyTheirHooks) {
    f.load(R"({"name":"T","objects":[
        {"name":"A","components":[{"type":"Ticker","label":"a"},{"type":"Idle"}]},
        {"name":"B","components":[{"type":"LateOnly","label":"b"}]},
        {"name":"C","components":[{"type":"DerivedTicker","label":"c"}]}]})");
    // Made after the loaded objects, so it comes last in its phase. The label is set after the
    // component is added, which is early enough because nothing runs before the tick.
    f.engine->create_object("D").add_component<LateOnly>().label = "d";
    f.engine->tick(0.02);
    // The fixed step comes before the starts, so nothing has a fixed update in the first frame.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"a:start", "a:update", "c:update", "a:late", "b:late", "c:late", "d:late"}));
    // With the first frame cleared away, the second must show the fixed step of the Ticker, now
    // started, and no second start.
    calls().clear();
    f.engine->tick(0.02);
    EXPECT_EQ(calls(), (std::vector<std::string>{"a:fixed", "a:update", "c:update", "a:late", "b:late", "c:late",
                                                 "d:late"}));
}

TEST_F(FramePhases, ComponentsWokenLaterTakeTheirCreationPlaceInEveryPhase) {
    // "first" is created first but wakes last; every phase must still visit it first.
    f.load(R"({"name":"T","objects":[
        {"name":"Early","active":false,"components":[{"type":"Ticker","label":"first"}]},
        {"name":"Mid","components":[{"type":"LateOnly","label":"mid"}]},
        {"name":"Late","components":[{"type":"Ticker","label":"last"}]}]})");
    f.frames(1);
    // The component was inactive through the first frame, so its start is still pending. The next
    // tick does its fixed step before the starts, which is why it joins only the later phases of
    // that tick.
    f.engine->find("Early")->set_active(true);
    calls().clear();
    f.engine->tick(0.02);
    EXPECT_EQ(of(":fixed"), (std::vector<std::string>{"last:fixed"})) << "not started yet in the fixed step";
    EXPECT_EQ(of(":update"), (std::vector<std::string>{"first:update", "last:update"}));
    EXPECT_EQ(of(":late"), (std::vector<std::string>{"first:late", "mid:late", "last:late"}));
    calls().clear();
    // By this tick it has started, so it takes part in the fixed step too, ahead of the one that
    // started earlier.
    f.engine->tick(0.02);
    EXPECT_EQ(of(":fixed"), (std::vector<std::string>{"first:fixed", "last:fixed"}));
}

TEST_F(FramePhases, InactiveOrDisabledComponentsAreSkippedUntilTheyComeBack) {
    f.load(R"({"name":"T","objects":[{"name":"P","children":[
        {"name":"K","components":[{"type":"Ticker","label":"k"}]}]}]})");
    f.frames(1);
    GameObject* p = f.engine->find("P");
    Ticker* k = f.engine->find("P/K")->get_component<Ticker>();
    // Switches off the parent only. The child keeps its own active flag and must still be skipped.
    p->set_active(false);
    calls().clear();
    f.frames(2);
    EXPECT_TRUE(of(":update").empty());
    p->set_active(true);
    // With the parent active again, the component's own enabled flag must be enough to keep it
    // out.
    k->set_enabled(false);
    f.frames(1);
    EXPECT_TRUE(of(":update").empty());
    k->set_enabled(true);
    f.frames(1);
    // The log has not been cleared since the parent was switched off, so this single entry also
    // shows that no update slipped in before.
    EXPECT_EQ(of(":update"), (std::vector<std::string>{"k:update"}));
    EXPECT_TRUE(of(":start").empty()) << "it started in the first frame, and only then";
}

TEST_F(FramePhases, ApplicationPauseReachesComponentsThatHaveOnlyThatHook) {
    f.load(R"({"name":"T","objects":[{"name":"A","components":[{"type":"Idle"},{"type":"PauseOnly"}]}]})");
    f.engine->application_pause(true);
    f.engine->application_pause(false);
    // No frame is ticked here, so the two entries come from the pause calls alone.
    EXPECT_EQ(calls(), (std::vector<std::string>{"pause", "resume"}));
}

// Starts come once, in creation order, before the first update, whenever a component becomes
// active and enabled for the first time.
TEST_F(FramePhases, APendingStartRunsWhenItsComponentFirstBecomesActiveAndEnabled) {
    f.load(R"({"name":"T","objects":[
        {"name":"A","components":[{"type":"Ticker","label":"a"}]},
        {"name":"B","components":[{"type":"Ticker","label":"b"}]},
        {"name":"C","components":[{"type":"Ticker","label":"c"}]}]})");
    auto* a = f.engine->find("A")->get_component<Ticker>();
    // One component is held back through its object and another through its own flag, both before
    // the first frame, so only the third may start.
    f.engine->find("B")->set_active(false);
    a->set_enabled(false);
    f.frames(1);
    EXPECT_EQ(of(":start"), (std::vector<std::string>{"c:start"}));
    // Lets more frames pass to show that a pending start is not lost while its component waits.
    f.frames(3);
    // Enabled in the reverse of their creation order, within one frame.
    calls().clear();
    // Switched on as b, then a. The starts must still come as a, then b, because creation order
    // counts and not the order of waking.
    f.engine->find("B")->set_active(true);
    a->set_enabled(true);
    f.frames(1);
    EXPECT_EQ(of(":start"), (std::vector<std::string>{"a:start", "b:start"}));
    EXPECT_EQ(calls().front(), "a:start") << "before any update of the frame";
    // Going away before the start and coming back later still starts it once.
    f.engine->create_object("D").add_component<Ticker>().label = "d";
    f.engine->find("D")->set_active(false);
    f.frames(2);
    // On, off and on again before a single frame runs: the component must not end up with two
    // pending starts. The second frame below would show a repeated one.
    f.engine->find("D")->set_active(true);
    f.engine->find("D")->set_active(false);
    f.engine->find("D")->set_active(true);
    calls().clear();
    f.frames(2);
    EXPECT_EQ(of(":start"), (std::vector<std::string>{"d:start"}));
}

// Active-in-hierarchy is kept as a flag; it must always equal the walk to the root.
bool walked_active(const GameObject& o) {
    // A detached object has no parent, so the walk ends at the top of its loose subtree and only
    // the flags inside that subtree count.
    for (const GameObject* x = &o; x; x = x->parent())
        if (!x->active_self()) return false;
    return true;
}

TEST(ActiveInHierarchy, TheKeptFlagMatchesTheWalkThroughActivationAndReparenting) {
    EngineFixture f;
    f.load(R"({"name":"T","objects":[]})");
    std::vector<GameObject*> all;
    std::vector<std::unique_ptr<GameObject>> loose;  // detached, as a pool between re-parentings
    for (int i = 0; i < 4; ++i) {
        GameObject& root = f.engine->create_object(std::string("R").append(std::to_string(i)));
        all.push_back(&root);
        for (int j = 0; j < 3; ++j) {
            // The parent is the object added last: the root for the first pass, then the "G" of
            // the pass before. Each root thus carries a chain seven objects deep, and a change
            // near the top must reach many descendants.
            GameObject& c = f.engine->create_object(std::string("C").append(std::to_string(j)), all.back());
            all.push_back(&c);
            all.push_back(&f.engine->create_object("G", &c));
        }
    }
    auto is_in_subtree = [](const GameObject* o, const GameObject* top) {
        for (; o; o = o->parent())
            if (o == top) return true;
        return false;
    };
    // The fixed seed makes every run take the same steps, so the step number in a failure message
    // is enough to find it again.
    std::mt19937 rng(7);
    for (int step = 0; step < 2000; ++step) {
        GameObject* o = all[rng() % all.size()];
        switch (rng() % 4) {
            case 0:
            case 1: o->set_active(!o->active_self()); break;
            case 2:
                // Detaching hands ownership to the pool, so the raw pointers in the list stay
                // valid. The cap of three keeps most objects attached.
                if (o->parent() && loose.size() < 3) loose.push_back(o->parent()->detach_child(o));
                break;
            case 3:
                // Hanging a subtree below one of its own members would make it its own ancestor,
                // and the walks up to the root would never end.
                if (!loose.empty() && !is_in_subtree(o, loose.back().get())) {
                    o->add_child(std::move(loose.back()));
                    loose.pop_back();
                }
                break;
        }
        // Checks all 28 objects after each step, loose ones included, since a stale flag would
        // most likely sit in a descendant and not in the object just changed.
        for (GameObject* x : all) {
            ASSERT_EQ(x->active_in_hierarchy(), walked_active(*x)) << "step " << step << " object " << x->path();
        }
    }
    // Give the loose ones back so the scene owns everything it points at.
    while (!loose.empty()) {
        // The first root is a valid parent for anything in the pool: it never has a parent, so it
        // is never detached and cannot be inside a loose subtree.
        all.front()->add_child(std::move(loose.back()));
        loose.pop_back();
    }
}

}  // namespace
