// Minimap icons: drawn above the world for the map camera, following their object, removable.
#include <gtest/gtest.h>

#include "kits/minimap/minimap.h"
#include "kits/vehicle_fixture.h"
#include "platform/render.h"

using namespace tg;
using namespace tgtest;

namespace {
const char* kMap = R"(,{"name":"Cargo","transform":{"position":[10,0,30]},"components":[{"type":"MinimapIcon","icon":"cargo"}]},
  {"name":"Map","components":[{"type":"Camera","viewport":[0.8,0.6,0.2,0.35]},{"type":"MinimapCamera","halfSize":50}]})";
}

TEST(Minimap, IconsFloatOverTheirObjectsAndComeOff) {
    VehicleFixture f(kMap);
    GameObject& cargo = *f.engine->find("Cargo");
    GameObject* icon = cargo.find("MinimapIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(icon->get_component<MeshRenderer>(), nullptr);
    EXPECT_NEAR(icon->world_position().x, 10.0f, 1e-4f);
    EXPECT_NEAR(icon->world_position().z, 30.0f, 1e-4f);
    EXPECT_GT(icon->world_position().y, 100.0f);
    cargo.transform().position.x = 20.0f;
    f.frames(1);
    EXPECT_NEAR(icon->world_position().x, 20.0f, 1e-4f);
    // Removing takes it off for good, even when the object comes back.
    EXPECT_TRUE(MinimapIcon::remove_from(*f.engine, cargo));
    EXPECT_FALSE(MinimapIcon::remove_from(*f.engine, cargo));
    f.frames(1);
    EXPECT_EQ(cargo.find("MinimapIcon"), nullptr);
    cargo.set_active(false);
    cargo.set_active(true);
    f.frames(1);
    EXPECT_EQ(cargo.find("MinimapIcon"), nullptr);
    EXPECT_TRUE(cargo.get_component<MinimapIcon>()->removed());
}

TEST(Minimap, CameraLooksStraightDownOnThePlayerHeadingUp) {
    VehicleFixture f(kMap);
    GameObject& map = *f.engine->find("Map");
    Camera& cam = *map.get_component<Camera>();
    EXPECT_TRUE(cam.orthographic);
    EXPECT_FLOAT_EQ(cam.orthographic_size, 50.0f);
    EXPECT_NEAR(map.world_position().x, f.truck_object().world_position().x, 1e-4f);
    EXPECT_LT((map.world_rotation() * glm::vec3(0, 0, 1)).y, -0.99f);
    EXPECT_GT((map.world_rotation() * glm::vec3(0, 1, 0)).z, 0.99f);
    // Higher than every icon, so icons draw over the ground beneath them.
    EXPECT_GT(map.world_position().y, f.engine->find("Cargo/MinimapIcon")->world_position().y);
}

TEST(Minimap, CameraDrawsOnlyWhileItsOverlayGroupShows) {
    // The drive hides the minimap by its overlay group's opacity (coupling, pause, failure).
    VehicleFixture f(R"(,{"name":"Overlay","components":[{"type":"Canvas"},{"type":"CanvasGroup"}]},
      {"name":"Map","components":[{"type":"Camera"},{"type":"MinimapCamera","group":"Overlay"}]},
      {"name":"Loose","components":[{"type":"Camera"},{"type":"MinimapCamera"}]})");
    Camera& cam = *f.engine->find("Map")->get_component<Camera>();
    CanvasGroup& group = *f.engine->find("Overlay")->get_component<CanvasGroup>();
    const struct {
        float alpha;
        bool draws;
    } cases[] = {{1.0f, true}, {0.0f, false}, {0.4f, true}, {0.0f, false}, {1.0f, true}};
    for (const auto& c : cases) {
        group.alpha = c.alpha;
        f.frames(1);
        EXPECT_EQ(cam.enabled(), c.draws) << c.alpha;
        // One without a group always draws.
        EXPECT_TRUE(f.engine->find("Loose")->get_component<Camera>()->enabled());
    }
}
