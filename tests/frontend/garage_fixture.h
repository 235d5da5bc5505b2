#pragma once
// The real game opened at its garage, on a data folder of its own so a relaunch keeps the save.
#include <memory>
#include <string>

#include "frontend/menu_fixture.h"
#include "frontend/vehicle_selection.h"
#include "rewards/truck_cooldowns.h"
#include "services/ads_manager.h"
#include "services/sound_manager.h"
#include "support/temp_dir.h"

namespace tgtest {

class GarageTest : public MenuTest {
protected:
    TempDir dir;

    void launch_on_disk() {
        game.reset();
        game = std::make_unique<GameFixture>(test_config(dir.path()));
        to_menu();
    }
    // From the profile or the main menu into the garage, as a player taps.
    void open_garage() {
        if (shown(kProfile)) tap(std::string(kCard) + "ConfirmBtn");
        tap("Canvas/MainmenuPanel/PlayBtn");
    }
    void start_in_garage() {
        launch_on_disk();
        open_garage();
    }

    tg::VehicleSelection& garage() { return *tg::VehicleSelection::instance; }
    tg::FakeClock& clock() { return static_cast<tg::FakeClock&>(game->session.clock()); }
    tg::SimulatedAdNetwork& ads() { return game->session.ads(); }
    int clicks() { return tg::SoundManager::instance->ButtonsSound->play_count(); }
    bool interstitial_on_screen() { return ads().shown() && ads().shown()->format() == tg::AdFormat::Interstitial; }
    bool rewarded_on_screen() {
        return ads().shown() && (ads().shown()->format() == tg::AdFormat::Rewarded ||
                                 ads().shown()->format() == tg::AdFormat::RewardedInterstitial);
    }
    // The truck models on the stage that are shown, by number (1 to 6), as "1" or "36".
    std::string models_shown() {
        std::string s;
        for (int k = 1; k <= 6; ++k)
            if (at("Gerage/Truck" + std::to_string(k)).active_self()) s += std::to_string(k);
        return s;
    }
    std::string price() { return text(P("Info/PriceTag/vehiclepricetxt")); }
    std::string name() { return text(P("Info/TruckNumberTxt")); }
    static std::string P(const std::string& rest) { return "Canvas/VehicleSelectionPanel/" + rest; }
    static std::string truck_button(int k) { return P("Trucks/Truck" + std::to_string(k) + "Btn"); }
    static std::string advert_button(int k) { return P("AdBtn" + std::to_string(k)); }
    static std::string time_bar(int k) { return P("Info/RemainingTimebar" + std::to_string(k)); }
    bool marker_on(int k) { return at(truck_button(k)).child(0)->active_self(); }
    std::string owned_keys() {
        std::string s;
        for (int k = 1; k <= 6; ++k) s += std::to_string(store().get_int(tg::keys::indexed(tg::keys::Vehicle, k)));
        return s;
    }
};

}  // namespace tgtest
