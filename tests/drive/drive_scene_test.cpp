// The shipped drive scene's route lines, cutscene and props: each wired to its own level's places,
// so a copied level or a moved route shows up here rather than on the road.
#include <string>

#include <gtest/gtest.h>

#include "drive/cut_scene_manager.h"
#include "drive/gameplay_manager.h"
#include "drive/line_controll.h"
#include "drive/line_renderer_path_drawer.h"
#include "drive/trigger_props.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

namespace tgtest {
namespace {

// Boots through the splash, then opens GamePlay with the wanted level. The level is a zero-based
// index and goes into the store before load_scene, so it is already there when the scene's
// components start. gm() dereferences the manager's static instance unchecked, so it is for use
// only once the drive is up.
struct DriveScene : GameFixture {
    explicit DriveScene(int level = 0) {
        run_until(3.5);  // the splash starts the advert gateway the drive uses
        store().set_int(tg::keys::LevelIndex, level);
        engine().load_scene("GamePlay");
        frames(3);
    }
    tg::GamePlayManager& gm() { return *tg::GamePlayManager::instance; }
    // Throws on an unknown path, so a renamed object fails the test with its path in the message
    // instead of a null dereference further on.
    tg::GameObject& obj(const std::string& path) {
        tg::GameObject* o = engine().find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
};

// Direct children only, in index order. The tests below rely on that order when they pair entry k
// here with entry k of another list.
std::vector<tg::GameObject*> children(tg::GameObject& o) {
    std::vector<tg::GameObject*> out;
    for (std::size_t i = 0; i < o.child_count(); ++i) out.push_back(o.child(i));
    return out;
}

// Walks five levels with two legs each. Level index 1 and leg 1 give the group
// "City/Points/Level2Way1", since the names count levels from one. The line object comes from the
// manager's record and the points from the city, so a record wired to another level's points fails
// here.
TEST(DriveScene, EachLevelsRouteLinesFollowThatLevelsOwnRoutePoints) {
    DriveScene s;
    ASSERT_EQ(s.gm().Level.size(), 5u);
    for (int level = 0; level < 5; ++level) {
        for (int leg : {1, 2}) {
            std::string group = "City/Points/Level" + std::to_string(level + 1) + "Way" + std::to_string(leg);
            SCOPED_TRACE(group);
            auto& rec = s.gm().Level[static_cast<std::size_t>(level)];
            tg::GameObject& way = leg == 1 ? *rec.Way1 : *rec.Way2;
            std::vector<tg::GameObject*> route = children(s.obj(group));
            ASSERT_GE(route.size(), 10u);
            ASSERT_NE(way.get_component<tg::LineRenderer>(), nullptr);
            EXPECT_TRUE(way.get_component<tg::LineRenderer>()->flat);
            if (auto* drawer = way.get_component<tg::LineRendererPathDrawer>()) {
                // The sizes must match before the loop, which indexes points_objs by the route's
                // length. Entries are compared by identity and in order: a point of the same name
                // from another level, or two points swapped, is an error.
                ASSERT_EQ(drawer->points_objs.size(), route.size());
                for (std::size_t k = 0; k < route.size(); ++k) EXPECT_EQ(drawer->points_objs[k].get(), route[k]) << k;
                EXPECT_EQ(drawer->lineRenderer.get(), way.get_component<tg::LineRenderer>());
                EXPECT_TRUE(drawer->blinkPath);
                // A line with a drawer is finished here; the checks below are for the line that
                // has none.
                continue;
            }
            // The one marker-fed line: the second level's road to the pick-up.
            ASSERT_EQ(group, "City/Points/Level2Way1") << "a route line without a drawer";
            auto* feeder = way.get_component<tg::Lr_Testing>();
            ASSERT_NE(feeder, nullptr);
            ASSERT_NE(way.get_component<tg::Line_Controll>(), nullptr);
            // The feeder holds one entry, the group object itself, not one entry per route point
            // as a drawer does.
            ASSERT_EQ(feeder->points.size(), 1u);
            EXPECT_EQ(feeder->points[0].get(), &s.obj(group));
            EXPECT_EQ(feeder->Line.get(), way.get_component<tg::Line_Controll>());
        }
    }
}

// Pairs each marker under the second level's first line with the route point whose number is in
// the marker's name, so the order of the markers among their siblings does not matter.
TEST(DriveScene, TheSecondLevelsMarkersStandOnTheirRoutePoints) {
    DriveScene s(/*level=*/1);
    tg::GameObject& way = *s.gm().Level[1].Way1;
    std::vector<tg::GameObject*> route = children(s.obj("City/Points/Level2Way1"));
    int markers = 0;
    for (tg::GameObject* m : children(way)) {
        SCOPED_TRACE(m->name());
        EXPECT_EQ(m->tag(), "Path");
        auto* box = m->get_component<tg::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->is_trigger);
        // Skips the first six characters of the name and reads the rest as the index: a "3" after
        // them means route[3]. A name with no number there makes stoi throw, which also fails the
        // test.
        std::size_t k = static_cast<std::size_t>(std::stoi(m->name().substr(6)));
        ASSERT_LT(k, route.size());
        glm::vec3 d = m->world_position() - route[k]->world_position();
        // Only x and z count, so a marker may stand higher or lower than its point but must be
        // within 0.5 of it on the ground plane.
        EXPECT_LT(glm::length(glm::vec2(d.x, d.z)), 0.5f);
        ++markers;
    }
    // A route of 12 points needs 11 markers.
    EXPECT_EQ(markers, static_cast<int>(route.size()) - 1) << "a marker on every point after the first";
    // The truck carries the marker controller.
    EXPECT_NE(s.gm().ActiveVehicle->get_component<tg::Line_Collision_controler>(), nullptr);
}

TEST(DriveScene, OnlyTheFirstLevelOpensWithTheCutsceneAndItsSkipGoesWithTheOpeningShot) {
    DriveScene s;
    for (int level = 0; level < 5; ++level) {
        // The record has no field used here for the level's root, so it is reached as the parent
        // of the start point. Moving a start point deeper into the level would make this search
        // too small a subtree.
        tg::GameObject* root = s.gm().Level[static_cast<std::size_t>(level)].PlayerStartPoint->parent();
        std::vector<tg::CutSceneManager*> found;
        root->get_components_in_children(found);
        EXPECT_EQ(found.size(), level == 0 ? 1u : 0u) << "level index " << level;
    }
    std::vector<tg::CutSceneManager*> all = s.engine().find_objects_of_type<tg::CutSceneManager>(true);
    // The loop above looks only below the level roots; this count over the scene also catches a
    // cutscene placed elsewhere.
    ASSERT_EQ(all.size(), 1u);
    tg::CutSceneManager& cut = *all[0];
    ASSERT_EQ(cut.Cameras.size(), 2u);
    for (auto& c : cut.Cameras) EXPECT_NE(c->get_component<tg::Camera>(), nullptr);
    // Being a child of the cutscene object, the first camera is destroyed or switched off together
    // with it, and so is the skip button beneath it.
    EXPECT_EQ(cut.Cameras[0]->parent(), &cut.game_object()) << "the opening shot goes with the cutscene";
    EXPECT_NE(cut.get_component<tg::Level1Cutscene>(), nullptr);
    std::vector<tg::Button*> buttons;
    cut.Cameras[0]->get_components_in_children(buttons);
    ASSERT_EQ(buttons.size(), 1u) << "the skip button lies under the opening shot";
    ASSERT_EQ(buttons[0]->on_click.size(), 1u);
    EXPECT_EQ(buttons[0]->on_click[0].call, "CutSceneManager.SkipButtonClick");
    EXPECT_EQ(cut.Cameras[1].get(), s.gm().main_camera())
        << "the second shot is the drive camera's, which comes back at that moment";
    // Level index 0 is loaded, so a few frames in the opening shot has the view and the drive
    // camera's component is off.
    EXPECT_TRUE(cut.Cameras[0]->get_component<tg::Camera>()->enabled());
    EXPECT_FALSE(s.gm().main_camera()->get_component<tg::Camera>()->enabled()) << "taken while the cutscene plays";
}

TEST(DriveScene, TheCameraVolumeRidesOnTheDriveCameraAndTheSeeThroughMaterialIsSeeThrough) {
    DriveScene s;
    std::vector<tg::CameraOnTrigger*> volumes;
    s.gm().main_camera()->get_components_in_children(volumes);
    ASSERT_EQ(volumes.size(), 1u);
    auto* box = volumes[0]->get_component<tg::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->is_trigger);
    // The volume is moved by its parent camera, so its body must be kinematic; a dynamic one would
    // be pushed about by the physics.
    ASSERT_NE(volumes[0]->get_component<tg::Rigidbody>(), nullptr);
    EXPECT_TRUE(volumes[0]->get_component<tg::Rigidbody>()->is_kinematic());
    const tg::MaterialCatalog* materials = s.engine().service<tg::MaterialCatalog>();
    ASSERT_NE(materials, nullptr);
    // An alpha of 1 would draw the swapped-in material solid and the truck would stay hidden
    // behind the scenery.
    EXPECT_LT(materials->tint(s.gm().transparentMaterial).a, 1.0f);
    auto scenery = s.engine().find_objects_of_type<tg::ObjectOnTrigger>(true);
    ASSERT_FALSE(scenery.empty());
    for (auto* o : scenery) {
        SCOPED_TRACE(o->game_object().path());
        EXPECT_NE(o->game_object().get_component<tg::MeshRenderer>(), nullptr);
        auto* solid = o->game_object().get_component<tg::BoxCollider>();
        ASSERT_NE(solid, nullptr);
        EXPECT_FALSE(solid->is_trigger) << "a trigger never meets the camera's trigger volume";
    }
}

TEST(DriveScene, EveryPropWaitsForTheTruckWithItsAnimationOff) {
    DriveScene s;
    auto props = s.engine().find_objects_of_type<tg::Rotator>(true);
    ASSERT_GE(props.size(), 3u);
    for (auto* r : props) {
        SCOPED_TRACE(r->game_object().path());
        // Checked first because the next line dereferences it.
        ASSERT_TRUE(r->rotator);
        EXPECT_FALSE(r->rotator->enabled());
        auto* box = r->game_object().get_component<tg::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->is_trigger);
    }
    auto smoke = s.engine().find_objects_of_type<tg::Smoke>(true);
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_TRUE(smoke[0]->SmokeParticle);
}

}  // namespace
}  // namespace tgtest
