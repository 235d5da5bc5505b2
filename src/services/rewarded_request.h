#pragma once
// A screen's request for a rewarded advert, the same on every screen that sells something for
// one: no network shows the screen's no-internet notice, no advert loaded shows its
// not-available notice (each hides itself after the screen's notice time), and otherwise the
// screen's flag is set just before the advert is asked for, so its reward finds the screen.
#include <string_view>

#include "platform/component.h"
#include "platform/engine.h"

namespace tg {

// What one screen passes: its two notices, how long they stay and its reward flag.
struct RewardedRequest {
    Handle<GameObject> no_internet;    // shown when the network is unreachable
    Handle<GameObject> not_available;  // shown when no rewarded advert is loaded
    float notice_time = 0.0f;          // both hide themselves after this many game seconds
    bool* flag = nullptr;              // the screen's reward flag, set when the advert is asked for
};

enum class RequestAnswer { Offline, NoAdvert, Asked };

// Runs the request on `screen` (the notices' routines are its own, "netPanelOff" and
// "adnotavailpanelOff"); a refused request leaves the flag as it was.
RequestAnswer request_rewarded_advert(Component& screen, const RewardedRequest& request);

// Shows `notice` and starts the routine `routine` of `screen` that hides it after `seconds`.
void show_timed_notice(Component& screen, std::string_view routine, Handle<GameObject> notice, float seconds);

// The not-available notice alone, for screens that show it from other places too.
void show_not_available(Component& screen, const RewardedRequest& request);

}  // namespace tg
