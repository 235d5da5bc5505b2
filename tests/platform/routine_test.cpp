// Timed routines and delayed calls: when they resume, and when they stop.
#include <gtest/gtest.h>

#include "probe.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

struct Marks {
    std::vector<std::pair<std::string, std::uint64_t>> seen;  // label, frame
};

// The request's kind picks one of the four awaits, so a routine leaves a begin mark when it starts
// and an end mark when that wait is over. The request and label are taken by value and live in the
// coroutine's own frame, while `m` and `e` stay the caller's and must outlive the routine.
Routine waiter(Engine& e, Marks* m, WaitRequest w, std::string label) {
    m->seen.push_back({label + ":begin", e.time().frame_count});
    if (w.kind == WaitKind::GameSeconds) co_await wait_seconds(w.seconds);
    if (w.kind == WaitKind::RealSeconds) co_await wait_real_seconds(w.seconds);
    if (w.kind == WaitKind::NextFrame) co_await next_frame();
    if (w.kind == WaitKind::EndOfFrame) co_await end_of_frame();
    m->seen.push_back({label + ":end", e.time().frame_count});
}

// Switches its object off from inside its own step, so the stop arrives while this code is still
// running and must wait until the await is reached. Nothing reads the frame number of these marks,
// hence the plain 0.
Routine self_deactivating(GameObject* o, Marks* m) {
    m->seen.push_back({"before", 0});
    o->set_active(false);
    co_await next_frame();
    m->seen.push_back({"after", 0});
}

// The await comes first so that the error arises in a later step, run by the scheduler, and not
// inside `start_routine`.
Routine throws_after_a_frame(Handle<GameObject> gone) {
    co_await next_frame();
    gone->set_active(true);
}

// Two delayed calls where the first cancels the second.
class Canceller : public Component {
    TG_COMPONENT(Canceller)
public:
    int first = 0, second = 0;
    bool second_pending_during_first = false;
    void First() {
        ++first;
        // Read before the cancel below, which would turn the answer to false.
        second_pending_during_first = is_invoking("Second");
        cancel_invoke("Second");
    }
    void Second() { ++second; }
    // Gives both methods the names that `invoke`, `is_invoking` and `cancel_invoke` are called
    // with in the test.
    template <class V>
    void describe(V& v) {
        v.operation("First", &Canceller::First);
        v.operation("Second", &Canceller::Second);
    }
};

// A delayed call that fails: it reaches through a reference that was never set.
class Breaker : public Component {
    TG_COMPONENT(Breaker)
public:
    Handle<GameObject> gone;
    void Break() { gone->set_active(true); }
    // Registers no names: the test passes the method pointer itself, with a label for the log.
    template <class V>
    void describe(V&) {}
};

class Routines : public ::testing::Test {
protected:
    EngineFixture f;
    Marks marks;
    Probe* p = nullptr;
    // `Probe` is registered before the load because the scene text names it. One frame has run
    // when a test starts, so whatever resumes in the very next frame is marked 2.
    void SetUp() override {
        f.registry.add<Probe>();
        f.load(R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}],
                   "children":[{"name":"Kid","components":[{"type":"Probe","label":"kid"}]}]}]})");
        p = f.engine->find("P")->get_component<Probe>();
        f.frames(1);  // frame 1
    }
    // Answers 0 for a label that was not recorded. That cannot be mistaken for a frame here, since
    // `waiter` runs after SetUp has already advanced the count to 1.
    std::uint64_t frame_of(const std::string& label) {
        for (auto& [l, fr] : marks.seen)
            if (l == label) return fr;
        return 0;
    }
};

TEST_F(Routines, StartingRunsToTheFirstWaitAtOnce) {
    p->start_routine("waiter", waiter(*f.engine, &marks, {WaitKind::NextFrame, 0}, "r"));
    // No frame has run since the start, so the begin mark must come from `start_routine` itself
    // and the end mark must still be missing.
    ASSERT_EQ(marks.seen.size(), 1u);
    EXPECT_EQ(marks.seen[0].first, "r:begin");
}

struct WaitCase {
    const char* name;
    WaitRequest wait;
    float time_scale;
    int frames_to_run;       // dt 0.01
    std::uint64_t end_frame;  // 0: must not have ended
};

// The wait starts in frame 1 and steps are 0.01 s, so 0.05 s takes the five frames 2 to 6. At half
// speed a frame adds 0.005 s of game time, which makes ten frames and an end in frame 11.
TEST_F(Routines, EachWaitResumesOnItsOwnTimeSource) {
    const WaitCase cases[] = {
        {"game seconds", {WaitKind::GameSeconds, 0.05}, 1.0f, 10, 6},
        {"game seconds stand still at time scale 0", {WaitKind::GameSeconds, 0.05}, 0.0f, 50, 0},
        {"game seconds at half speed", {WaitKind::GameSeconds, 0.05}, 0.5f, 20, 11},
        {"real seconds ignore the time scale", {WaitKind::RealSeconds, 0.05}, 0.0f, 10, 6},
        {"next frame", {WaitKind::NextFrame, 0}, 0.0f, 3, 2},
        {"a zero wait still waits one frame", {WaitKind::GameSeconds, 0.0}, 1.0f, 3, 2},
    };
    for (const WaitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A separate engine for each row keeps the time scale and frame count of one case out of
        // the next.
        EngineFixture g;
        g.registry.add<Probe>();
        g.load(R"({"name":"T","objects":[{"name":"P","components":[{"type":"Probe"}]}]})");
        g.frames(1);
        g.engine->set_time_scale(c.time_scale);
        Marks m;
        g.engine->find("P")->get_component<Probe>()->start_routine("waiter", waiter(*g.engine, &m, c.wait, "r"));
        g.frames(c.frames_to_run);
        // Stays 0 when no end mark was left, which is what the row with game time standing still
        // expects.
        std::uint64_t end = 0;
        for (auto& [l, fr] : m.seen)
            if (l == "r:end") end = fr;
        EXPECT_EQ(end, c.end_frame);
    }
}

// The wait begins after frame 1 has finished, so the next end of frame to come is that of frame 2.
TEST_F(Routines, EndOfFrameAwaitedBetweenFramesResumesAtTheEndOfTheNextOne) {
    p->start_routine("waiter", waiter(*f.engine, &marks, {WaitKind::EndOfFrame, 0}, "r"));
    EXPECT_EQ(frame_of("r:end"), 0u);
    f.frames(1);
    EXPECT_EQ(frame_of("r:end"), 2u);
}

TEST_F(Routines, DeactivatingTheObjectOrAnAncestorStopsItButDisablingTheComponentDoesNot) {
    Probe* kid = f.engine->find("P/Kid")->get_component<Probe>();
    kid->start_routine("waiter", waiter(*f.engine, &marks, {WaitKind::GameSeconds, 0.03}, "kid"));
    p->start_routine("waiter", waiter(*f.engine, &marks, {WaitKind::GameSeconds, 0.03}, "disabled"));
    // Disabling touches the component alone; its object stays active, and so the routine labelled
    // "disabled" must run on.
    p->set_enabled(false);
    f.engine->find("P/Kid")->set_active(false);
    f.engine->find("P/Kid")->set_active(true);  // coming back does not revive it
    // Ten frames are 0.1 s, well past both 0.03 s waits, so a missing end mark means stopped and
    // not merely late.
    f.frames(10);
    EXPECT_EQ(frame_of("kid:end"), 0u);
    EXPECT_NE(frame_of("disabled:end"), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectDoesNothing) {
    f.engine->find("P/Kid")->set_active(false);
    Probe* kid = f.engine->find("P/Kid")->get_component<Probe>();
    EXPECT_EQ(kid->start_routine("waiter", waiter(*f.engine, &marks, {WaitKind::NextFrame, 0}, "r")), 0u);
    // The routine object is built before `start_routine` is entered, so the missing begin mark
    // also shows that building it runs none of its body.
    EXPECT_TRUE(marks.seen.empty());
}

TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectIsStoppedSafely) {
    p->start_routine("self_deactivating", self_deactivating(&p->game_object(), &marks));
    f.frames(3);
    ASSERT_EQ(marks.seen.size(), 1u);
    // The stopped routine must also leave the scheduler's count, not just stay silent.
    EXPECT_EQ(f.engine->scheduler().running(), 0u);
}

TEST_F(Routines, AnErrorInAStepStopsThatRoutineAndIsLogged) {
    p->start_routine("throws_after_a_frame", throws_after_a_frame(Handle<GameObject>()));
    // Started after the failing one and due in a later frame, so it shows that the error did not
    // end the scheduler's work.
    p->start_routine("waiter", waiter(*f.engine, &marks, {WaitKind::GameSeconds, 0.05}, "other"));
    f.frames(10);
    EXPECT_TRUE(f.error_logged_containing("routine Probe.throws_after_a_frame on P: "));
    EXPECT_NE(frame_of("other:end"), 0u);
}

// All three wait for the same frame, so the order of their end marks is the order in which the
// scheduler resumed them.
TEST_F(Routines, RoutinesResumeInTheOrderTheyWereStarted) {
    for (const char* l : {"1", "2", "3"})
        p->start_routine("waiter", waiter(*f.engine, &marks, {WaitKind::NextFrame, 0}, l));
    f.frames(1);
    std::vector<std::string> ends;
    for (auto& [l, fr] : marks.seen)
        if (l.ends_with(":end")) ends.push_back(l);
    EXPECT_EQ(ends, (std::vector<std::string>{"1:end", "2:end", "3:end"}));
}

TEST_F(Routines, DelayedCallsByNameRunOnGameTimeAndCanBeCancelled) {
    p->invoke("Bump", 0.05f);
    p->invoke("Bump", 0.10f);
    EXPECT_TRUE(p->is_invoking("Bump"));
    // Six frames are 0.06 s, which lies between the due times 0.05 and 0.10: one call has run and
    // one is pending for the cancel below.
    f.frames(6);
    EXPECT_EQ(p->counter, 1);
    p->cancel_invoke("Bump");
    f.frames(20);
    EXPECT_EQ(p->counter, 1);
    f.engine->set_time_scale(0.0f);
    p->invoke("Bump", 0.01f);
    f.frames(20);
    EXPECT_EQ(p->counter, 1) << "stands still while paused";
    // The name is checked when the call is requested, so the error reaches the caller at once
    // instead of a second later.
    EXPECT_THROW(p->invoke("Add", 1.0f), std::invalid_argument) << "Add takes an argument";
}

TEST_F(Routines, DelayedCallsAreDroppedWithTheirComponent) {
    Probe* kid = f.engine->find("P/Kid")->get_component<Probe>();
    kid->invoke("Bump", 0.02f);
    f.engine->destroy(kid->game_object());
    f.frames(10);
    // The due time passes within these ten frames, and an empty log shows that the dropped call
    // was not reported as a failure either.
    EXPECT_TRUE(f.log.lines().empty());
}

TEST_F(Routines, ACancelReachesACallDueInTheSameFrame) {
    // Registered before the load, which needs the type to build the object.
    f.registry.add<Canceller>();
    f.load(R"({"name":"C","objects":[{"name":"X","components":[{"type":"Canceller"}]}]})");
    auto* c = f.engine->find("X")->get_component<Canceller>();
    // The same due time, and an earlier first call that comes due in the second's frame.
    for (float first_delay : {0.05f, 0.045f}) {
        SCOPED_TRACE(first_delay);
        c->first = c->second = 0;
        c->invoke("First", first_delay);
        c->invoke("Second", 0.05f);
        f.frames(10);
        EXPECT_EQ(c->first, 1);
        // The second call must still count as pending while the first runs, even though both are
        // due; otherwise the cancel would have nothing to reach.
        EXPECT_TRUE(c->second_pending_during_first);
        EXPECT_EQ(c->second, 0);
        EXPECT_FALSE(c->is_invoking("Second"));
    }
}

TEST_F(Routines, AFailingDelayedCallIsOneLineNamingItAndItsOwnerAndTheRestRun) {
    auto& b = f.engine->find("P/Kid")->add_component<Breaker>();
    b.invoke(&Breaker::Break, 0.01f, "Break");
    // Due at the same time as the failing call, so the counter shows whether the failure held up
    // its neighbour.
    p->invoke("Bump", 0.01f);
    f.frames(3);
    EXPECT_TRUE(f.error_logged_containing("delayed call Breaker.Break on P/Kid: reference is not set"));
    EXPECT_EQ(f.log.lines().size(), 1u);
    EXPECT_EQ(p->counter, 1);
}

TEST_F(Routines, TheSchedulerListsWhatRunsAndWhatIsPendingWithTheirOwners) {
    Probe* kid = f.engine->find("P/Kid")->get_component<Probe>();
    // Taken before anything starts, and no frame runs until the lists are read, so 0.5 s from this
    // moment is the expected resume time.
    double now = f.engine->time().time;
    kid->start_routine("Countdown", waiter(*f.engine, &marks, {WaitKind::GameSeconds, 0.5}, "kid"));
    p->start_routine("Blink", waiter(*f.engine, &marks, {WaitKind::NextFrame, 0}, "p"));
    p->invoke("Bump", 0.2f);
    kid->invoke("Bump", 0.1f);

    auto routines = f.engine->scheduler().routines();
    ASSERT_EQ(routines.size(), 2u);
    EXPECT_EQ(routines[0].name, "Probe.Countdown");
    EXPECT_EQ(routines[0].owner, kid);
    EXPECT_EQ(routines[0].wait, WaitKind::GameSeconds);
    EXPECT_NEAR(routines[0].resume_at, now + 0.5, 1e-9);
    EXPECT_EQ(routines[1].name, "Probe.Blink");
    EXPECT_EQ(routines[1].wait, WaitKind::NextFrame);
    auto calls = f.engine->scheduler().delayed_calls();
    ASSERT_EQ(calls.size(), 2u);
    // Kid's call was requested last but is due at 0.1 s, ahead of the 0.2 s one, so it is listed
    // first.
    EXPECT_EQ(calls[0].owner, kid) << "in the order they come due";
    EXPECT_EQ(calls[0].name, "Probe.Bump");
    EXPECT_EQ(calls[1].owner, p);

    f.engine->find("P/Kid")->set_active(false);
    routines = f.engine->scheduler().routines();
    ASSERT_EQ(routines.size(), 1u) << "the stopped one is not listed";
    EXPECT_EQ(routines[0].name, "Probe.Blink");
    // Sixty frames are 0.6 s, longer than the longest wait or delay above, so anything still
    // listed would be a leftover.
    f.frames(60);
    EXPECT_TRUE(f.engine->scheduler().routines().empty());
    EXPECT_TRUE(f.engine->scheduler().delayed_calls().empty());
}

}  // namespace
