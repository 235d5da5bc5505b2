#include <gtest/gtest.h>

#include "desktop/frame_capture.h"
#include "desktop/world_renderer.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/render.h"
#include "support/temp_dir.h"

namespace {

struct Difference {
    int changed = 0;  // pixels where a channel differs by more than the tolerance
    int total = 0;
};

Difference compare(const tg::Picture& a, const tg::Picture& b, int tolerance) {
    Difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x, ++d.total) {
            glm::ivec3 e = glm::abs(a.at(x, y) - b.at(x, y));
            d.changed += std::max({e.x, e.y, e.z}) > tolerance ? 1 : 0;
        }
    return d;
}

int count_near(const tg::Picture& p, glm::ivec3 colour, int tolerance) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            glm::ivec3 e = glm::abs(p.at(x, y) - colour);
            n += std::max({e.x, e.y, e.z}) <= tolerance ? 1 : 0;
        }
    return n;
}

// The city at the first start point, drawn through its batches.
class BatchedCity : public ::testing::Test {
protected:
    // Long enough for the follow camera to come to rest behind the truck. The trailer's stripe
    // ends flush with its box, so those faces fight over the same depth from frame to frame
    // whatever draws them; it is left out of these pictures.
    BatchedCity() : w("CityPreview") {
        for (tg::MeshRenderer* m : renderers("Stripe")) m->game_object().set_active(false);
        w.frames(90);
    }
    tg::Picture shot(const char* name) {
        auto png = dir / name;
        EXPECT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, png));
        return tg::read_png(png);
    }
    std::vector<tg::MeshRenderer*> renderers(const std::string& child) {
        std::vector<tg::MeshRenderer*> out;
        for (tg::MeshRenderer* m : w.engine().find_objects_of_type<tg::MeshRenderer>())
            if (m->game_object().name() == child) out.push_back(m);
        return out;
    }
    tgtest::DesktopWindow w;
    tgtest::TempDir dir;
};

// Batched or each mesh on its own, the driver sees the same city: only a few far lane marks,
// which a batch keeps a little further off, may differ.
TEST_F(BatchedCity, DrawsTheSamePictureAsEveryMeshOnItsOwn) {
    tg::Picture batched = shot("batched.png");
    const tg::WorldStats stats = w.app().world_stats();
    EXPECT_GT(stats.batched, stats.meshes * 9 / 10) << "the city should be drawn from its batches";
    w.app().world_renderer().set_static_batching(false);
    tg::Picture single = shot("single.png");
    EXPECT_EQ(w.app().world_stats().batched, 0);
    EXPECT_EQ(w.app().world_stats().meshes, stats.meshes);
    Difference d = compare(batched, single, 24);
    EXPECT_LT(d.changed, d.total / 500) << d.changed << " of " << d.total << " pixels differ";
}

// Members changed after batching show the change in the very next picture: roads recoloured
// magenta, the ground switched off (the sky shows where it was), a material swapped (drawn on
// its own from then on).
TEST_F(BatchedCity, AMemberChangedAfterBatchingShowsTheChange) {
    tg::Picture before = shot("before.png");
    const int batched = w.app().world_stats().batched;
    ASSERT_EQ(count_near(before, {255, 0, 255}, 60), 0);

    auto roads = renderers("Asphalt");
    ASSERT_FALSE(roads.empty());
    for (tg::MeshRenderer* m : roads) m->color = {1.0f, 0.0f, 1.0f, 1.0f};
    tg::Picture magenta = shot("magenta.png");
    EXPECT_GT(count_near(magenta, {255, 0, 255}, 110), magenta.width * magenta.height / 50);
    EXPECT_EQ(w.app().world_stats().batched, batched - static_cast<int>(roads.size()));

    tg::GameObject& ground = w.object("City/Ground");
    ground.set_active(false);
    tg::Picture bare = shot("bare.png");
    glm::ivec3 sky = glm::ivec3(glm::round(glm::vec3(w.engine().active_scene()->environment.clear_color) * 255.0f));
    Difference d = compare(magenta, bare, 24);
    EXPECT_GT(d.changed, d.total / 20) << "the grass should be gone";
    EXPECT_GT(count_near(bare, sky, 8), count_near(magenta, sky, 8) + d.changed / 2);

    w.component<tg::MeshRenderer>("City/Buildings/Block0/House0_0").material = "SeeThrough";
    shot("material.png");
    EXPECT_EQ(w.app().world_stats().batched, batched - static_cast<int>(roads.size()) - 2);
}

}  // namespace
