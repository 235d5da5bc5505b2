/*
 * Plays a watched run one frame per call, so the caller owns the loop. begin() comes first, since
 * it sets the time from which the first frame is measured; each step() then plays a frame, asks
 * the watch and sets the length of the next frame.
 */
#include "session/watched_step.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "platform/engine.h"

namespace tg {

WatchedStep::WatchedStep(const Options& options, FrameWatch watch, Seconds now)
    : frame_limit_(options.frames), watch_(std::move(watch)), now_(std::move(now)) {
    if (!now_)
        now_ = [] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        };
    // Without a limit, the first frame uses the default 1/60 s, as nothing has been measured yet.
    if (frame_limit_) dt_ = options.dt;
}

std::optional<int> WatchedStep::begin() {
    std::optional<int> code = watch_();
    prev_ = now_();
    return code;
}

std::optional<int> WatchedStep::step(const Frame& frame) {
    // Checked before playing: with --frames 3 the fourth call fails, unless the watch ended the
    // run earlier.
    if (frame_limit_ && frames_ >= *frame_limit_) {
        std::fprintf(stderr, "truckgame: stopped after %lld frames before the run was over\n", *frame_limit_);
        return 1;
    }
    if (!frame(dt_)) {
        std::fprintf(stderr, "truckgame: the window was closed before the run was over\n");
        return 1;
    }
    ++frames_;
    std::optional<int> code = watch_();
    if (!frame_limit_) {
        double now = now_();
        // Real time, but never more than the engine takes in one frame.
        dt_ = std::min(now - prev_, static_cast<double>(kMaxFrameTime));
        prev_ = now;
    }
    return code;
}

}  // namespace tg
