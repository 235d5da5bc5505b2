/*
 * Keeps the registered screens sorted by rank and uses a screen's index in that list as its asker
 * number, so no screen may be added between asking() and the route() and ended() calls that take
 * its result.
 */
#include "services/reward_routing.h"

#include <algorithm>

namespace tg {

void RewardScreens::add(RewardScreen screen) {
    // upper_bound lands after equal ranks: adding rank 2 to 1, 2, 3 inserts at index 2.
    auto after = std::upper_bound(screens_.begin(), screens_.end(), screen.rank,
                                  [](RewardRank r, const RewardScreen& s) { return r < s.rank; });
    screens_.insert(after, std::move(screen));
}

const RewardScreen* RewardScreens::screen(int asker) const {
    if (asker < 0 || asker >= static_cast<int>(screens_.size())) return nullptr;
    return &screens_[static_cast<std::size_t>(asker)];
}

int RewardScreens::asking() {
    for (std::size_t i = 0; i < screens_.size(); ++i)
        if (screens_[i].asked()) return static_cast<int>(i);
    return kNobody;
}

bool RewardScreens::route(int asker, const AdReward&) {
    const RewardScreen* s = screen(asker);
    if (!s || !s->asked()) return false;
    s->give();
    return true;
}

void RewardScreens::ended(int asker) {
    const RewardScreen* s = screen(asker);
    if (s && s->asked()) s->clear();
}

}  // namespace tg
