#pragma once
// The six trucks of the garage and the drive, read from assets/trucks.json: what the garage shows
// and charges, its four stat bars, and what the vehicle kit needs to drive the truck.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace tg {

// A bad truck file; the message names the file, the truck and the field.
class TruckDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One truck of assets/trucks.json: what the garage shows and what the vehicle kit drives.
struct TruckData {
    std::string name;        // shown in the garage, "VUVAV 1997"
    std::string model;       // resource with the truck's look, "Truck1"
    int shown_price = 0;     // the price the garage shows
    int charged_price = 0;   // the price a purchase takes
    int speed = 0;           // stat bars, 0 to 100
    int handling = 0;
    int grip = 0;
    int brake = 0;
    float top_speed_kmh = 80.0f;
    float mass_kg = 9000.0f;
    glm::vec4 body_color{1.0f};
    glm::vec4 cab_color{1.0f};
};

inline constexpr std::size_t kTruckCount = 6;

// The trucks of this run, as the application read them; engines offer it as a service.
struct TruckCatalog {
    std::vector<TruckData> trucks;
};

// Parses the truck list; `origin` names the file in errors. Throws TruckDataError.
std::vector<TruckData> parse_truck_data(const std::string& text, const std::string& origin);
// Reads assets/trucks.json (or another file). Throws TruckDataError.
std::vector<TruckData> load_truck_data(const std::filesystem::path& file);

}  // namespace tg
