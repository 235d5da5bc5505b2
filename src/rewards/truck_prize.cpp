/*
 * Saves the truck as unlocked; granting it again changes nothing.
 */
#include "rewards/truck_prize.h"

#include "state/keys.h"

namespace tg {

void give_daily_truck_prize(SaveStore& store, Log& log) {
    log.info(" Vehicle Unlock Called");
    store.set_int(keys::Vehicle6, 1);
}

}  // namespace tg
