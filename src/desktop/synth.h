#pragma once
// Every sound of the game is made by code at start-up from its name and length, so the game ships
// no recorded audio.
#include <string_view>
#include <vector>

namespace tg {

inline constexpr int kSynthRate = 44100;

// Mono samples in -1..1, exactly `seconds` long. Loops (engine, reverse beeper, music) wrap
// without a click. Empty when the name is not a sound we know how to make.
std::vector<float> synthesize_clip(std::string_view name, float seconds, int rate = kSynthRate);

}  // namespace tg
