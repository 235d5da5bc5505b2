#pragma once
// Timed routines and delayed calls of one engine. Every routine and call has an owner component
// and a name ("Splash.LoadScene"), so an error line and the dump say which one it is.
//
// The frame loop resumes due routines (step 6) in the order they were started, then runs due
// delayed calls in the order they come due; end-of-frame waits resume in step 9. A routine stops
// when its owner's object (or an ancestor) is deactivated or the owner is destroyed; it is freed at
// a safe point, never while it runs. Delayed calls are dropped only with their owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/routine.h"
#include "platform/time_state.h"

namespace tg {

class Component;
class Log;

// A running routine as the dump shows it.
struct ScheduledRoutine {
    RoutineId id = 0;
    std::string name;  // "Type.name"
    const Component* owner = nullptr;
    WaitKind wait = WaitKind::None;
    double resume_at = 0.0;  // game or real time, for the two timed waits
};

// A pending delayed call as the dump shows it.
struct ScheduledCall {
    std::string name;  // "Type.operation"
    const Component* owner = nullptr;
    double due = 0.0;  // game time
};

// Keeps an engine's timed routines and delayed calls and runs them when they are due.
class Scheduler {
public:
    Scheduler(const TimeState& time, Log& log);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine at once up to its first wait; 0 when there is nothing to run.
    RoutineId start(Component& owner, std::string_view name, Routine routine);
    void stop(RoutineId id);
    void stop_all_of(const Component& owner);
    // Stops the routines whose owner is gone or no longer active in the hierarchy.
    void stop_inactive();
    // Stops the routines of the given owners (sorted by address), as a subtree is destroyed.
    void stop_owned_by(const std::vector<Component*>& sorted_owners);
    void resume_due();
    void resume_end_of_frame();
    // Frees finished and stopped routines.
    void sweep();
    // Frees every routine at once (the engine shuts down).
    void clear();
    std::size_t running() const;

    void add_call(Component& owner, std::string name, std::function<void()> fn, float delay);
    // An empty name cancels all of the owner's calls.
    void cancel_calls(const Component& owner, std::string_view name);
    bool has_call(const Component& owner, std::string_view name) const;
    void run_due_calls();

    std::vector<ScheduledRoutine> routines() const;  // in the order they were started
    std::vector<ScheduledCall> delayed_calls() const;  // in the order they come due

private:
    struct RoutineEntry;
    struct CallEntry;
    void resume(RoutineEntry& e);
    void resume_pass(bool end_of_frame);
    void log_failure(const char* what_kind, const char* type, std::string_view name, const Component* owner,
                     const char* what);

    const TimeState& time_;
    Log& log_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<CallEntry> calls_;
    std::vector<CallEntry> due_calls_;  // taken out of calls_ this frame; a cancel still reaches them
    RoutineId next_routine_id_ = 1;
    std::uint64_t next_call_seq_ = 1;
    bool in_end_of_frame_ = false;
};

}  // namespace tg
