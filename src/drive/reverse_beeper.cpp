/*
 * Each frame turns the truck's gear and speed into one yes or no, and set_beeping() calls
 * listeners only when that answer changes.
 */
#include "drive/reverse_beeper.h"

#include "platform/engine.h"

namespace tg {

void ReverseBeeper::update() {
    Engine& e = engine();
    const VehicleController* truck = player_.get(e);
    bool backing = false;
    // A paused game (time scale 0) holds the truck still, whatever its last speed reads.
    if (truck && truck->current_gear == -1 && e.time().time_scale > 0.0f) {
        float backwards = -truck->speed();
        // At 0.2 m/s with the default speeds, a running beep continues but a silent one does not
        // start.
        backing = backwards > (beeping_ ? stop_speed : start_speed);
    }
    set_beeping(backing);
}

void ReverseBeeper::on_disable() { set_beeping(false); }

void ReverseBeeper::set_beeping(bool on) {
    if (on == beeping_) return;
    beeping_ = on;
    Engine& e = engine();
    for (auto& b : on ? on_backing : on_stopped) {
        // An unbound entry is logged and skipped, so later listeners still run.
        if (!b.invoke) {
            e.log().error("reverse beeper " + game_object().path() + ": " + b.call + " is not bound");
            continue;
        }
        e.guarded(b.label(), [&b] { b.invoke(b.arg); });
    }
}

}  // namespace tg
