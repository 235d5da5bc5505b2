// Hook order, activation, deferred destruction and handles, through a real engine.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "probe.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Hides its parent as soon as it wakes, as a panel controller may do.
class ParentHider : public Component {
    TG_COMPONENT(ParentHider)
public:
    void awake() override {
        journal().push_back("hider:awake");
        // Runs while the engine is still waking the parent's subtree. The parent is used
        // unchecked, so this component must sit on a child object, never on a root.
        game_object().parent()->set_active(false);
    }
    template <class V>
    void describe(V&) {}
};

// Adds roots, or keeps itself, from its on_destroy, while its scene unloads.
class UnloadMeddler : public Component {
    TG_COMPONENT(UnloadMeddler)
public:
    // Read from the scene as "keepSelf"; it picks which of the two disturbances on_destroy causes.
    bool keep_self = false;
    // Both branches change the set of root objects while the engine is taking the scene down: one
    // adds forty, the other asks for its own object to stay. The journal line is written first, so
    // the hook leaves a trace whatever follows.
    void on_destroy() override {
        journal().push_back(keep_self ? "keeper:destroy" : "spawner:destroy");
        if (keep_self) engine().dont_destroy_on_load(game_object());
        else
            for (int i = 0; i < 40; ++i) engine().create_object("Spark" + std::to_string(i));
    }
    template <class V>
    void describe(V& v) {
        v.field("keepSelf", keep_self);
    }
};

class Lifecycle : public ::testing::Test {
protected:
    EngineFixture f;
    // The journal is one static list shared by all tests in the program, so entries of an earlier
    // test must go first. Probe has to be registered before a scene text can name it as a
    // component type.
    void SetUp() override {
        journal().clear();
        f.registry.add<Probe>();
    }
    // Loads root A with probes a1 and a2 and a child B with probe b, then root C with probe c. The
    // text is cut in two only to put B's active flag in; with false, b stays asleep after the
    // load.
    Engine& load_tree(bool child_active = true) {
        return f.load(std::string(R"({"name":"T","objects":[
          {"name":"A","components":[{"type":"Probe","label":"a1"},{"type":"Probe","label":"a2"}],
           "children":[{"name":"B","active":)") +
                      (child_active ? "true" : "false") + R"(,"components":[{"type":"Probe","label":"b"}]}]},
          {"name":"C","components":[{"type":"Probe","label":"c"}]}]})");
    }
    // The path must lead to an existing object, because the result of find is used unchecked and
    // find gives null for an unknown path.
    Probe* probe(const std::string& path) { return f.engine->find(path)->get_component<Probe>(); }
};

TEST_F(Lifecycle, ActivationIsDepthFirstParentFirstAwakeThenEnablePerComponent) {
    load_tree();
    // The entries are there before the test runs a frame of its own: waking and enabling belong to
    // the load, and start waits for the next frame. a1 is enabled before a2 wakes, so a component
    // cannot count on its later siblings being awake in its own on_enable.
    std::vector<std::string> expected{"a1:awake", "a1:enable", "a2:awake", "a2:enable", "b:awake",
                                      "b:enable", "c:awake",  "c:enable"};
    EXPECT_EQ(journal(), expected);
    journal().clear();
    f.frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a1:start", "a2:start", "b:start", "c:start"}));
    journal().clear();
    // The updates of these two frames leave no entry, since logUpdate is off in this tree; a
    // second start would be the only likely one.
    f.frames(2);
    EXPECT_TRUE(journal().empty()) << "start runs once";
}

TEST_F(Lifecycle, InactiveChildWakesOnlyWhenActivatedAndStartsBeforeItsFirstUpdate) {
    load_tree(false);
    f.frames(1);
    journal().clear();
    f.engine->find("A/B")->set_active(true);
    // set_active runs these two hooks before it returns; start is still missing here and comes
    // with the next frame.
    EXPECT_EQ(journal(), (std::vector<std::string>{"b:awake", "b:enable"}));
    f.frames(1);
    EXPECT_EQ(journal().back(), "b:start");
}

TEST_F(Lifecycle, ASiblingThatHidesTheParentWhileWakingKeepsTheRestAsleep) {
    f.registry.add<ParentHider>();
    f.load(R"({"name":"T","objects":[{"name":"P","children":[
      {"name":"K1","components":[{"type":"ParentHider"}]},
      {"name":"K2","components":[{"type":"Probe","label":"k2"}]}]}]})");
    // K1 wakes first and hides P, so the walk must look at the active state again before it
    // reaches K2. Going by the state at the start of the load would wake k2 under a hidden parent.
    EXPECT_EQ(journal(), (std::vector<std::string>{"hider:awake"}));
    EXPECT_FALSE(f.engine->find("P/K2")->active_in_hierarchy());
    journal().clear();
    f.engine->find("P")->set_active(true);
    // K1 woke during the load, so its awake does not run again and P stays visible this time. K2
    // never woke, so it gets its first awake now.
    EXPECT_EQ(journal(), (std::vector<std::string>{"k2:awake", "k2:enable"}));
}

TEST_F(Lifecycle, ComponentsUpdateInTheOrderTheyWereCreatedNotTheOrderTheyWoke) {
    f.load(R"({"name":"T","objects":[
      {"name":"Early","active":false,"components":[{"type":"Probe","label":"early","logUpdate":true}]},
      {"name":"Late","components":[{"type":"Probe","label":"late","logUpdate":true}]}]})");
    f.frames(1);
    // Late has already been through a frame when Early wakes. The next frame takes Early through
    // its start, and clearing the journal after it leaves just one frame of updates to compare.
    f.engine->find("Early")->set_active(true);
    f.frames(1);
    journal().clear();
    f.frames(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"early:update", "late:update"}));
}

TEST_F(Lifecycle, DeactivatingAParentDisablesTheSubtreeAndReactivatingDoesNotAwakeAgain) {
    load_tree();
    f.frames(1);
    journal().clear();
    f.engine->find("A")->set_active(false);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a1:disable", "a2:disable", "b:disable"}));
    EXPECT_FALSE(f.engine->find("A/B")->active_in_hierarchy());
    // The child's own flag is untouched by its parent, which is how it knows to come back when A
    // is shown again.
    EXPECT_TRUE(f.engine->find("A/B")->active_self());
    journal().clear();
    f.engine->find("A")->set_active(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a1:enable", "a2:enable", "b:enable"}));
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrameAndEmptiesHandles) {
    load_tree();
    f.frames(1);
    // Handles are taken instead of plain pointers because they can be asked afterwards whether the
    // object is still there.
    Handle<GameObject> a = f.engine->find("A");
    Handle<Probe> b = probe("A/B");
    journal().clear();
    f.engine->destroy(*a);
    EXPECT_TRUE(a) << "still there until the frame ends";
    f.frames(1);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(f.engine->find("A"), nullptr);
    // These are looked up one by one, so the test does not fix the order of the disable and
    // destroy hooks. Destroying A must also reach the probe on its child.
    for (const char* line : {"a1:disable", "a1:destroy", "b:destroy"})
        EXPECT_NE(std::find(journal().begin(), journal().end(), line), journal().end()) << line;
    // Using an emptied handle throws instead of reaching into the destroyed object; an error in a
    // hook can then be caught and logged.
    EXPECT_THROW(b->Bump(), MissingReference);
}

TEST_F(Lifecycle, HandlesNeverPointAtANewerObject) {
    load_tree();
    Handle<GameObject> c = f.engine->find("C");
    // The id is copied while the object lives, to compare it with that of its successor. The new
    // object has the same name, so only the id tells the two apart.
    std::uint64_t old_id = c.id();
    f.engine->destroy(*c);
    f.frames(1);
    GameObject& fresh = f.engine->create_object("C");
    EXPECT_FALSE(c);
    EXPECT_NE(fresh.instance_id(), old_id);
}

TEST_F(Lifecycle, SceneChangeDestroysTheOldSceneAndKeepsPersistentObjects) {
    load_tree();
    f.scenes.add("Next", R"({"name":"Next","objects":[{"name":"N","components":[{"type":"Probe","label":"n"}]}]})");
    f.frames(1);
    // Must come before the load is asked for, so that C no longer goes down with scene T.
    f.engine->dont_destroy_on_load(*f.engine->find("C"));
    Handle<Probe> a1 = probe("A");
    journal().clear();
    // The call only queues the change: T stays active and the handle unfinished until the next
    // frame has run.
    AsyncHandle op = f.engine->load_scene_async("Next");
    EXPECT_FALSE(op->is_done);
    EXPECT_EQ(f.engine->active_scene_name(), "T") << "a load completes in a later frame";
    f.frames(1);
    EXPECT_TRUE(op->is_done);
    EXPECT_EQ(f.engine->active_scene_name(), "Next");
    EXPECT_FALSE(a1);
    ASSERT_NE(f.engine->find("C"), nullptr) << "persistent object survives";
    EXPECT_NE(std::find(journal().begin(), journal().end(), "a1:destroy"), journal().end());
    EXPECT_EQ(std::find(journal().begin(), journal().end(), "c:destroy"), journal().end());
}

TEST_F(Lifecycle, TheSoundListKeepsOnlyTheSourcesThatStillExist) {
    // Every drive reload brings new sources; the ones of the old scenes must not pile up.
    f.load(R"({"name":"T","objects":[{"name":"S","components":[{"type":"AudioSource"}]},
                                      {"name":"Q","components":[{"type":"AudioSource"}]}]})");
    f.scenes.add("Next", R"({"name":"Next","objects":[{"name":"N","components":[{"type":"AudioSource"}]}]})");
    EXPECT_EQ(f.engine->audio().sources.size(), 2u);
    f.engine->destroy(*f.engine->find("Q"));
    f.frames(1);
    EXPECT_EQ(f.engine->audio().sources.size(), 1u);
    // Each round replaces N by a new one. If the list kept old entries it would hold four here: S
    // and three times N.
    for (int i = 0; i < 3; ++i) {
        f.engine->load_scene_async("Next");
        f.frames(1);
    }
    ASSERT_EQ(f.engine->audio().sources.size(), 1u);
    // The size alone could be right with a stale entry, so the one left is compared with the
    // source of the current N.
    EXPECT_EQ(f.engine->audio().sources[0].get(), f.engine->find("N")->get_component<AudioSource>());
}

TEST_F(Lifecycle, HooksThatAddOrKeepRootsWhileTheSceneUnloadsLeaveTheOthersTheirHooks) {
    f.registry.add<UnloadMeddler>();
    // The order of the roots matters: A adds roots before B gets its turn, and C leaves the scene
    // before D gets its turn. B and D show whether the walk lost its place.
    f.load(R"({"name":"T","objects":[
      {"name":"A","components":[{"type":"UnloadMeddler"}]},
      {"name":"B","components":[{"type":"Probe","label":"b"}]},
      {"name":"C","components":[{"type":"UnloadMeddler","keepSelf":true}]},
      {"name":"D","components":[{"type":"Probe","label":"d"}]}]})");
    f.scenes.add("Next", R"({"name":"Next","objects":[{"name":"N","components":[{"type":"Probe","label":"n"}]}]})");
    f.frames(1);
    journal().clear();
    f.engine->load_scene_async("Next");
    f.frames(2);
    EXPECT_EQ(f.engine->active_scene_name(), "Next");
    // A count of exactly one catches both a root that was skipped and one that was visited twice.
    for (const char* line : {"spawner:destroy", "b:destroy", "keeper:destroy", "d:destroy", "n:awake"})
        EXPECT_EQ(std::count(journal().begin(), journal().end(), line), 1) << line;
    EXPECT_NE(f.engine->find("C"), nullptr) << "it asked to stay";
    EXPECT_EQ(f.engine->find("Spark0"), nullptr) << "made while its scene unloaded, gone with it";
    EXPECT_EQ(f.engine->find("B"), nullptr);
}

TEST_F(Lifecycle, AnErrorInAHookIsLoggedOnceAndTheFrameGoesOn) {
    f.load(R"({"name":"T","objects":[
      {"name":"Bad","components":[{"type":"Probe","label":"bad","throwInUpdate":true}]},
      {"name":"Good","components":[{"type":"Probe","label":"good"}]}]})");
    f.frames(1);
    // The message joins the component type, the hook and the text of the exception. Getting this
    // far also shows that the exception did not leave frames().
    EXPECT_TRUE(f.error_logged_containing("Probe.update: nothing there"));
    EXPECT_EQ(journal().back(), "good:start");
}

TEST_F(Lifecycle, ApplicationPauseReachesActiveComponents) {
    load_tree();
    // C's disable entry is cleared on the next line, so what follows holds pause and resume
    // entries only.
    f.engine->find("C")->set_active(false);
    journal().clear();
    f.engine->application_pause(true);
    f.engine->application_pause(false);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "c:pause"), 0);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a1:pause"), 1);
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "a1:resume"), 1);
    EXPECT_TRUE(f.device.paused == false);
}

TEST(Time, ScaledAndUnscaledTimeAndTheFrameClamp) {
    EngineFixture f;
    f.load(R"({"name":"T","objects":[]})");
    f.engine->tick(0.1);
    f.engine->set_time_scale(0.0f);
    f.engine->tick(0.1);
    f.engine->set_time_scale(2.0f);
    f.engine->tick(5.0);  // a stall: clamped to a third of a second
    const TimeState& t = f.engine->time();
    EXPECT_EQ(t.frame_count, 3u);
    // Unscaled: 0.1 + 0.1 + 0.333 = 0.533. Scaled: 0.1 at scale 1, nothing at scale 0, then 0.333
    // * 2 = 0.667, together 0.767. The clamp comes before the scale, so delta may exceed a third
    // of a second.
    EXPECT_NEAR(t.unscaled_time, 0.1 + 0.1 + 1.0 / 3.0, 1e-6);
    EXPECT_NEAR(t.time, 0.1 + 0.0 + 2.0 / 3.0, 1e-6);
    EXPECT_NEAR(t.delta, 2.0f / 3.0f, 1e-6);
}

TEST(Time, TheDeviceClockMovesWithUnscaledTime) {
    EngineFixture f;
    f.load(R"({"name":"T","objects":[]})");
    std::int64_t before = f.clock.now().ticks;
    f.engine->set_time_scale(0.0f);
    // 100 ticks of 0.01 s make one second, and the check is exact: rounding in the single ticks
    // must not add up. With the time scale at 0, a clock that followed scaled time would not move.
    for (int i = 0; i < 100; ++i) f.engine->tick(0.01);
    EXPECT_EQ(f.clock.now().ticks - before, kTicksPerSecond);
}

}  // namespace
