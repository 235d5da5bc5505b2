#pragma once
// A copy of the shipped assets whose drive is a small one of the test's own on the real city: the
// first levels of the city with the countdowns the test gives, one truck, and the buttons a
// player taps (the engine start, and Next on the complete panel), drawn over the HUD's texts. The
// menu is the shipped one.
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace tgtest {

class BotTestDrive {
public:
    // One level per countdown (seconds), the city's levels 1, 2, ... in order. With `car_at`, a
    // traffic car ("IaCar", solid) stands on the first level's first leg at that route point,
    // as the root object "Car", facing along the route (or, `car_facing_truck`, back at the truck).
    explicit BotTestDrive(const std::vector<float>& countdowns, int car_at = -1, bool car_facing_truck = false);
    const std::filesystem::path& assets() const { return assets_; }

private:
    TempDir dir_;
    std::filesystem::path assets_;
};

}  // namespace tgtest
