#pragma once
// A small drive through the real engine: two levels, two trucks from the shipped models, the
// drive's panels and sounds, the advert gateway and a recording analytics sink. The cargo and the
// delivery point stand well away from the start, so a test decides when the truck reaches them.
#include <string>
#include <vector>

#include "drive/gameplay_manager.h"
#include "drive/player_script.h"
#include "kits/ads_network.h"
#include "platform/analytics_service.h"
#include "platform/truck_data.h"
#include "support/engine_fixture.h"

namespace tgtest {

struct EventSpy : tg::AnalyticsService {
    std::vector<std::string> events;
    void log_event(std::string_view name) override { events.emplace_back(name); }
    int count(const std::string& name) const;
};

class DriveWorld : public EngineFixture {
public:
    // Saved keys are written before the drive loads; `manager_fields` are extra JSON members of
    // the GamePlayManager entry.
    struct Setup {
        int level = 0;
        int unlocked = 0;
        int truck = 0;
        int control = 0;
        int traffic = 1;
        std::string manager_fields;
        std::string truck_children;  // extra JSON children of every truck, after its own; "{slot}" is its slot
        std::string extra_objects;   // extra JSON root objects of the scene
        int memory_mb = 4096;        // the phone's, before the drive loads
        std::vector<std::pair<std::string, std::string>> resources;  // name, JSON text
    };
    explicit DriveWorld(Setup setup);
    DriveWorld() : DriveWorld(Setup{}) {}
    ~DriveWorld();

    tg::SimulatedAdNetwork network;
    tg::TruckCatalog catalog;
    EventSpy analytics;
    std::vector<std::string> played;  // clips, in the order they started

    tg::GamePlayManager& gm() { return *tg::GamePlayManager::instance; }
    tg::GameObject& obj(const std::string& path) { return *engine->find(path); }
    bool active(const std::string& path) { return obj(path).active_self(); }
    std::string text(const std::string& path);
    float minimap_alpha();
    tg::Rigidbody& truck_body() { return *gm().truck_body(); }

    double now() const { return engine->time().time; }
    void run(double seconds) { run_until(now() + seconds); }
    void run_until(double t) {
        while (now() + dt * 0.5 < t) engine->tick(dt);
    }
    // Puts the current level's cargo (or delivery point) on the truck, so the next physics step meets it.
    void touch(const std::string& path);
    bool played_clip(const std::string& clip) const;
    // Turns the truck round where it stands, towards open ground (the cargo is ahead), for a test
    // that drives a while.
    void face_away_from_cargo();
    // Loads "GamePlay" again (as a restart or the next level does) and lets it start.
    void reload();

    static std::string scene_text(const std::string& manager_fields, const std::string& truck_children = "",
                                  const std::string& extra_objects = "");
};

}  // namespace tgtest
