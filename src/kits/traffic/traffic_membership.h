#pragma once
// A traffic agent's hold on its scene's network: the network it drives or walks on, its entry in
// the network's list of live agents, so the others see it, and its entry under the place it
// occupies (a car's path, a pedestrian's crossing), so the others find it there without asking
// everyone. The same for cars and pedestrians.
#include <algorithm>
#include <memory>
#include <vector>

#include "kits/traffic/traffic_network.h"

namespace tg {

template <class Agent, std::vector<Agent*> TrafficAgents::*List, std::vector<std::vector<Agent*>> TrafficAgents::*Places>
class TrafficMembership {
public:
    TrafficMembership() = default;
    TrafficMembership(const TrafficMembership&) = delete;
    TrafficMembership& operator=(const TrafficMembership&) = delete;
    // An agent that goes without being disabled (placed while its object was inactive) leaves
    // no pointer behind in the lists.
    ~TrafficMembership() { leave(); }

    // Finds the scene's network and joins its list, once; false while the scene has none. An
    // agent coming back (switched off and on again) is listed again under the place it held.
    bool join(Agent& agent) {
        if (!net_) {
            net_ = TrafficNetwork::shared_of(agent.engine());
            if (net_) {
                agent_ = &agent;
                (net_->agents().*List).push_back(agent_);
                list_under(place_);
            }
        }
        return net_ != nullptr;
    }
    // Leaves the lists and lets go of the network; false when it held none. The place is kept for
    // a later join.
    bool leave() {
        if (!net_) return false;
        auto& all = net_->agents().*List;
        all.erase(std::remove(all.begin(), all.end(), agent_), all.end());
        unlist_under(place_);
        net_.reset();
        agent_ = nullptr;
        return true;
    }
    // The agent now stands at `place` (-1: none of them).
    void occupy(int place) {
        if (place == place_) return;
        if (net_) unlist_under(place_);
        place_ = place;
        if (net_) list_under(place_);
    }
    int place() const { return place_; }

    explicit operator bool() const { return net_ != nullptr; }
    TrafficNetwork* operator->() const { return net_.get(); }
    TrafficNetwork& operator*() const { return *net_; }

private:
    void list_under(int place) {
        if (place < 0) return;
        auto& lists = net_->agents().*Places;
        if (lists.size() <= static_cast<std::size_t>(place)) lists.resize(static_cast<std::size_t>(place) + 1);
        lists[static_cast<std::size_t>(place)].push_back(agent_);
    }
    void unlist_under(int place) {
        auto& lists = net_->agents().*Places;
        if (place < 0 || lists.size() <= static_cast<std::size_t>(place)) return;
        auto& here = lists[static_cast<std::size_t>(place)];
        here.erase(std::remove(here.begin(), here.end(), agent_), here.end());
    }

    std::shared_ptr<TrafficNetwork> net_;
    Agent* agent_ = nullptr;
    int place_ = -1;
};

}  // namespace tg
