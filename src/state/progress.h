#pragma once
// Money and progress over the save store: the coin balance, the trucks owned and the levels open.
// Controllers ask this, never the store by key name; the screens' own rules (what a purchase
// needs, when a level opens) stay with the screens.
#include <string>

#include "platform/save_store.h"

namespace tg {

class Progress {
public:
    static constexpr int kTrucks = 6;

    explicit Progress(SaveStore& store) : store_(store) {}

    int coins() const;
    // Adds n to the balance and returns the new balance.
    int earn(int n);
    // Takes n from the balance; false, and nothing changes, when that would leave it below 0.
    bool try_spend(int n);

    // Trucks 0 to 5. The first truck is free and always owned.
    bool owns_truck(int truck) const;
    void own_truck(int truck);

    // Delivery levels: playable once their flag is set.
    bool delivery_level_open(int level) const;
    void open_delivery_level(int level);
    // Numbered levels: open once their flag is set.
    bool numbered_level_open(int level) const;
    void open_numbered_level(int level);
    // Index of the highest unlocked level, as both level screens keep it.
    int highest_unlocked() const;
    void set_highest_unlocked(int level);

private:
    SaveStore& store_;
};

// The balance as the menus show it: " $ 1500".
std::string coin_label_spaced(int coins);
// The balance or a price as the garage shows it: "$1500 ".
std::string coin_label_trailing(int coins);

}  // namespace tg
