#pragma once
// Where an earned advert reward goes. Each screen that sells something for a rewarded advert
// registers here with its rank, a test of its flag and its reward operation; the routing asks
// them in rank order and pays the first whose flag is set. It keeps no state of its own, so a
// flag left set by an advert closed early pays the next reward, whoever asked for it.
#include <functional>
#include <string>
#include <vector>

#include "services/ads_manager.h"

namespace tg {

// The screens' places in the order: coins first, then a truck, then a level.
enum class RewardRank { MainMenuCoins = 1, GarageTruck = 2, LevelUnlock = 3 };

// One screen that an advert reward may go to: its rank, its flag test and its reward operation.
struct RewardScreen {
    std::string name;             // the screen's class, for the log
    RewardRank rank;
    std::function<bool()> asked;  // its instance is live and its flag is set
    std::function<void()> give;   // its reward operation
};

// A screen class with `static inline Handle<S> instance`, a bool flag and a reward operation.
template <class S>
RewardScreen reward_screen(RewardRank rank, bool S::*flag, void (S::*give)()) {
    return RewardScreen{S::kTypeName, rank, [flag] { return S::instance && (*S::instance).*flag; },
                        [give] { ((*S::instance).*give)(); }};
}

// Pays an earned reward to the first screen, in rank order, whose flag is set.
class RewardScreens : public RewardRouting {
public:
    // Screens of the same rank keep the order they were added in.
    void add(RewardScreen screen);
    // Calls the reward operation of the first screen, in rank order, whose flag is set; a
    // reward that no flag asks for is lost.
    bool route(const AdReward& reward) override;
    const std::vector<RewardScreen>& screens() const { return screens_; }

private:
    std::vector<RewardScreen> screens_;
};

}  // namespace tg
