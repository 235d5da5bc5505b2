/*
 * Coroutines that carry the game between screens by mixing timed waits, panel changes, named
 * routines and advert requests. Handles and routines are taken by value, so they live in the
 * coroutine across its waits; `owner` is a reference and must outlive its last use.
 */
#include "services/loading_sequences.h"

#include "platform/game_object.h"
#include "services/ads_manager.h"

namespace tg {

void request_interstitial() { AdsManager::instance->showInterstitial(); }

namespace {
void start_named(Component& owner, NamedRoutine& r) { owner.start_routine(r.name, std::move(r.routine)); }
}  // namespace

Routine loading_sequence(Component& owner, Handle<GameObject> panel, NamedRoutine bar, NamedRoutine load,
                         float interstitial_after) {
    panel->set_active(true);
    start_named(owner, bar);
    start_named(owner, load);
    co_await wait_seconds(interstitial_after);
    request_interstitial();
}

Routine quiet_loading_sequence(Component& owner, float lead_in, Handle<GameObject> panel, NamedRoutine bar,
                               NamedRoutine load) {
    co_await wait_seconds(lead_in);
    panel->set_active(true);
    start_named(owner, bar);
    start_named(owner, load);
}

Routine interstitial_after(float seconds) {
    co_await wait_seconds(seconds);
    request_interstitial();
}

// The changes come only after both waits: with the defaults, the request goes out at 2 seconds and
// the panels switch at 4.
Routine screen_switch(std::vector<PanelChange> changes, float before_interstitial, float after_interstitial) {
    co_await wait_seconds(before_interstitial);
    request_interstitial();
    co_await wait_seconds(after_interstitial);
    for (auto& c : changes) c.object->set_active(c.active);
}

// Panel and banners change together after the single wait, with no pause between hiding one banner
// and requesting the other.
Routine timed_show(Handle<GameObject> panel, float seconds) {
    co_await wait_seconds(seconds);
    panel->set_active(true);
    AdsManager::instance->hideTopLeftBanner();
    AdsManager::instance->showRectangleBannerBottomLeft();
}

}  // namespace tg
