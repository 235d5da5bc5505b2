#pragma once
// A watched run in a window, one frame at a time: the desktop drives it from a loop of its own,
// the browser from its animation frames.
#include <functional>
#include <optional>

#include "session/headless.h"
#include "session/options.h"

namespace tg {

class WatchedStep {
public:
    using Frame = std::function<bool(double dt)>;  // plays one frame; false once the window closed
    using Seconds = std::function<double()>;       // a steady clock, in seconds

    // `now` is the steady clock unless a test gives its own.
    WatchedStep(const Options& options, FrameWatch watch, Seconds now = {});

    // The watch's first look, once the game has launched (and the window attached its input).
    std::optional<int> begin();
    // Plays one frame and asks the watch; the exit code once the run is over. With --frames each
    // frame is --dt long and the run fails after that many; otherwise a frame lasts as long as the
    // one before it took, cut to the engine's longest frame.
    std::optional<int> step(const Frame& frame);

    long long frames() const { return frames_; }

private:
    std::optional<long long> frame_limit_;
    FrameWatch watch_;
    Seconds now_;
    double dt_ = 1.0 / 60.0;
    double prev_ = 0.0;
    long long frames_ = 0;
};

}  // namespace tg
