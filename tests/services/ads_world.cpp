/*
 * Drives an engine over a simulated advert network in steps of 1/64 s. The constructor registers
 * the network and the reward counter as services, start_gateway then loads a scene built from text
 * and ticks once, and the run calls advance game time from there.
 */
#include "ads_world.h"

namespace tgtest {

tg::AdNetworkConfig quick_network() {
    tg::AdNetworkConfig c;
    c.load_delay = 0.1;
    c.advert_seconds = {0.0, 1.0, 2.0, 2.0, 1.0};
    return c;
}

AdsWorld::AdsWorld(tg::AdNetworkConfig config) : network(*engine, std::move(config)) {
    dt = 1.0 / 64.0;  // exact in binary, so "2 s later" is a whole number of frames
    engine->provide<tg::AdsService>(&network);
    engine->provide<tg::RewardRouting>(&rewards);
}

// The engine goes first: its objects may still hold adverts of the network.
AdsWorld::~AdsWorld() { engine.reset(); }

tg::AdsManager& AdsWorld::start_gateway(const std::string& fields, const std::string& more_objects) {
    std::string entry = R"({ "type": "AdsManager")" + (fields.empty() ? "" : ", " + fields) + " }";
    load(R"({ "name": "Splash", "objects": [ { "name": "Gateway", "components": [ )" + entry + " ] }" +
         (more_objects.empty() ? "" : ", " + more_objects) + " ] }");
    frames(1);
    return gateway();
}

void AdsWorld::run(double seconds) { run_until(now() + seconds); }

// Stops at the frame nearest to t; the half-frame margin keeps rounding from adding a tick. From
// 0, run_until(1.0) makes 64 ticks.
void AdsWorld::run_until(double t) {
    while (now() + dt * 0.5 < t) engine->tick(dt);
}

// The 1e-9 slack keeps a request stamped at `since` itself despite rounding.
std::vector<tg::SimulatedAdNetwork::LoadRecord> AdsWorld::requests(tg::AdFormat format, double since) const {
    std::vector<tg::SimulatedAdNetwork::LoadRecord> out;
    for (auto& r : network.load_requests())
        if (r.format == format && r.game_time + 1e-9 >= since) out.push_back(r);
    return out;
}

bool AdsWorld::banner_on_screen(int slot) {
    auto& v = gateway().bannerViews[slot];
    return v && network.on_screen(*v);
}

}  // namespace tgtest
