#pragma once
// An engine over text scenes with the simulated advert network and a recording analytics sink,
// for the gateway, consent, analytics and loading-sequence tests.
#include <string>
#include <vector>

#include "kits/ads_network.h"
#include "platform/analytics_service.h"
#include "services/ads_manager.h"
#include "support/engine_fixture.h"

namespace tgtest {

// Quick answers and short adverts, so a case runs in a few hundred frames.
tg::AdNetworkConfig quick_network();

// Counts the advert rewards routed to the game and the requests ended, each with its asker.
struct RewardSpy : tg::RewardRouting {
    int next_asker = 7;  // what asking() answers
    int rewards = 0;
    std::vector<int> paid;   // the askers of the rewards, in order
    std::vector<int> ended_askers;
    int asking() override { return next_asker; }
    bool route(int asker, const tg::AdReward&) override {
        ++rewards;
        paid.push_back(asker);
        return true;
    }
    void ended(int asker) override { ended_askers.push_back(asker); }
};

// An engine with the advert gateway on a quick simulated network.
class AdsWorld : public EngineFixture {
public:
    explicit AdsWorld(tg::AdNetworkConfig config = quick_network());
    ~AdsWorld();

    tg::SimulatedAdNetwork network;
    RewardSpy rewards;

    // Loads "Splash" holding the gateway (its component entry gets `fields`, JSON members) and
    // any further root objects, then lets the service finish initialising.
    tg::AdsManager& start_gateway(const std::string& fields = "", const std::string& more_objects = "");
    tg::AdsManager& gateway() { return *tg::AdsManager::instance; }

    double now() const { return engine->time().time; }
    // Runs frames until `seconds` more of game time have passed (within half a frame).
    void run(double seconds);
    void run_until(double game_time);
    // Runs until every load the gateway schedules at start-up has been answered.
    void settle() { run(7.0); }

    // The load requests of one format from `since` (game time) on.
    std::vector<tg::SimulatedAdNetwork::LoadRecord> requests(tg::AdFormat format, double since = -1.0) const;
    const tg::FullScreenAd* shown() const { return network.shown(); }
    bool banner_on_screen(int slot);
};

}  // namespace tgtest
