// The city traffic system: its number of cars is the saved traffic intensity, read when it starts;
// it keeps that many of its own cars around the player and makes lost ones again.
#include <gtest/gtest.h>

#include "kits/traffic/city_traffic_system.h"
#include "kits/traffic/traffic_spawner.h"
#include "kits/traffic/producer_world.h"
#include "platform/save_store.h"

using namespace tg;
using namespace tgtest;

namespace {

// A producer world with one traffic system object added. The extra fields are pasted straight
// after the component's type, so they must begin with a comma.
struct City : ProducerWorld {
    explicit City(const std::string& system_fields = "", bool active = true)
        : ProducerWorld(std::string(R"({"name":"TraficSystem","active":)") + (active ? "true" : "false") +
                       R"(,"components":[{"type":"CityTrafficSystem")" + system_fields + "}]}") {
        // The spawner's own quota is left empty here, so every car is the system's.
        quota.limits[0] = quota.limits[1] = 0;
        // A place every 5 degrees makes 72 per ring, 144 with the outer one, so places do not
        // limit the car counts tested here.
        places.cars = ring(100.0f, 5.0f);
        auto outer = ring(130.0f, 5.0f);
        places.cars.insert(places.cars.end(), outer.begin(), outer.end());
    }
    CityTrafficSystem& system() { return *obj("TraficSystem").get_component<CityTrafficSystem>(); }
    int cars() const { return static_cast<int>(tagged("IaCar").size()); }
};

TEST(CityTraffic, TakesTheSavedIntensityAsItsNumberOfCars) {
    struct Case {
        int saved, cars;
    } cases[] = {{0, 0}, {3, 3}, {8, 8}, {20, 20}, {-4, 0}, {999, CityTrafficSystem::kMostCars}};
    for (const Case& c : cases) {
        City w;
        // Set before the first frame, because the system reads the setting when it starts.
        // Negative values count as zero and large ones are cut to kMostCars.
        w.store.set_int("TrafficIntensity", c.saved);
        int most = 0;
        for (int i = 0; i < 30 * 50; ++i) {
            w.frames(1);
            // The peak is taken on every frame of the 30 s, so a brief overshoot that is corrected
            // later still fails.
            most = std::max(most, w.cars());
        }
        EXPECT_EQ(w.system().maxCars, c.cars) << c.saved;
        EXPECT_EQ(w.cars(), c.cars) << c.saved;
        EXPECT_EQ(most, c.cars) << c.saved;
        EXPECT_EQ(w.quota.counts[0], 0) << "the system's cars are not the spawner's";
    }
}

TEST(CityTraffic, ReadsTheSettingOnceAndReplacesLostCars) {
    City w;
    w.store.set_int("TrafficIntensity", 4);
    w.run(10.0);
    ASSERT_EQ(w.cars(), 4);
    // Changed after the start, so the lost cars must be replaced up to 4 again and not up to 12.
    w.store.set_int("TrafficIntensity", 12);
    // tagged() returns its own list, so destroying cars does not change what the loop walks over.
    for (GameObject* car : w.tagged("IaCar")) w.engine->destroy(*car);
    w.frames(1);
    EXPECT_LE(w.cars(), 1) << "the first replacement may come in the same frame";
    w.run(10.0);
    EXPECT_EQ(w.cars(), 4);
    EXPECT_EQ(w.system().live(), 4);
}

TEST(CityTraffic, UsesItsOwnTemplatesOrElseTheQuotas) {
    {
        City w(R"(,"templates":["TestWalker"])");
        w.store.set_int("TrafficIntensity", 2);
        w.run(5.0);
        EXPECT_EQ(w.cars(), 0);
        EXPECT_EQ(w.tagged("Walker").size(), 2u);
    }
    {
        City w;
        // With no templates of its own and none in the quota, the system has nothing to build cars
        // from.
        w.quota.templates[0] = {};
        w.store.set_int("TrafficIntensity", 2);
        w.run(5.0);
        EXPECT_EQ(w.cars(), 0);
    }
}

TEST(CityTraffic, AnInactiveSystemMakesNothingWhileTheSpawnerGoesOn) {
    City w("", false);
    w.store.set_int("TrafficIntensity", 10);
    // Raises the limit that City sets to zero, so the five cars expected here can only be the
    // spawner's and are counted in its quota.
    w.quota.limits[0] = 5;
    w.run(20.0);
    EXPECT_EQ(w.cars(), 5);
    EXPECT_EQ(w.quota.counts[0], 5);
}

}  // namespace
