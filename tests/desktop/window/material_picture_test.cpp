// What the drive's props change, as the desktop draws it: a mesh on the see-through material
// lets what is behind it show, a route line's own material colour tints it, and a camera left
// under a full-window one is not drawn.
#include <gtest/gtest.h>

#include "desktop/frame_capture.h"
#include "desktop/world_renderer.h"
#include "desktop_window.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace {

glm::ivec3 at(const tg::Picture& p, float fx, float fy) {
    return p.at(static_cast<int>(fx * static_cast<float>(p.width)), static_cast<int>(fy * static_cast<float>(p.height)));
}

// A red floor seen from straight above (30 m down), with two white slabs 20 m down left and right
// of the middle (one on the see-through material) and, beyond them on either side, a flat green
// line 19 m down (one with a black material colour). +X shows to the right.
struct MaterialWorld {
    tgtest::DesktopWindow w{"WorldGallery"};
    MaterialWorld() {
        tg::Engine& e = w.engine();
        for (tg::GameObject* r : e.roots()) r->set_active(false);
        auto& root = e.create_object("Probe");
        root.transform().position = {0.0f, 5000.0f, 0.0f};
        auto& light = e.create_object("Sun", &root);
        light.add_component<tg::Light>().direction = {0.0f, -1.0f, 0.0f};
        auto box = [&](const char* name, glm::vec3 pos, glm::vec3 size, glm::vec4 colour, const char* material) {
            auto& o = e.create_object(name, &root);
            o.transform().position = pos;
            auto& m = o.add_component<tg::MeshRenderer>();
            m.size = size;
            m.color = colour;
            m.material = material;
        };
        box("Floor", {0, -30, 0}, {80, 1, 80}, {1, 0, 0, 1}, "");
        box("Opaque", {-6, -20, 0}, {10, 0.5f, 20}, {1, 1, 1, 1}, "Brick");
        box("SeeThrough", {6, -20, 0}, {10, 0.5f, 20}, {1, 1, 1, 1}, "SeeThrough");
        auto line = [&](const char* name, float x, glm::vec4 material_colour) {
            auto& o = e.create_object(name, &root);
            auto& l = o.add_component<tg::LineRenderer>();
            l.points = {{x, 4981.0f, -8.0f}, {x, 4981.0f, 8.0f}};
            l.width = 2.0f;
            l.color = {0, 1, 0, 1};
            l.flat = true;
            l.material_color = material_colour;
        };
        line("Tinted", -14.0f, {1, 1, 1, 1});
        line("Blacked", 14.0f, {0, 0, 0, 1});
        auto& under = e.create_object("Under", &root);
        under.add_component<tg::Camera>().depth = 50.0f;
        auto& cam = e.create_object("Eye", &root);
        cam.transform().rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));  // looking down
        cam.add_component<tg::Camera>().depth = 100.0f;
    }
    tg::Picture shot() {
        tgtest::TempDir dir;
        EXPECT_TRUE(w.app().frame(tgtest::DesktopWindow::kDt, dir / "probe.png"));
        return tg::read_png(dir / "probe.png");
    }
};

TEST(MaterialPictures, SeeThroughMeshesBlendAndLinesTakeTheirOwnMaterialColour) {
    MaterialWorld m;
    tg::Picture pic = m.shot();
    ASSERT_EQ(pic.width, 1280);
    glm::ivec3 floor = at(pic, 0.5f, 0.06f);
    EXPECT_GT(floor.r, 120);
    EXPECT_LT(floor.g, 60) << "the floor between the slabs is red";
    // The slabs' centres, 6 m either side, at 19.75 m: a 60-degree view 16:9 wide shows 0.148 of the
    // width per 6 m there.
    glm::ivec3 opaque = at(pic, 0.5f - 0.148f, 0.25f), see = at(pic, 0.5f + 0.148f, 0.25f);
    EXPECT_GT(opaque.g, 150) << "an unlisted material draws the mesh as it is";
    EXPECT_LT(see.g, opaque.g - 60) << "the floor shows through the see-through slab";
    EXPECT_GT(see.r, see.g + 40);
    EXPECT_EQ(m.w.app().world_stats().cameras, 1) << "the camera under the full-window one is left out";
}

TEST(MaterialPictures, ARouteLinesMaterialColourTintsItAlone) {
    MaterialWorld m;
    tg::Picture pic = m.shot();
    // The lines, 14 m either side at 19 m down.
    glm::ivec3 a = at(pic, 0.5f - 0.359f, 0.5f), b = at(pic, 0.5f + 0.359f, 0.5f);
    EXPECT_GT(a.g, 150) << "the line with a white material colour shows its own green";
    EXPECT_LT(b.g, 60) << "the black material colour darkens only its own line";
}

}  // namespace
