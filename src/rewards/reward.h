#pragma once
// One prize of the daily reward calendar, as the scene gives it.
#include <string>

namespace tg {

// One prize of the calendar: coins or a truck, as the scene gives it.
struct Reward {
    std::string unit;    // "coins" for days 1 to 6, "truck" for day 7
    int reward = 0;      // the amount
    std::string sprite;  // picture shown in the day's cell and its pop-up

    template <class V>
    void describe(V& v) {
        v.field("unit", unit);
        v.field("reward", reward);
        v.field("sprite", sprite);
    }
};

}  // namespace tg
