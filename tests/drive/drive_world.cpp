/*
 * Builds the test drive as JSON text, loads it through the real engine and offers helpers to steer
 * and inspect it. The small builders at the top return JSON fragments, which scene_text joins into
 * one GamePlay scene whose manager refers to objects by path, so a renamed object needs its path
 * changed too. The constructor registers services and saved keys first, runs a Splash scene that
 * starts the advert gateway, and then loads the drive through reload. The engine keeps pointers
 * into this object, so the destructor ends the engine before the members go.
 */
#include "drive/drive_world.h"

#include <algorithm>
#include <stdexcept>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "kits/vehicle/vehicle_controller.h"
#include "platform/audio_system.h"
#include "platform/save_store.h"
#include "platform/ui.h"
#include "session/session_config.h"
#include "state/keys.h"

namespace tgtest {

namespace {
// Short timings for the simulated advert network, so that tests spend little game time waiting on
// adverts.
tg::AdNetworkConfig quick() {
    tg::AdNetworkConfig c;
    c.load_delay = 0.1;
    c.advert_seconds = {0.0, 1.0, 2.0, 2.0, 1.0};
    return c;
}

// One level root: its start, the cargo 60 m ahead with children 0..3, the delivery point (off
// until coupling) and both route lines.
std::string level_root(int i, float x) {
    // The index names the root and x shifts the whole level sideways: level 0 lies along x = 0 and
    // level 1 along x = 40, so their triggers do not overlap. The cargo is at z = 60 and the
    // delivery point at z = -80, on opposite sides of the start. std::to_string writes 40 as
    // "40.000000", which is still a valid JSON number.
    std::string n = std::to_string(i);
    std::string xs = std::to_string(x);
    return R"({"name":"Level)" + n + R"(","active":false,"children":[
      {"name":"Start","transform":{"position":[)" + xs + R"(,0.6,0]}},
      {"name":"Cargo","tag":"Container","transform":{"position":[)" + xs + R"(,1,60]},
       "components":[{"type":"BoxCollider","size":[4,3,4],"isTrigger":true},{"type":"MinimapIcon","icon":"cargo"}],
       "children":[{"name":"Legs","components":[{"type":"Animation","length":1,"enabled":false}]},
                   {"name":"CouplingView","active":false},{"name":"Part2"},{"name":"Part3"}]},
      {"name":"Finish","tag":"Finish","active":false,"transform":{"position":[)" + xs + R"(,1,-80]},
       "components":[{"type":"BoxCollider","size":[6,3,6],"isTrigger":true},{"type":"MeshRenderer"},
                     {"type":"MinimapIcon","icon":"goal"}]},
      {"name":"Way1"},{"name":"Way2","active":false}]})";
}

// "{slot}" in a truck's extra children becomes its slot number, so they can point at their own truck.
std::string slot_paths(std::string text, const std::string& slot) {
    // The search resumes where the replacement was made, which ends because a slot number cannot
    // contain "{slot}" itself. 6 is the length of that marker. With slot "1",
    // "Trucks/Truck{slot}/Arrival" becomes "Trucks/Truck1/Arrival".
    for (std::size_t at = text.find("{slot}"); at != std::string::npos; at = text.find("{slot}", at))
        text.replace(at, 6, slot);
    return text;
}

// The slot names the object and the paths to its own trailers, while model picks the entry in the
// truck data; the two differ, as slot 1 carries model 3. The extra children get a leading comma
// only when there are some, since a stray comma would make the JSON invalid. Trailer0 and Trailer1
// must keep their names because BackTrailers finds them by path.
std::string truck(int slot, int model, const std::string& extra_children) {
    std::string n = std::to_string(slot);
    return R"({"name":"Truck)" + n + R"(","active":false,"tag":"Player","components":[
        {"type":"VehicleController","truckIndex":)" + std::to_string(model) + R"(},
        {"type":"PlayerScript","BackTrailers":["Trucks/Truck)" + n + "/Trailer0\",\"Trucks/Truck" + n +
           R"(/Trailer1"],
         "RightSideMirror":"Canvas/RightMirror","LeftSideMirror":"Canvas/LeftMirror",
         "RightSideMirrorCam":"MirrorCams/Right","LeftSideMirrorCam":"MirrorCams/Left"}],
      "children":[{"name":"Arrival","active":false},{"name":"Trailer0","active":false},{"name":"Trailer1","active":false})" +
           (extra_children.empty() ? "" : "," + slot_paths(extra_children, n)) + "]}";
}

// A bare object with nothing but a name and an active flag, enough for tests that only ask whether
// a panel is shown. It starts hidden unless told otherwise.
std::string panel(const char* name, bool active = false) {
    return std::string(R"({"name":")") + name + R"(","active":)" + (active ? "true" : "false") + "}";
}
std::string text_obj(const char* name) {
    return std::string(R"({"name":")") + name + R"(","components":[{"type":"Text"}]})";
}
}  // namespace

// Matches whole event names and counts repeats, so an event logged twice gives 2 and one never
// logged gives 0.
int EventSpy::count(const std::string& name) const {
    return static_cast<int>(std::count(events.begin(), events.end(), name));
}

// The three extra texts are pasted in differently. manager_fields follows the manager's last
// member directly, so a non-empty one must begin with its own comma, as in ,"cameraPosition":2.
// truck_children and extra_objects must not begin with one, because the comma is added for them
// when they are not empty.
std::string DriveWorld::scene_text(const std::string& manager_fields, const std::string& truck_children,
                                   const std::string& extra_objects) {
    std::string sounds;
    const char* names[][2] = {{"Horn", "horn"},       {"Reverse", "reverse"},   {"Brake", "brake"},
                              {"Legs", "trailerlegs"}, {"Attach", "coupling"},   {"Complete", "complete"},
                              {"Fail", "fail"},       {"Music", "music_drive1"}, {"Click", "click"},
                              {"MenuMusic", "music_menu"}};
    // Each pair is the object's name under Audio and the clip it plays. Every entry is written
    // with a leading comma, and substr(1) below drops the first one.
    for (auto& s : names)
        sounds += std::string(R"(,{"name":")") + s[0] + R"(","components":[{"type":"AudioSource","clip":")" + s[1] +
                  R"("}]})";
    return R"({"name":"GamePlay","objects":[
      {"name":"Ground","transform":{"position":[0,-0.5,0]},"components":[{"type":"BoxCollider","size":[2000,1,2000]}]},
      {"name":"Environment","active":false},
      {"name":"Traffic"},
      {"name":"Input","components":[{"type":"VehicleInput"}]},
      {"name":"Audio","children":[)" + sounds.substr(1) + R"(]},
      {"name":"Sound","components":[{"type":"SoundManager","ButtonsSound":"Audio/Click","MusicSound":"Audio/MenuMusic"}]},
      {"name":"Rig","components":[{"type":"FollowCamera"}],"children":[
         {"name":"Pivot","children":[{"name":"MainCamera","components":[{"type":"Camera"}]}]}]},
      {"name":"MirrorCams","children":[{"name":"Right","active":false},{"name":"Left","active":false}]},
      {"name":"Trucks","children":[)" + truck(0, 0, truck_children) + "," + truck(1, 3, truck_children) + R"(]},
      {"name":"Levels","children":[)" + level_root(0, 0) + "," + level_root(1, 40) + R"(]},
      {"name":"Canvas","components":[{"type":"Canvas"}],"children":[
        {"name":"AllControls","children":[{"name":"Race","components":[{"type":"Button"},{"type":"VehicleButton"}]}]},
        )" + panel("Dashboard", true) + R"(,
        {"name":"MiniMap","components":[{"type":"CanvasGroup"}]},
        {"name":"LoadingPanel","active":false,"children":[)" + R"({"name":"Slider","components":[{"type":"Slider"}]},)" +
           text_obj("Text") + R"(]},
        )" + text_obj("LevelNo") + "," + text_obj("Time") + "," + text_obj("Gear") + R"(,
        {"name":"Speedbar","components":[{"type":"Slider"}]},
        )" + panel("PausePanel") + "," + panel("CompletePanel") + "," + panel("FailPanel") + "," + panel("FadePanel") +
           "," + text_obj("LevelEarning") + "," + text_obj("TotalEarning") + "," + panel("PlayMusicBtn", true) + "," +
           panel("PauseMusicBtn") + "," + panel("RotateSprite") + "," + panel("Gearboxup") + "," +
           panel("Gearboxdown", true) + "," + panel("RightMirror") + "," + panel("LeftMirror") + R"(]},
      {"name":"Manager","components":[{"type":"GamePlayManager",
        "Environment":"Environment","Horn":"Audio/Horn","ReverseSound":"Audio/Reverse","BrakeSound":"Audio/Brake",
        "PullTrailerLegs":"Audio/Legs","AttachTrailer":"Audio/Attach","CompleteSound":"Audio/Complete",
        "FailSound":"Audio/Fail","MusicSound":"Audio/Music",
        "Vehicles":["Trucks/Truck0","Trucks/Truck1"],
        "AllControls":"Canvas/AllControls","Dashboard":"Canvas/Dashboard","MiniMapCanvas":"Canvas/MiniMap",
        "DrvCam":"Rig","TraficSystem":"Traffic","LoadingPanel":"Canvas/LoadingPanel",
        "LoadingSlider":"Canvas/LoadingPanel/Slider","LoadingTxt":"Canvas/LoadingPanel/Text",
        "Level":[
          {"levelno":"1","PlayerStartPoint":"Levels/Level0/Start","FinishPoint":"Levels/Level0/Finish",
           "Way1":"Levels/Level0/Way1","Way2":"Levels/Level0/Way2","Time":120},
          {"levelno":"2","PlayerStartPoint":"Levels/Level1/Start","FinishPoint":"Levels/Level1/Finish",
           "Way1":"Levels/Level1/Way1","Way2":"Levels/Level1/Way2","Time":90}],
        "LevelnoTxt":"Canvas/LevelNo","timeRemaning":"Canvas/Time","GearTxt":"Canvas/Gear","Speedbar":"Canvas/Speedbar",
        "PlayMusicBtn":"Canvas/PlayMusicBtn","PauseMusicBtn":"Canvas/PauseMusicBtn",
        "GpMusic":["music_drive1","music_drive2","music_menu"],
        "RaceBtn":"Canvas/AllControls/Race","Gearboxup":"Canvas/Gearboxup","Gearboxdown":"Canvas/Gearboxdown",
        "RotateSprite":"Canvas/RotateSprite","cameraPosition":1,
        "PausePanel":"Canvas/PausePanel","LevelCompletePanel":"Canvas/CompletePanel",
        "LevelFailPanel":"Canvas/FailPanel","FadePanel":"Canvas/FadePanel",
        "LevelEarningTxt":"Canvas/LevelEarning","TotalEarningTxt":"Canvas/TotalEarning")" +
           manager_fields + R"(}]})" + (extra_objects.empty() ? "" : "," + extra_objects) + "]}";
}

DriveWorld::DriveWorld(Setup s) : network(*engine, quick()) {
    dt = 1.0 / 64.0;  // exact in binary, so waits end on whole frames
    catalog.trucks = tg::load_truck_data(tg::assets_dir() / "trucks.json");
    // The engine is given the addresses of members of this object, so they have to outlive it; the
    // destructor sees to that.
    engine->provide<tg::TruckCatalog>(&catalog);
    engine->provide<tg::AdsService>(&network);
    engine->provide<tg::AnalyticsService>(&analytics);
    // Hooked up before any scene loads, so clips started while the drive is loading are recorded
    // too.
    engine->audio().on_play = [this](const tg::PlayEvent& e) { played.push_back(e.clip); };
    // Written once, here. reload() leaves the store alone, so a second load sees whatever the
    // drive has saved in the meantime.
    store.set_int(tg::keys::LevelIndex, s.level);
    store.set_int(tg::keys::LevelUnlocked, s.unlocked);
    store.set_int(tg::keys::Vehicle, s.truck);
    store.set_int(tg::keys::ControlIndex, s.control);
    store.set_int(tg::keys::TrafficIntensity, s.traffic);
    device.memory_mb = s.memory_mb;
    for (auto& r : s.resources) scenes.add_resource(r.first, r.second);
    // An empty scene, so that leaving the drive for the main menu has something to load.
    scenes.add("MainMenu", R"({"name":"MainMenu","objects":[]})");
    scenes.add("GamePlay", scene_text(s.manager_fields, s.truck_children, s.extra_objects));
    load(R"({"name":"Splash","objects":[{"name":"Gateway","components":[{"type":"AdsManager","interstitialIds":["i0"]}]}]})");
    run(1.0);  // the gateway starts up
    reload();
}

// The engine belongs to the base class, which is destroyed after this class's members. Without the
// reset it would outlive the catalog, the network, the analytics sink and the list that on_play
// writes to, and could reach them during its own shutdown.
DriveWorld::~DriveWorld() { engine.reset(); }

void DriveWorld::reload() {
    engine->load_scene_async("GamePlay");
    // Allows the load at most 100 ticks, about 1.6 s of game time, so a scene that cannot load
    // ends in the error below and not in an endless loop.
    for (int i = 0; i < 100 && (engine->active_scene_name() != "GamePlay" || !engine->find("Manager")); ++i)
        engine->tick(dt);
    // Turns the engine's logged errors into test failures before throwing, so the report shows why
    // the load failed. The throw keeps a test from going on with a null GamePlayManager::instance.
    if (engine->active_scene_name() != "GamePlay" || !tg::GamePlayManager::instance) {
        for (auto& l : log.lines())
            if (l.level == tg::LogLevel::Error) ADD_FAILURE() << l.text;
        throw std::runtime_error("the drive did not load");
    }
    run(0.5);  // the truck settles on its springs
}

// The path must name an existing object that carries a Text; neither lookup is checked here.
std::string DriveWorld::text(const std::string& path) { return obj(path).get_component<tg::Text>()->text; }

// The minimap is judged by its CanvasGroup's alpha and not by its active flag: tests expect 0
// while a hold has it and 1 once it is given back.
float DriveWorld::minimap_alpha() { return obj("Canvas/MiniMap").get_component<tg::CanvasGroup>()->alpha; }

// Takes the name of a child of the current level's root: "Cargo" on LevelIndex 1 moves
// "Levels/Level1/Cargo". The target is brought to the truck, so the truck's own position and
// motion are not disturbed, and the three frames give the contact time to be handled.
void DriveWorld::touch(const std::string& name) {
    std::string root = "Levels/Level" + std::to_string(gm().LevelIndex) + "/" + name;
    obj(root).set_world_position(gm().ActiveVehicle->world_position());
    frames(3);
}

void DriveWorld::face_away_from_cargo() {
    glm::vec3 at = gm().ActiveVehicle->world_position();
    // Sets a fixed heading, half a turn (pi) about the vertical axis, and does not add to the
    // present one, so calling it twice does not turn the truck back towards the cargo.
    truck_body().teleport(at, glm::angleAxis(3.14159265f, glm::vec3(0.0f, 1.0f, 0.0f)));
    frames(2);
}

// Searches everything played since construction. Nothing here clears the list, so a clip from
// before a reload still counts.
bool DriveWorld::played_clip(const std::string& clip) const {
    return std::find(played.begin(), played.end(), clip) != played.end();
}

}  // namespace tgtest
