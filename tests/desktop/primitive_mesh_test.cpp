#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "desktop/canvas_fit.h"
#include "desktop/primitive_mesh.h"

namespace {

// The renderer culls faces by their winding, so a face wound the wrong way vanishes from view.
TEST(PrimitiveMesh, FacesWindOutwardAndFitTheUnitBox) {
    for (tg::Primitive p : {tg::Primitive::Box, tg::Primitive::Plane, tg::Primitive::Cylinder, tg::Primitive::Wedge}) {
        SCOPED_TRACE(static_cast<int>(p));
        auto mesh = tg::primitive_mesh(p);
        ASSERT_FALSE(mesh.empty());
        ASSERT_EQ(mesh.size() % 3, 0u);
        glm::vec3 lo(1e9f), hi(-1e9f), centre(0.0f), closure(0.0f);
        for (auto& v : mesh) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        centre = (lo + hi) * 0.5f;
        EXPECT_NEAR(hi.x - lo.x, 1.0f, 1e-4f);
        EXPECT_NEAR(hi.z - lo.z, 1.0f, 1e-4f);
        EXPECT_NEAR(hi.y - lo.y, p == tg::Primitive::Plane ? 0.0f : 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(centre), 0.0f, 1e-4f);
        for (std::size_t i = 0; i < mesh.size(); i += 3) {
            glm::vec3 a = mesh[i].position, b = mesh[i + 1].position, c = mesh[i + 2].position;
            glm::vec3 area = glm::cross(b - a, c - a);
            closure += area;
            // Every primitive is convex: the whole mesh lies behind each face.
            if (p == tg::Primitive::Plane) {
                EXPECT_GT(area.y, 0.0f);
            }
            float ahead = 0.0f;
            for (auto& v : mesh) ahead = std::max(ahead, glm::dot(area, v.position - a));
            EXPECT_LT(ahead, 1e-4f) << "triangle " << i / 3 << " faces inward";
            for (int k = 0; k < 3; ++k) {
                EXPECT_GT(glm::dot(mesh[i + k].normal, area), 0.0f) << "normal disagrees";
            }
        }
        // A closed solid's faces cancel out; a hole would leave a see-through gap.
        if (p != tg::Primitive::Plane) {
            EXPECT_NEAR(glm::length(closure), 0.0f, 1e-3f);
        }
    }
}

TEST(PrimitiveMesh, UnknownNamesDrawAsBoxes) {
    EXPECT_EQ(tg::primitive_from_name("cylinder"), tg::Primitive::Cylinder);
    EXPECT_EQ(tg::primitive_from_name("wedge"), tg::Primitive::Wedge);
    EXPECT_EQ(tg::primitive_from_name("plane"), tg::Primitive::Plane);
    EXPECT_EQ(tg::primitive_from_name("cube?"), tg::Primitive::Box);
}

// The canvas takes the window's shape, so the picture fills it: no bars at any landscape shape.
TEST(CanvasFit, FillsEveryLandscapeWindow) {
    struct Case {
        glm::ivec2 window;
        float scale;
        glm::vec2 canvas;
    } cases[] = {
        {{1920, 1080}, 1.0f, {1920, 1080}},
        {{1280, 720}, 2.0f / 3.0f, {1920, 1080}},
        {{1024, 768}, 1024.0f / 1920.0f, {1920, 1440}},  // 4:3: taller
        {{2400, 1080}, 1.0f, {2400, 1080}},              // 20:9: wider
        {{2520, 1080}, 1.0f, {2520, 1080}},              // 21:9
    };
    for (const Case& c : cases) {
        tg::Screen screen = tg::screen_for_window(glm::vec2(c.window));
        tg::CanvasFit f = tg::fit_canvas(c.window, screen);
        EXPECT_NEAR(f.canvas.x, c.canvas.x, 0.01f) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(f.canvas.y, c.canvas.y, 0.01f) << c.window.x << "x" << c.window.y;
        EXPECT_NEAR(f.scale, c.scale, 1e-5f);
        EXPECT_EQ(f.gl_area(), glm::ivec4(0, 0, c.window.x, c.window.y));
    }
}

}  // namespace
