/*
 * Builds small road worlds from JSON text to settle two things: when an agent with TrafficDespawn
 * disappears, and where the view check draws its edge. The first test runs each world for a second
 * and then looks the agent up by name; the second needs no agent and puts spheres straight to
 * seen_by_any_camera.
 */
#include <gtest/gtest.h>

#include <string>

#include "kits/traffic/traffic_despawn.h"
#include "traffic_world.h"

namespace {

TEST(TrafficDespawn, RemovesOnlyWhatIsFarFromThePlayerAndSeenByNoCamera) {
    struct Case {
        const char* name;
        const char* agent_at;   // position of the agent
        const char* camera;     // extra fields of the camera object (its rotation) and component
        bool with_player;
        bool gone;
    };
    // The player truck stands at the origin; the camera stands above it.
    const Case cases[] = {
        {"near, unseen", "[0,0,150]", R"("rotation":[0,180,0]},"components":[{"type":"Camera","far":1000}])", true, false},
        {"far, in view", "[0,0,200]", R"("rotation":[0,0,0]},"components":[{"type":"Camera","far":1000}])", true, false},
        {"far, behind the camera", "[0,0,200]", R"("rotation":[0,180,0]},"components":[{"type":"Camera","far":1000}])", true, true},
        {"far, beside the view", "[200,0,0]", R"("rotation":[0,0,0]},"components":[{"type":"Camera","far":1000}])", true, true},
        {"far, beyond the far plane", "[0,0,200]", R"("rotation":[0,0,0]},"components":[{"type":"Camera","far":150}])", true, true},
        {"far, the camera is off", "[0,0,200]", R"("rotation":[0,0,0]},"components":[{"type":"Camera","far":1000,"enabled":false}])", true, true},
        {"far, no player in the scene", "[0,0,200]", R"("rotation":[0,180,0]},"components":[{"type":"Camera","far":1000}])", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's text closes the transform and lists the components, so the brace added here
        // ends the camera object. The leading comma continues the world's own object list.
        std::string objects = std::string(R"(,{"name":"Cam","transform":{"position":[0,5,0],)") + c.camera + "}";
        // The last case repeats the third, far and behind the camera, but leaves the truck out:
        // with no player the agent must stay.
        if (c.with_player)
            objects += R"(,{"name":"Truck","tag":"Player","components":[{"type":"VehicleController","truckIndex":0}]})";
        objects += std::string(R"(,{"name":"Agent","transform":{"position":)") + c.agent_at +
                   R"(},"components":[{"type":"TrafficDespawn","myBody":"Agent/Body"}],
              "children":[{"name":"Body","transform":{"position":[0,0.8,0]},"components":[{"type":"MeshRenderer","size":[1.8,1.4,4.4]}]}]})";
        tgtest::TrafficWorld w(tgtest::kEqualRoads, objects);
        w.seconds(1.0);
        EXPECT_EQ(w.engine->find("Agent") == nullptr, c.gone);
    }
}

TEST(TrafficDespawn, ASphereAtTheEdgeOfTheViewCountsAsSeen) {
    tgtest::TrafficWorld w(tgtest::kEqualRoads, R"(,{"name":"Cam","components":[{"type":"Camera","fieldOfView":60,"far":1000}]})");
    w.frames(1);
    // 100 m ahead the view's top edge is 100 * tan(30°) = 57.7 m up.
    EXPECT_TRUE(tg::seen_by_any_camera(*w.engine, {0, 57.0f, 100}, 0.5f));
    // The centre is 1.3 m above the edge, but the edge plane is tilted by 30°, so the gap is 1.3 *
    // cos(30°) = 1.1 m, within the radius. At 62 m it is 3.7 m, too far for the same sphere.
    EXPECT_TRUE(tg::seen_by_any_camera(*w.engine, {0, 59.0f, 100}, 2.0f));
    EXPECT_FALSE(tg::seen_by_any_camera(*w.engine, {0, 62.0f, 100}, 2.0f));
    // Wholly behind the camera: the sphere reaches no further forward than z = -3.
    EXPECT_FALSE(tg::seen_by_any_camera(*w.engine, {0, 0, -5}, 2.0f));
}

}  // namespace
