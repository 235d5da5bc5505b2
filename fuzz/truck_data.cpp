// Fuzz target: a truck file through the truck reader. A bad file must be a TruckDataError that
// names the file; a good one must hold six trucks inside the ranges the garage and the vehicle kit
// rely on. Anything else that escapes, and any crash, is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/truck_data.h"

namespace {

constexpr std::string_view kOrigin = "trucks.json";

bool in(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto trucks = tg::parse_truck_data(text, std::string(kOrigin));
        if (trucks.size() != tg::kTruckCount) std::abort();
        for (const tg::TruckData& t : trucks) {
            if (t.name.empty() || t.model.empty()) std::abort();
            if (!in(t.speed, 0, 100) || !in(t.handling, 0, 100) || !in(t.grip, 0, 100) || !in(t.brake, 0, 100)) std::abort();
            if (t.shown_price < 0 || t.charged_price < 0) std::abort();
            if (!(t.top_speed_kmh >= 20.0f && t.top_speed_kmh <= 160.0f)) std::abort();
            if (!(t.mass_kg >= 1000.0f && t.mass_kg <= 60000.0f)) std::abort();
        }
    } catch (const tg::TruckDataError& e) {
        if (std::string_view(e.what()).substr(0, kOrigin.size()) != kOrigin) std::abort();
    }
    return 0;
}
