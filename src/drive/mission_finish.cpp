/*
 * Climbs from the entering collider through its parents until the tag matches or the chain ends.
 */
#include "drive/mission_finish.h"

#include "platform/game_object.h"
#include "platform/physics.h"

namespace tg {

void MissionFinish::on_trigger_enter(Collider& other) {
    if (reached) return;
    bool truck = false;
    for (GameObject* o = &other.game_object(); o && !truck; o = o->parent()) truck = o->tag() == "PlayerCar";
    if (!truck) return;
    // Set before the listeners run, so an entry during their calls is ignored.
    reached = true;
    for (auto& b : onReached) b.invoke(Value{});
}

}  // namespace tg
