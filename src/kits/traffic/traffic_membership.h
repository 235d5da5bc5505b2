#pragma once
// A traffic agent's hold on its scene's network: the network it drives or walks on, and its entry
// in the network's list of live agents, so the others see it. The same for cars and pedestrians.
#include <algorithm>
#include <memory>
#include <vector>

#include "kits/traffic/traffic_network.h"

namespace tg {

template <class Agent, std::vector<Agent*> TrafficAgents::*List>
class TrafficMembership {
public:
    TrafficMembership() = default;
    TrafficMembership(const TrafficMembership&) = delete;
    TrafficMembership& operator=(const TrafficMembership&) = delete;
    // An agent that goes without being disabled (placed while its object was inactive) leaves
    // no pointer behind in the list.
    ~TrafficMembership() { leave(); }

    // Finds the scene's network and joins its list, once; false while the scene has none.
    bool join(Agent& agent) {
        if (!net_) {
            net_ = TrafficNetwork::shared_of(agent.engine());
            if (net_) {
                agent_ = &agent;
                (net_->agents().*List).push_back(agent_);
            }
        }
        return net_ != nullptr;
    }
    // Leaves the list and lets go of the network; false when it held none.
    bool leave() {
        if (!net_) return false;
        auto& all = net_->agents().*List;
        all.erase(std::remove(all.begin(), all.end(), agent_), all.end());
        net_.reset();
        agent_ = nullptr;
        return true;
    }

    explicit operator bool() const { return net_ != nullptr; }
    TrafficNetwork* operator->() const { return net_.get(); }
    TrafficNetwork& operator*() const { return *net_; }

private:
    std::shared_ptr<TrafficNetwork> net_;
    Agent* agent_ = nullptr;
};

}  // namespace tg
