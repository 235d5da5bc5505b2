#pragma once
// Where an earned advert reward goes. Each screen that sells something for a rewarded advert
// registers here with its rank, its flag and its reward operation. A screen sets its flag just
// before it asks for an advert; the advert then belongs to that screen: its reward pays that
// screen alone, and once the advert is over (watched, closed early or never shown) the screen's
// flag is clear again, so no flag is left behind for a later advert to take.
#include <functional>
#include <string>
#include <vector>

#include "services/ads_manager.h"

namespace tg {

// The screens' places in the order: coins first, then a truck, then a level. Only two flags set
// at one request (which no screen does) make the order matter: the first asks.
enum class RewardRank { MainMenuCoins = 1, GarageTruck = 2, LevelUnlock = 3 };

// One screen that an advert reward may go to: its rank, its flag and its reward operation.
struct RewardScreen {
    std::string name;             // the screen's class, for the log
    RewardRank rank;
    std::function<bool()> asked;  // its instance is live and its flag is set
    std::function<void()> give;   // its reward operation
    std::function<void()> clear;  // clears its flag (its instance is live)
};

// A screen class with `static inline Handle<S> instance`, a bool flag and a reward operation.
template <class S>
RewardScreen reward_screen(RewardRank rank, bool S::*flag, void (S::*give)()) {
    return RewardScreen{S::kTypeName, rank, [flag] { return S::instance && (*S::instance).*flag; },
                        [give] { ((*S::instance).*give)(); }, [flag] { (*S::instance).*flag = false; }};
}

// Pays an earned reward to the screen that asked for the advert.
class RewardScreens : public RewardRouting {
public:
    // Screens of the same rank keep the order they were added in.
    void add(RewardScreen screen);
    // The first screen, in rank order, whose flag is set.
    int asking() override;
    // Calls the asker's reward operation while its flag is still set (a new menu scene starts
    // with every flag clear, so a reward for the old one is lost).
    bool route(int asker, const AdReward& reward) override;
    // Clears the asker's flag where its reward operation has not.
    void ended(int asker) override;
    const std::vector<RewardScreen>& screens() const { return screens_; }

private:
    const RewardScreen* screen(int asker) const;
    std::vector<RewardScreen> screens_;
};

}  // namespace tg
