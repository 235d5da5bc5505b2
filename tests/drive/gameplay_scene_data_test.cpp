// The shipped drive scene, as data and loaded: five level roots with their start, cargo, delivery
// point and route lines where the city's points are; countdowns a careful driver beats; six trucks
// with the garage's models and a trailer per level; the buttons where the drive's rules need them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "drive/gameplay_manager.h"
#include "drive/player_script.h"
#include "kits/minimap/minimap.h"
#include "kits/vehicle/steering_input.h"
#include "kits/vehicle/trailer.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/save_store.h"
#include "platform/truck_data.h"
#include "platform/ui.h"
#include "scenes/button_hold.h"
#include "session/game_session.h"
#include "state/keys.h"
#include "support/engine_fixture.h"

using namespace tg;

namespace {

float ground(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

float route_length(const GameObject& group) {
    float len = 0.0f;
    for (std::size_t i = 1; i < group.children().size(); ++i)
        len += glm::length(group.children()[i]->world_position() - group.children()[i - 1]->world_position());
    return len;
}

bool under(const GameObject* o, const GameObject* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The scene as the loader builds it, before anything runs.
class GamePlayFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        game_ = new tgtest::GameFixture();
        scene_ = game_->session.scenes().build_scene("GamePlay").release();
    }
    static void TearDownTestSuite() {
        delete scene_;
        delete game_;
    }
    GameObject& at(const std::string& path) {
        GameObject* o = scene_->find(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    GamePlayManager& gm() { return *at("GamePlayManager").get_component<GamePlayManager>(); }
    static tgtest::GameFixture* game_;
    static Scene* scene_;
};
tgtest::GameFixture* GamePlayFile::game_ = nullptr;
Scene* GamePlayFile::scene_ = nullptr;

}  // namespace

TEST_F(GamePlayFile, FiveLevelRootsStandOnTheCitysPoints) {
    ASSERT_EQ(gm().Level.size(), 5u);
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const GamePlayManager::Levels& l = gm().Level[static_cast<std::size_t>(n - 1)];
        GameObject* root = l.PlayerStartPoint->parent();
        ASSERT_NE(root, nullptr);
        EXPECT_FALSE(root->active_self());  // only the current level is switched on
        std::string c = std::to_string(n);
        // Start on the city's start point, facing the same way.
        GameObject& start = at("City/Points/Start" + c);
        EXPECT_LT(ground(l.PlayerStartPoint->world_position(), start.world_position()), 0.5f);
        EXPECT_GT(glm::dot(l.PlayerStartPoint->world_rotation() * glm::vec3(0, 0, 1),
                           start.world_rotation() * glm::vec3(0, 0, 1)), 0.99f);
        // The cargo inside its pick-up yard (36 x 34 m), the delivery point in its yard's middle.
        GameObject* cargo = root->find("Cargo");
        ASSERT_NE(cargo, nullptr);
        EXPECT_LT(ground(cargo->world_position(), at("City/Points/Cargo" + c).world_position()), 15.0f);
        EXPECT_LT(ground(l.FinishPoint->world_position(), at("City/Points/Delivery" + c).world_position()), 0.5f);
        EXPECT_EQ(l.FinishPoint->parent(), root);
        EXPECT_EQ(l.Way1->parent(), root);
        EXPECT_EQ(l.Way2->parent(), root);
        // Two drawn route lines, the second hidden until coupling (where they run: see the drive below).
        EXPECT_NE(l.Way1->get_component<LineRenderer>(), nullptr);
        EXPECT_NE(l.Way2->get_component<LineRenderer>(), nullptr);
        EXPECT_TRUE(l.Way1->active_self());
        EXPECT_FALSE(l.Way2->active_self());
    }
}

TEST_F(GamePlayFile, EachCountdownLeavesACarefulDriverAThirdToSpare) {
    // Countdown = 1.5 x both legs at 7 m/s, to the next whole second.
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        std::string c = std::to_string(n);
        float legs = route_length(at("City/Points/Level" + c + "Way1")) + route_length(at("City/Points/Level" + c + "Way2"));
        float careful = legs / 7.0f;
        float t = gm().Level[static_cast<std::size_t>(n - 1)].Time;
        EXPECT_GE(t, 1.5f * careful);
        EXPECT_LT(t, 1.5f * careful + 1.0f);
        EXPECT_EQ(gm().Level[static_cast<std::size_t>(n - 1)].levelno, c);
    }
}

TEST_F(GamePlayFile, CargoAndDeliveryPointsAreWhatTheTrucksTriggersExpect) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const GamePlayManager::Levels& l = gm().Level[static_cast<std::size_t>(n - 1)];
        GameObject& cargo = *l.PlayerStartPoint->parent()->find("Cargo");
        EXPECT_EQ(cargo.tag(), "Container");
        auto* box = cargo.get_component<BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->is_trigger);
        EXPECT_NE(cargo.get_component<MinimapIcon>(), nullptr);
        ASSERT_GE(cargo.children().size(), 4u);
        EXPECT_NE(cargo.child(0)->get_component<Animation>(), nullptr);
        EXPECT_FALSE(cargo.child(0)->get_component<Animation>()->enabled());
        // Child 1 is the view while the main camera is off: hidden until then.
        EXPECT_FALSE(cargo.child(1)->active_self());
        EXPECT_NE(cargo.child(1)->get_component<Camera>(), nullptr);
        // The cargo's own standing load is no obstacle on the way in.
        std::vector<BoxCollider*> solids;
        cargo.get_components_in_children(solids);
        for (BoxCollider* b : solids)
            if (b != box) EXPECT_FALSE(b->enabled()) << b->game_object().path();

        GameObject& finish = *l.FinishPoint;
        EXPECT_EQ(finish.tag(), "Finish");
        EXPECT_FALSE(finish.active_self());
        ASSERT_NE(finish.get_component<BoxCollider>(), nullptr);
        EXPECT_TRUE(finish.get_component<BoxCollider>()->is_trigger);
        EXPECT_NE(finish.get_component<MeshRenderer>(), nullptr);
        EXPECT_NE(finish.get_component<MinimapIcon>(), nullptr);
    }
}

TEST_F(GamePlayFile, SixTrucksOfTheGarageEachWithATrailerPerLevel) {
    ASSERT_EQ(gm().Vehicles.size(), 6u);
    std::set<std::string> looks;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        GameObject& truck = *gm().Vehicles[i];
        EXPECT_FALSE(truck.active_self());
        EXPECT_EQ(truck.tag(), "Player");
        auto* v = truck.get_component<VehicleController>();
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->truck_index, static_cast<int>(i));
        EXPECT_TRUE(v->trailer_resource.empty());  // it couples its trailer in the level
        auto* ps = truck.get_component<PlayerScript>();
        ASSERT_NE(ps, nullptr);
        ASSERT_EQ(ps->BackTrailers.size(), 5u);
        for (auto& t : ps->BackTrailers) {
            EXPECT_TRUE(under(t.get(), &truck));
            EXPECT_FALSE(t->active_self());
            EXPECT_NE(t->get_component<Trailer>(), nullptr);
            looks.insert(t->name());
        }
        EXPECT_TRUE(ps->RightSideMirror && ps->LeftSideMirror && ps->RightSideMirrorCam && ps->LeftSideMirrorCam);
        // Child 0 is shown at the delivery point, when the main camera goes off: a view of its own.
        EXPECT_FALSE(truck.child(0)->active_self());
        EXPECT_NE(truck.child(0)->get_component<Camera>(), nullptr);
    }
    EXPECT_EQ(looks.size(), 5u);  // container, tanker, car carrier, reefer, logs
}

TEST_F(GamePlayFile, ButtonsSitWhereTheDrivesRulesNeedThem) {
    // Pause inside AllControls, which coupling and delivery hide: a pause there would let Resume
    // free the truck and restart the countdown in the middle of either.
    GameObject& all = *gm().AllControls;
    std::vector<Button*> buttons;
    for (auto& r : scene_->roots()) r->get_components_in_children(buttons);
    std::map<std::string, int> bound;
    for (Button* b : buttons)
        for (auto& c : b->on_click) {
            ++bound[c.call];
            EXPECT_TRUE(c.invoke) << b->game_object().path() << " " << c.call;
            if (c.call == "GamePlayManager.PauseClick") EXPECT_TRUE(under(&b->game_object(), &all));
        }
    std::vector<ButtonHold*> holds;
    for (auto& r : scene_->roots()) r->get_components_in_children(holds);
    for (ButtonHold* h : holds)
        for (auto* list : {&h->on_press, &h->on_release})
            for (auto& c : *list) {
                ++bound[c.call];
                EXPECT_TRUE(c.invoke) << h->game_object().path() << " " << c.call;
            }
    for (const char* op : {"BrakeDown", "BrakeUp", "StartEngineClick", "PauseClick", "Resume", "Restart", "Home", "NextClick", "EnableCruis",
                           "DisableCruis", "Respawn", "BusHornPlay", "BusHornStop", "PlayMusic", "PauseMusic", "NextMusic", "PrevMusic",
                           "switchCameraFunction", "ShowSideMirrors", "SwitchControlls"})
        EXPECT_GE(bound[std::string("GamePlayManager.") + op], 1) << op;
    // Each of the three steering modes has its controls.
    EXPECT_NE(at("Canvas/AllControls/WheelPanel/SteeringWheel").get_component<SteeringWheel>(), nullptr);
    EXPECT_NE(at("Canvas/AllControls/Buttons/LeftBtn").get_component<VehicleButton>(), nullptr);
    EXPECT_EQ(gm().RaceBtn->get_component<VehicleButton>()->action, "Throttle");
    // Three tracks that the game knows.
    auto clips = load_clip_lengths(game_->session.config().assets_dir / "audio" / "clips.json");
    ASSERT_EQ(gm().GpMusic.size(), 3u);
    for (auto& t : gm().GpMusic) EXPECT_TRUE(clips.count(t)) << t;
    EXPECT_GE(gm().cameraPosition, 1);
    EXPECT_LE(gm().cameraPosition, 4);
}

// The drive as the game loads it, from the splash on, for each truck of the garage.
TEST(GamePlayScene, EachSavedTruckDrivesFromItsLevelsStartWithTheGaragesModel) {
    tgtest::GameFixture g;
    TruckCatalog catalog;
    catalog.trucks = load_truck_data(g.session.config().assets_dir / "trucks.json");
    g.engine().load_scene("Splash");
    g.run_until(1.0);  // the advert gateway starts up
    for (int truck = 0; truck < 6; ++truck) {
        SCOPED_TRACE(truck);
        int level = truck % 5;
        g.store().set_int(keys::Vehicle, truck);
        g.store().set_int(keys::LevelIndex, level);
        g.engine().load_scene_async("GamePlay");
        for (int i = 0; i < 200 && (g.engine().active_scene_name() != "GamePlay" || !GamePlayManager::instance); ++i)
            g.frames(1);
        g.frames(30);
        ASSERT_TRUE(GamePlayManager::instance);
        GamePlayManager& gm = *GamePlayManager::instance;
        GameObject& active = *gm.ActiveVehicle;
        EXPECT_EQ(active.name(), "Truck" + std::to_string(truck + 1));
        EXPECT_EQ(active.get_component<VehicleController>()->model, catalog.trucks[static_cast<std::size_t>(truck)].model);
        EXPECT_NE(active.find("Model"), nullptr);
        EXPECT_EQ(PlayerScript::instance.get(), active.get_component<PlayerScript>());
        EXPECT_LT(ground(active.world_position(), gm.Level[static_cast<std::size_t>(level)].PlayerStartPoint->world_position()), 1.0f);
        EXPECT_TRUE(gm.Level[static_cast<std::size_t>(level)].PlayerStartPoint->parent()->active_self());
        EXPECT_EQ(gm.LevelnoTxt->text, std::to_string(level + 1));
        // The first route line is drawn to the pick-up yard over the city's route points.
        g.run_until(g.engine().time().time + 1.0);
        const GameObject& route = *g.engine().find("City/Points/Level" + std::to_string(level + 1) + "Way1");
        const auto& drawn = gm.Level[static_cast<std::size_t>(level)].Way1->get_component<LineRenderer>()->points;
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_LT(ground(drawn.back(), route.children().back()->world_position()), 1.0f);
        for (auto& l : gm.Level)
            if (&l != &gm.Level[static_cast<std::size_t>(level)]) EXPECT_FALSE(l.PlayerStartPoint->parent()->active_self());
        for (auto& v : gm.Vehicles)
            if (v.get() != &active) EXPECT_FALSE(v->active_self());
        for (auto& line : g.log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}
