#pragma once
// Timed routines: C++20 coroutines resumed by the frame loop. Every wait names its time source.
//
//   Routine Splash::LoadScene(float t) {
//       co_await wait_seconds(t);      // game time: stands still while the time scale is 0
//       ...
//   }
//
// Coroutines are member or free functions taking their arguments by value; never capturing
// lambdas (their captures die with the lambda object).
#include "platform/coroutine_shim.h"
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace tg {

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame };

// What a routine waits for, and how long.
struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
};

using RoutineId = std::uint64_t;

// A timed routine: a coroutine that the scheduler resumes when its wait is over.
class Routine {
public:
    // Keeps the routine's current wait and any error it threw.
    struct promise_type {
        WaitRequest wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using handle_type = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(handle_type h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    // Hands the coroutine frame to the scheduler.
    handle_type release() { return std::exchange(h_, {}); }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    handle_type h_;
};

// A routine with the name it runs under, for helpers that start routines handed to them.
struct NamedRoutine {
    std::string name;
    Routine routine;
};

// What `co_await` on a wait hands the scheduler.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const noexcept { h.promise().wait = request; }
    void await_resume() const noexcept {}
};

// Resumes in the first frame whose game time reached now + seconds.
inline WaitAwaiter wait_seconds(double seconds) { return {{WaitKind::GameSeconds, seconds}}; }
// The same on unscaled (real) time.
inline WaitAwaiter wait_real_seconds(double seconds) { return {{WaitKind::RealSeconds, seconds}}; }
// Resumes with the routines of the next frame.
inline WaitAwaiter next_frame() { return {{WaitKind::NextFrame, 0.0}}; }
// Resumes at the end of the current frame (of the next one when awaited at the end of a frame).
inline WaitAwaiter end_of_frame() { return {{WaitKind::EndOfFrame, 0.0}}; }

}  // namespace tg
