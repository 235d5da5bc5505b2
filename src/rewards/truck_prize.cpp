/*
 * Gives the truck through the garage if one exists, and otherwise straight to saved progress.
 */
#include "rewards/truck_prize.h"

#include "frontend/vehicle_selection.h"
#include "state/progress.h"

namespace tg {

void give_daily_truck_prize(SaveStore& store, Log& log) {
    if (VehicleSelection::instance) {
        VehicleSelection::instance->GiveTruckRewardOnDailyReward();
        return;
    }
    log.info(" Vehicle Unlock Called");
    // Counted from 0, so truck 6.
    Progress(store).own_truck(5);
}

}  // namespace tg
