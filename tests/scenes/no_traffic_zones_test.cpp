// The yards' no-traffic zones stand inside the yards the city builder makes from the map, so a map
// change that moves a yard shows here.
#include <gtest/gtest.h>

#include "drive/traffic_hazards.h"
#include "platform/physics.h"
#include "scenes/city_map.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

TEST(NoTrafficZones, OneInsideEachYardOfTheCity) {
    SessionConfig c = test_config();
    c.first_scene = "CityPreview";
    GameFixture f(c);
    GameObject* zones = f.engine().instantiate("NoTrafficZones");
    ASSERT_NE(zones, nullptr);
    CityMap map = load_city_map(c.assets_dir / "maps" / "city.json");
    ASSERT_EQ(zones->children().size(), map.yards.size());
    for (const CityYard& y : map.yards) {
        GameObject* zone = zones->find(y.name);
        GameObject* yard = f.engine().find("City/Yards/" + y.name);
        ASSERT_NE(zone, nullptr) << y.name;
        ASSERT_NE(yard, nullptr) << y.name;
        EXPECT_GT(std::abs(glm::dot(zone->world_rotation(), yard->world_rotation())), 0.9999f) << y.name;
        auto* box = zone->get_component<BoxCollider>();
        ASSERT_NE(box, nullptr) << y.name;
        EXPECT_TRUE(box->is_trigger);
        // In the yard's own frame (+z deeper in, from the road end at -depth/2): inside the fences,
        // starting well in from the road end where traffic turns back.
        glm::vec3 at = glm::inverse(yard->world_rotation()) * (zone->world_position() - yard->world_position());
        float half_depth = y.size.y * 0.5f;
        EXPECT_NEAR(at.x, 0.0f, 0.05f) << y.name;
        EXPECT_GE(at.z - box->size.z * 0.5f, -half_depth + 8.0f) << y.name << ": reaches the road end";
        EXPECT_LT(at.z + box->size.z * 0.5f, half_depth) << y.name << ": beyond the back fence";
        EXPECT_LT(box->size.x, y.size.x);
        EXPECT_GT(box->size.x, y.size.x - 4.0f);
        EXPECT_NE(zone->get_component<DisableTraffic>(), nullptr) << y.name;
    }
}
