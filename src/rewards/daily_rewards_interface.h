#pragma once
// The daily reward calendar's screen: the members the main menu uses to open it.
#include "platform/component.h"

namespace tg {

class DailyRewardsInterface : public Component {
    TG_COMPONENT(DailyRewardsInterface)
public:
    static inline Handle<DailyRewardsInterface> instance;

    Handle<GameObject> DailyRewardPanel;
    bool isRewardAvailableNow = false;

    void on_enable() override { instance = this; }

    template <class V>
    void describe(V& v) {
        v.field("DailyRewardPanel", DailyRewardPanel);
        v.field("isRewardAvailableNow", isRewardAvailableNow);
    }
};

}  // namespace tg
