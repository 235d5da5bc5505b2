#pragma once
// The composite routines that lead from one screen or scene to the next: a loading sequence
// (loading panel, progress bar and scene load together, an interstitial half-way), a screen
// switch behind the loading screen, and a panel shown after a delay with a change of banners.
// Each controller builds its named routines from these; all waits are in game time, and
// requesting an interstitial never waits for the advert.
#include <vector>

#include "platform/component.h"
#include "platform/routine.h"

namespace tg {

// Shows `panel`, starts `bar` and `load` (the controller's own progress bar and delayed scene
// load, each under its name) on `owner`, waits `interstitial_after` and requests an interstitial.
// The bar and the load run on `owner`, so everything stops with its object.
Routine loading_sequence(Component& owner, Handle<GameObject> panel, NamedRoutine bar, NamedRoutine load,
                         float interstitial_after = 2.0f);

// The same without the interstitial, started `lead_in` seconds later.
Routine quiet_loading_sequence(Component& owner, float lead_in, Handle<GameObject> panel, NamedRoutine bar,
                               NamedRoutine load);

// Only the interstitial half-way, for a caller that has shown the panel and started the rest.
Routine interstitial_after(float seconds = 2.0f);

// One object to show or hide when a screen switch ends.
struct PanelChange {
    Handle<GameObject> object;
    bool active = true;
};

// Waits, requests an interstitial, waits again, then applies `changes` in order (showing the
// new screen and hiding the loading panel). The two waits add up to the caller's bar.
Routine screen_switch(std::vector<PanelChange> changes, float before_interstitial = 2.0f,
                      float after_interstitial = 2.0f);

// Waits, then shows `panel` and swaps the top-left banner for the bottom-left rectangle.
Routine timed_show(Handle<GameObject> panel, float seconds = 2.0f);

// Asks the advert gateway for an interstitial; a missing gateway fails the calling step.
void request_interstitial();

}  // namespace tg
