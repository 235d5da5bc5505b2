#pragma once
// The simulated advert network's settings, read from assets/ads.json.
#include <array>
#include <filesystem>
#include <string>

#include "platform/ads_service.h"

namespace tg {

// How the simulated advert network answers: its test units, fill, delays and consent.
struct AdNetworkConfig {
    std::array<std::string, kAdFormatCount> test_units{"sim-test/banner", "sim-test/interstitial",
                                                       "sim-test/rewarded", "sim-test/rewarded-interstitial",
                                                       "sim-test/app-open"};
    std::array<bool, kAdFormatCount> fill{true, true, true, true, true};
    double load_delay = 1.0;  // unscaled seconds from a request to its answer
    // How long each full-screen format plays before it counts as watched (banners: unused).
    std::array<double, kAdFormatCount> advert_seconds{0.0, 5.0, 15.0, 10.0, 5.0};
    bool consent_required = false;
    bool consent_update_fails = false;
};

// Reads the settings file; throws std::runtime_error naming the file and the key on a bad file.
AdNetworkConfig load_ad_network_config(const std::filesystem::path& file);

}  // namespace tg
