#pragma once
// The engine's clocks for one frame, shared read-only with the routine scheduler.
#include <cstdint>

namespace tg {

// Game time, real time, their deltas and the frame count.
struct TimeState {
    double time = 0.0;           // game time, seconds
    double unscaled_time = 0.0;  // real time, seconds
    float delta = 0.0f;
    float unscaled_delta = 0.0f;
    double unscaled_delta_exact = 0.0;  // the same before it was cut to a float, to play a frame again
    float time_scale = 1.0f;
    std::uint64_t frame_count = 0;
    double fixed_accumulator = 0.0;
};

inline constexpr float kFixedStep = 0.02f;
inline constexpr float kMaxFrameTime = 1.0f / 3.0f;

}  // namespace tg
