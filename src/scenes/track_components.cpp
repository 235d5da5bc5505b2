/*
 * Updates the collider counts on each trigger entry and exit, then repaints, since the colour is
 * chosen from the count inside.
 */
#include "scenes/track_components.h"

#include "platform/render.h"

namespace tg {

void TrackCheckpoint::on_trigger_enter(Collider&) {
    ++entries;
    ++inside;
    paint();
}

void TrackCheckpoint::on_trigger_exit(Collider&) {
    if (inside > 0) --inside;
    paint();
}

void TrackCheckpoint::paint() {
    if (auto* m = get_component<MeshRenderer>()) m->color = inside > 0 ? lit_color : idle_color;
}

}  // namespace tg
