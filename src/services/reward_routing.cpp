/*
 * Keeps the screens sorted as they are added, so routing is a plain scan that stops at the first
 * set flag.
 */
#include "services/reward_routing.h"

#include <algorithm>

namespace tg {

void RewardScreens::add(RewardScreen screen) {
    // Ranks 1, 2, 3 given another 2 become 1, 2, 2, 3, with the new one third.
    auto after = std::upper_bound(screens_.begin(), screens_.end(), screen.rank,
                                  [](RewardRank r, const RewardScreen& s) { return r < s.rank; });
    screens_.insert(after, std::move(screen));
}

bool RewardScreens::route(const AdReward&) {
    for (const RewardScreen& s : screens_) {
        if (s.asked()) {
            s.give();
            return true;
        }
    }
    return false;
}

}  // namespace tg
