/*
 * Runs coroutines and delayed callbacks on the frame clock, dropping work whose owner component is
 * gone. A started routine runs to its first wait at once; resume then turns that wait into a due
 * time and an earliest frame, which the two passes per frame test. Stopping or cancelling only
 * sets flags, because the request may come from inside the step being run; sweep frees routine
 * entries later. Delayed calls move from calls_ to due_calls_ before they run, so callbacks can
 * add new ones freely.
 */
#include "platform/scheduler.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/component.h"
#include "platform/log.h"

namespace tg {

namespace {
// Absorbs rounding in summed times: ten steps of 0.1 add up to 0.9999999999999999, and without the
// tolerance a wait until 1.0 would slip by a frame.
constexpr double kTimeEpsilon = 1e-9;

bool owner_active(const Component* c) { return c && c->game_object().active_in_hierarchy(); }
}  // namespace

// Owns the coroutine frame taken from a Routine. It is held by unique_ptr, so references to it
// survive when a running step starts more routines and the vector grows.
struct Scheduler::RoutineEntry {
    RoutineId id = 0;
    Routine::handle_type h;
    Handle<Component> owner;
    const char* type = "";  // the owner's class, kept for lines written after it is gone
    std::string name;
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    // Earliest frame count at which the entry may resume, whatever its due time says.
    std::uint64_t min_frame = 0;
    bool stopped = false;
    bool running = false;
    bool done = false;
    ~RoutineEntry() {
        if (h) h.destroy();
    }
};

struct Scheduler::CallEntry {
    Handle<Component> owner;
    const char* type = "";
    std::string name;
    std::function<void()> fn;
    double due = 0.0;
    std::uint64_t seq = 0;
    std::uint64_t min_frame = 0;
    bool cancelled = false;
};

Scheduler::Scheduler(const TimeState& time, Log& log) : time_(time), log_(log) {}

Scheduler::~Scheduler() = default;

void Scheduler::log_failure(const char* what_kind, const char* type, std::string_view name, const Component* owner,
                            const char* what) {
    if (owner)
        log_.error(fmt::format("{} {}.{} on {}: {}", what_kind, type, name, owner->game_object().path(), what));
    else
        log_.error(fmt::format("{} {}.{} of a destroyed component: {}", what_kind, type, name, what));
}

// ---- routines ----

RoutineId Scheduler::start(Component& owner, std::string_view name, Routine routine) {
    // An empty routine gets id 0, which no real routine has since ids count up from 1.
    if (!routine) return 0;
    auto e = std::make_unique<RoutineEntry>();
    e->id = next_routine_id_++;
    e->type = owner.type_name();
    e->name = std::string(name);
    e->h = routine.release();
    e->owner = Handle<Component>(&owner);
    RoutineEntry& ref = *e;
    // The entry must be listed before its first step runs, so that a stop made from inside that
    // step can find it.
    routines_.push_back(std::move(e));
    resume(ref);
    return ref.id;
}

// Runs one step up to the next wait or the end, then records what the routine waits for.
// Exceptions never leave the coroutine: the promise stores them, and they are rethrown here only
// to read their text for the log.
void Scheduler::resume(RoutineEntry& e) {
    e.running = true;
    e.h.resume();
    e.running = false;
    // The promise can still be read after the routine has ended, because its final suspend keeps
    // the frame alive until the entry destroys it.
    auto& p = e.h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& ex) {
            log_failure("routine", e.type, e.name, e.owner.get(), ex.what());
        } catch (...) {
            log_failure("routine", e.type, e.name, e.owner.get(), "unknown error");
        }
        p.error = nullptr;
        e.done = true;
        return;
    }
    // A routine stopped during its own step ends here, before its new wait is recorded.
    if (e.h.done() || e.stopped) {
        e.done = true;
        return;
    }
    e.kind = p.wait.kind;
    e.min_frame = time_.frame_count + 1;
    switch (e.kind) {
        case WaitKind::GameSeconds: e.until = time_.time + p.wait.seconds; break;
        case WaitKind::RealSeconds: e.until = time_.unscaled_time + p.wait.seconds; break;
        // Awaited during the main part of frame 10, this resumes at the end of frame 10. Awaited
        // inside the end-of-frame pass it must be 11, or a routine started during that pass would
        // be reached and resumed by the same loop.
        case WaitKind::EndOfFrame: e.min_frame = in_end_of_frame_ ? time_.frame_count + 1 : time_.frame_count; break;
        default: break;
    }
}

void Scheduler::resume_due() { resume_pass(false); }

void Scheduler::resume_end_of_frame() {
    in_end_of_frame_ = true;
    resume_pass(true);
    in_end_of_frame_ = false;
}

void Scheduler::resume_pass(bool end_of_frame) {
    // By index: a step may start more routines, which wait for their own first wait.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& e = *routines_[i];
        // Resuming a coroutine that is already running is undefined, so a pass entered from inside
        // a step skips it.
        if (e.done || e.stopped || e.running) continue;
        // Checked before the due time, so a routine stops for good even in the middle of a long
        // wait; activating the owner again does not revive it.
        if (!owner_active(e.owner.get())) {
            e.stopped = true;
            continue;
        }
        if (time_.frame_count < e.min_frame) continue;
        bool due = false;
        switch (e.kind) {
            case WaitKind::GameSeconds: due = !end_of_frame && time_.time + kTimeEpsilon >= e.until; break;
            case WaitKind::RealSeconds: due = !end_of_frame && time_.unscaled_time + kTimeEpsilon >= e.until; break;
            case WaitKind::NextFrame: due = !end_of_frame; break;
            case WaitKind::EndOfFrame: due = end_of_frame; break;
            case WaitKind::None: due = !end_of_frame; break;
        }
        if (due) resume(e);
    }
}

void Scheduler::sweep() {
    // A running entry is kept even when stopped, since destroying its frame would pull it from
    // under the executing step. Once that step returns, resume marks it done and a later sweep
    // frees it.
    std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) {
        return !e->running && (e->done || e->stopped);
    });
}

void Scheduler::clear() {
    routines_.clear();
    calls_.clear();
    due_calls_.clear();
}

void Scheduler::stop(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id) e->stopped = true;
}

void Scheduler::stop_all_of(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner.get() == &owner) e->stopped = true;
}

// Marks routines right away, so one stays stopped even if its owner is active again by the next
// pass, which sees only the state at that moment.
void Scheduler::stop_inactive() {
    for (auto& e : routines_)
        if (!owner_active(e->owner.get())) e->stopped = true;
}

void Scheduler::stop_owned_by(const std::vector<Component*>& sorted_owners) {
    for (auto& e : routines_)
        if (std::binary_search(sorted_owners.begin(), sorted_owners.end(), e->owner.get())) e->stopped = true;
}

std::size_t Scheduler::running() const {
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e->done && !e->stopped; }));
}

std::vector<ScheduledRoutine> Scheduler::routines() const {
    std::vector<ScheduledRoutine> out;
    for (auto& e : routines_) {
        if (e->done || e->stopped) continue;
        out.push_back({e->id, fmt::format("{}.{}", e->type, e->name), e->owner.get(), e->kind, e->until});
    }
    return out;
}

// ---- delayed calls ----

void Scheduler::add_call(Component& owner, std::string name, std::function<void()> fn, float delay) {
    CallEntry e;
    e.owner = Handle<Component>(&owner);
    e.type = owner.type_name();
    e.name = std::move(name);
    e.fn = std::move(fn);
    // A negative delay counts as zero. Even then the call waits for the next frame, so a callback
    // that adds itself again runs once per frame at most.
    e.due = time_.time + std::max(0.0f, delay);
    e.seq = next_call_seq_++;
    e.min_frame = time_.frame_count + 1;
    calls_.push_back(std::move(e));
}

void Scheduler::cancel_calls(const Component& owner, std::string_view name) {
    for (auto* list : {&calls_, &due_calls_})
        for (auto& e : *list)
            if (e.owner.get() == &owner && (name.empty() || e.name == name)) e.cancelled = true;
}

bool Scheduler::has_call(const Component& owner, std::string_view name) const {
    auto pending = [&](const CallEntry& e) {
        return !e.cancelled && e.owner.get() == &owner && (name.empty() || e.name == name);
    };
    return std::any_of(calls_.begin(), calls_.end(), pending) ||
           std::any_of(due_calls_.begin(), due_calls_.end(), pending);
}

void Scheduler::run_due_calls() {
    due_calls_.clear();
    for (auto& e : calls_) {
        if (e.cancelled || !e.owner) {
            e.cancelled = true;
            continue;
        }
        if (time_.frame_count >= e.min_frame && time_.time + kTimeEpsilon >= e.due) {
            due_calls_.push_back(std::move(e));
            // Set after the move, so the copy in due_calls_ stays pending while the emptied
            // original is erased below.
            e.cancelled = true;
        }
    }
    std::erase_if(calls_, [](const CallEntry& e) { return e.cancelled; });
    // Order follows due time, then order of adding: a call due at 1.5 runs before one due at 2.0
    // even if it was added later.
    std::sort(due_calls_.begin(), due_calls_.end(),
              [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // By index: a call may cancel a later one of this frame, or add new ones (to calls_).
    for (std::size_t i = 0; i < due_calls_.size(); ++i) {
        CallEntry& e = due_calls_[i];
        if (e.cancelled || !e.owner) continue;
        // Marked before the callback runs, so has_call is already false inside it unless the
        // callback adds the same name again.
        e.cancelled = true;  // running now, no longer pending
        std::function<void()> fn = std::move(e.fn);
        // The line is written only when the call fails: calls run every frame in busy screens.
        try {
            fn();
        } catch (const std::exception& ex) {
            log_failure("delayed call", e.type, e.name, e.owner.get(), ex.what());
        } catch (...) {
            log_failure("delayed call", e.type, e.name, e.owner.get(), "unknown error");
        }
    }
    due_calls_.clear();
}

std::vector<ScheduledCall> Scheduler::delayed_calls() const {
    std::vector<const CallEntry*> pending;
    for (auto* list : {&calls_, &due_calls_})
        for (auto& e : *list)
            if (!e.cancelled && e.owner) pending.push_back(&e);
    std::sort(pending.begin(), pending.end(),
              [](auto* a, auto* b) { return a->due != b->due ? a->due < b->due : a->seq < b->seq; });
    std::vector<ScheduledCall> out;
    for (auto* e : pending) out.push_back({fmt::format("{}.{}", e->type, e->name), e->owner.get(), e->due});
    return out;
}

}  // namespace tg
