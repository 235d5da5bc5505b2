#pragma once
// The three routine kinds every screen builds its named routines from: a progress bar that fills
// in a fixed time, a scene load that starts after a fixed time, and a notice that hides itself.
#include <string>

#include "platform/engine.h"
#include "platform/routine.h"
#include "platform/ui.h"

namespace tg {

// The percentage shown beside a bar: whole percent, truncated, followed by "%".
std::string percent_text(float fraction);

// Fills `slider` over `max_loading_time` seconds of game time, one step at once and then one per
// frame at its end; the text shows the slider's value read back after clamping.
Routine progress_bar(Handle<Slider> slider, Handle<Text> text, float max_loading_time);

// Waits `max_loading_time` game seconds, starts loading `scene` into *async, then checks once per
// frame until it is done or has failed. `async` is a field of the routine's own component, which
// outlives the routine's steps.
Routine delayed_scene_load(Engine& engine, std::string scene, float max_loading_time, AsyncHandle* async);

// Waits `seconds` of game time, then hides `object`.
Routine timed_hide(Handle<GameObject> object, float seconds);

}  // namespace tg
