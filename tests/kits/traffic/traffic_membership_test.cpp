// The network's lists of live agents: a car or pedestrian is listed once while it is enabled,
// and no longer once it is gone, however it went.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "traffic_world.h"

namespace {

using tgtest::TrafficWorld;

enum class Way { ComponentOffAndOn, ObjectOffAndOn, PlacedWhileInactive };

// Runs one way of coming and going for an agent of class `Agent`, listed in `list`.
template <class Agent>
void come_and_go(Way way, const std::vector<Agent*>& list, const std::function<tg::TrafficSlot(TrafficWorld&)>& slot,
                 TrafficWorld& w) {
    auto listed = [&](const void* a) { return std::count(list.begin(), list.end(), a); };
    auto& o = w.engine->create_object("Agent");
    if (way == Way::PlacedWhileInactive) o.set_active(false);
    auto& agent = o.add_component<Agent>();
    agent.place(slot(w));
    const void* at = &agent;
    EXPECT_EQ(listed(at), 1);
    w.frames(2);
    if (way == Way::ComponentOffAndOn) {
        agent.set_enabled(false);
        EXPECT_EQ(listed(at), 0);
        agent.set_enabled(true);
        EXPECT_EQ(listed(at), 1);
    } else if (way == Way::ObjectOffAndOn) {
        o.set_active(false);
        EXPECT_EQ(listed(at), 0);
        o.set_active(true);
        w.frames(2);
        EXPECT_EQ(listed(at), 1);
    }
    w.engine->destroy(o);
    w.frames(1);
    EXPECT_EQ(listed(at), 0);
}

TEST(TrafficMembership, AnAgentIsListedOnceWhileItIsThereAndNotAtAllOnceItIsGone) {
    for (Way way : {Way::ComponentOffAndOn, Way::ObjectOffAndOn, Way::PlacedWhileInactive}) {
        SCOPED_TRACE(static_cast<int>(way));
        {
            TrafficWorld w(tgtest::kEqualRoads);
            come_and_go<tg::TrafficCar>(way, w.net->agents().cars,
                                        [](TrafficWorld& t) { return t.on_lane(t.lane("S", "J"), 60.0f); }, w);
        }
        {
            TrafficWorld w(tgtest::kEqualRoads);
            come_and_go<tg::Pedestrian>(way, w.net->agents().pedestrians,
                                        [](TrafficWorld& t) { return t.network().walk_slots({0, 0, 0}, 0.0f, 1000.0f).front(); }, w);
        }
    }
}

}  // namespace
