// The mountain road's surface as a wheel meets it: along every raised road, from node to node
// over the decks and the flat pads at their bends, the road rises and falls without a step a
// truck's bumper would stop against.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics.h"
#include "scenes/city_map.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

TEST(CityMountainSurface, RaisedRoadsMeetTheirPadsWithoutAStep) {
    SessionConfig c = test_config();
    c.first_scene = "CityPreview";
    CityMap map = load_city_map(c.assets_dir / "maps" / "city.json");
    GameFixture f(c);
    f.frames(2);
    int raised = 0;
    for (const CityRoad& r : map.roads) {
        glm::vec3 a = map.nodes[static_cast<std::size_t>(r.from)].position;
        glm::vec3 b = map.nodes[static_cast<std::size_t>(r.to)].position;
        if (a.y <= 0.01f && b.y <= 0.01f) continue;
        ++raised;
        SCOPED_TRACE(r.name);
        glm::vec3 dir = glm::normalize(glm::vec3(b.x - a.x, 0, b.z - a.z));
        glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), dir);
        float flat = glm::length(glm::vec2(b.x - a.x, b.z - a.z));
        // On the right-hand lane, a quarter metre at a time.
        std::optional<float> last;
        float worst = 0.0f, worst_at = 0.0f;
        for (float t = 0.0f; t <= flat; t += 0.25f) {
            glm::vec3 p = a + dir * t + right * (map.lane_width * 0.5f);
            auto hit = f.engine().physics().raycast({p.x, 40.0f, p.z}, {0, -1, 0}, 60.0f);
            ASSERT_TRUE(hit) << "no road under " << t << " m";
            float y = 40.0f - hit->distance;
            if (last && std::abs(y - *last) > worst) {
                worst = std::abs(y - *last);
                worst_at = t;
            }
            last = y;
        }
        EXPECT_LT(worst, 0.12f) << "a step of " << worst << " m at " << worst_at << " m from " << r.from;
    }
    EXPECT_GT(raised, 3);
}
