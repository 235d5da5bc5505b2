// The first level's opening cutscene through the engine: the drive's controls, main camera and
// minimap go, the view cuts to the second shot after 10 s and the drive comes back; a skip ends
// it early and gives the drive back at once.
#include <gtest/gtest.h>

#include "drive/cut_scene_manager.h"
#include "drive/drive_world.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace tgtest {
namespace {

// The shots stand outside the cutscene object, so a test sees what becomes of them after it has gone.
const char* kCutscene = R"(
  {"name":"Shots","children":[
    {"name":"Shot1","components":[{"type":"Camera","depth":1}]},
    {"name":"Shot2","active":false,"components":[{"type":"Camera","depth":1}]}]},
  {"name":"Cutscene","active":false,
   "components":[{"type":"CutSceneManager","Cameras":["Shots/Shot1","Shots/Shot2"]},{"type":"Level1Cutscene"}],
   "children":[{"name":"SkipCanvas","components":[{"type":"Canvas"}],"children":[
     {"name":"Skip","components":[{"type":"Button","onClick":[{"call":"CutSceneManager.SkipButtonClick"}]}]}]}]})";

struct CutsceneWorld : DriveWorld {
    explicit CutsceneWorld(int level = 0) : DriveWorld(Setup{.level = level, .unlocked = level, .extra_objects = kCutscene}) {}
    bool camera_on() { return obj("Rig/Pivot/MainCamera").get_component<tg::Camera>()->enabled(); }
    bool drive_is_back() { return camera_on() && active("Canvas/AllControls") && minimap_alpha() == 1.0f; }
    bool drive_is_gone() { return !camera_on() && !active("Canvas/AllControls") && minimap_alpha() == 0.0f; }
    // Activates the cutscene as its level root would; returns the time it started.
    double begin() {
        obj("Cutscene").set_active(true);
        return now();
    }
};

TEST(Cutscene, OnTheFirstLevelTheDriveGoesForTenSecondsThenTheViewCutsAndTheDriveComesBack) {
    CutsceneWorld w;
    ASSERT_TRUE(w.drive_is_back());
    double t0 = w.begin();
    EXPECT_TRUE(w.logged("Disable Controls Called"));
    EXPECT_TRUE(w.logged("Level 1"));
    EXPECT_TRUE(w.active("Rig/Pivot/MainCamera")) << "only the camera component goes; the object's spawner stays";
    for (double s : {0.0, 5.0, 9.9}) {
        w.run_until(t0 + s);
        SCOPED_TRACE(s);
        EXPECT_TRUE(w.drive_is_gone());
        EXPECT_TRUE(w.active("Shots/Shot1"));
        EXPECT_FALSE(w.active("Shots/Shot2"));
    }
    w.run_until(t0 + 10.02);
    EXPECT_FALSE(w.active("Shots/Shot1"));
    EXPECT_TRUE(w.active("Shots/Shot2"));
    EXPECT_TRUE(w.drive_is_back());
    EXPECT_TRUE(w.active("Cutscene")) << "the cutscene stays until it is skipped or the scene is left";
}

TEST(Cutscene, OnAnotherLevelItOnlyTakesTheDriveAway) {
    CutsceneWorld w(/*level=*/1);
    double t0 = w.begin();
    EXPECT_TRUE(w.logged("Disable Controls Called"));
    EXPECT_FALSE(w.logged("Level 1"));
    w.run_until(t0 + 12.0);
    EXPECT_TRUE(w.drive_is_gone());
    EXPECT_TRUE(w.active("Shots/Shot1"));
    EXPECT_FALSE(w.active("Shots/Shot2"));
}

TEST(Cutscene, SkippingAtThreeSecondsGivesTheDriveBackAndTheSecondShotNeverComes) {
    CutsceneWorld w;
    double t0 = w.begin();
    w.run_until(t0 + 3.0);
    auto* manager = w.obj("Cutscene").get_component<tg::CutSceneManager>();
    auto* companion = w.obj("Cutscene").get_component<tg::Level1Cutscene>();
    w.obj("Cutscene/SkipCanvas/Skip").get_component<tg::Button>()->click();
    EXPECT_FALSE(manager->enabled());
    EXPECT_FALSE(companion->enabled());
    EXPECT_TRUE(w.drive_is_back());
    w.frames(1);
    EXPECT_EQ(w.engine->find("Cutscene"), nullptr);
    w.run_until(t0 + 12.0);
    EXPECT_FALSE(w.active("Shots/Shot2"));
    EXPECT_TRUE(w.drive_is_back());
    EXPECT_FALSE(w.error_logged_containing("Cutscene"));
}

TEST(Cutscene, GivesBackOnlyWhatItTook) {
    CutsceneWorld w;
    w.obj("Canvas/AllControls").set_active(false);  // hidden by something else before the cutscene
    double t0 = w.begin();
    w.run_until(t0 + 10.02);
    EXPECT_TRUE(w.camera_on());
    EXPECT_EQ(w.minimap_alpha(), 1.0f);
    EXPECT_FALSE(w.active("Canvas/AllControls"));
    // A second call has nothing left to give back.
    w.obj("Canvas/AllControls").set_active(false);
    w.obj("Cutscene").get_component<tg::CutSceneManager>()->EnableAllControls();
    EXPECT_FALSE(w.active("Canvas/AllControls"));
}

}  // namespace
}  // namespace tgtest
