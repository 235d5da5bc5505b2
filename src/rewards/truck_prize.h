#pragma once
// The calendar's truck prize: truck 6 becomes the player's.
#include "platform/log.h"
#include "platform/save_store.h"

namespace tg {

// Until the garage takes the prize itself, the calendar unlocks the truck as the garage would,
// so a day-7 claim is never lost.
void give_daily_truck_prize(SaveStore& store, Log& log);

}  // namespace tg
