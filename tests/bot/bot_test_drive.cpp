/*
 * Builds the JSON of a small drive scene on the real city and writes it over GamePlay.json in a
 * private copy of the assets. The constructor makes the copy, builds the city once to read where
 * its starts, yards and routes stand, then hands those places to drive_scene. That function joins
 * text fragments from the helpers above it, one level root and one level record per countdown.
 * Objects refer to each other by path, such as "Canvas/Gear", so a name changed in one fragment
 * must change wherever its path is written.
 */
#include "bot_test_drive.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "platform/component_registry.h"
#include "scenes/city_builder.h"
#include "scenes/game_components.h"
#include "scenes/scene_loader.h"
#include "session/session_config.h"

namespace tgtest {

namespace {

// Gives a position as a JSON array with three decimals, to be pasted unquoted after a "position"
// key.
std::string vec(glm::vec3 p) { return fmt::format("[{:.3f},{:.3f},{:.3f}]", p.x, p.y, p.z); }

// Turns local +Z into world space and measures its heading about the vertical axis: facing +Z
// gives 0, facing +X gives 90. Any pitch or roll is dropped, since only the middle angle of the
// written rotation is filled in.
float yaw_degrees(const tg::GameObject& o) {
    glm::vec3 f = o.world_rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// The city's named places, from a scene the city builder has built.
struct CityPlaces {
    // Owns the built city, so the references that at() returns are good only while this object
    // lives.
    std::unique_ptr<tg::Scene> scene;
    tg::GameObject& at(const std::string& path) const {
        tg::GameObject* o = scene->find("City/Points/" + path);
        // A missing point stops the test here with its name, instead of leaving a level with a
        // hole in its route.
        if (!o) throw std::runtime_error("the city has no point " + path);
        return *o;
    }
};

// Writes one route as an object whose children are its points in driving order. The route is
// looked up under the city's name for it (Level1Way1) but written under the name the level record
// refers to (Way1).
std::string line(const CityPlaces& city, const std::string& name, const std::string& route, const std::string& yard,
                 bool active) {
    std::string points;
    const tg::GameObject& group = city.at(route);
    // Each point ends with a comma, which is valid JSON only because the Yard entry always
    // follows. A route of three children becomes P00, P01, P02, Yard, and an empty one just Yard.
    for (std::size_t i = 0; i < group.child_count(); ++i)
        points += fmt::format(R"({{"name":"P{:02}","transform":{{"position":{}}}}},)", i, vec(group.child(i)->world_position()));
    // The line ends in the yard, where the cargo or the delivery mark stands.
    points += fmt::format(R"({{"name":"Yard","transform":{{"position":{}}}}})", vec(city.at(yard).world_position()));
    return fmt::format(R"({{"name":"{}","active":{},"children":[{}]}})", name, active ? "true" : "false", points);
}

// Writes level n from the city's Start, Cargo and Delivery points of the same number, and throws
// through at() if one is absent. The root, the finish and the second route start inactive; the
// first route, which leads to the cargo, is active within it.
std::string level_root(const CityPlaces& city, int n) {
    const tg::GameObject& start = city.at(fmt::format("Start{}", n));
    glm::vec3 cargo = city.at(fmt::format("Cargo{}", n)).world_position();
    glm::vec3 finish = city.at(fmt::format("Delivery{}", n)).world_position();
    // Doubled braces come out of fmt as single JSON braces; single ones are the named arguments.
    // The start is raised by 0.6 and the cargo and finish by 1 above their city points.
    return fmt::format(R"({{"name":"Level{n}","active":false,"children":[
      {{"name":"Start","transform":{{"position":{start},"rotation":[0,{yaw:.2f},0]}}}},
      {{"name":"Cargo","tag":"Container","transform":{{"position":{cargo}}},
       "components":[{{"type":"BoxCollider","size":[8,4,8],"isTrigger":true}}],
       "children":[{{"name":"Legs","components":[{{"type":"Animation","length":1,"enabled":false}}]}},
                   {{"name":"CouplingView","active":false}},{{"name":"Part2"}},{{"name":"Part3"}}]}},
      {{"name":"Finish","tag":"Finish","active":false,"transform":{{"position":{finish}}},
       "components":[{{"type":"BoxCollider","size":[8,4,8],"isTrigger":true}},{{"type":"MeshRenderer"}}]}},
      {way1},{way2}]}})",
                       fmt::arg("n", n), fmt::arg("start", vec(start.world_position() + glm::vec3(0, 0.6f, 0))),
                       fmt::arg("yaw", yaw_degrees(start)), fmt::arg("cargo", vec(cargo + glm::vec3(0, 1, 0))),
                       fmt::arg("finish", vec(finish + glm::vec3(0, 1, 0))),
                       fmt::arg("way1", line(city, "Way1", fmt::format("Level{}Way1", n), fmt::format("Cargo{}", n), true)),
                       fmt::arg("way2", line(city, "Way2", fmt::format("Level{}Way2", n), fmt::format("Delivery{}", n), false)));
}

// The anchor is JSON text such as "[0.5,0.6]" and goes in unquoted, while the call is a
// "Component.Method" string.
std::string button(const char* name, const char* call, const char* anchor) {
    return fmt::format(R"({{"name":"{}","rect":{{"anchor":{},"size":[300,120]}},
      "components":[{{"type":"Image","color":"#444444"}},{{"type":"Button","onClick":[{{"call":"{}"}}]}}]}})",
                       name, anchor, call);
}

// A bare object with no components, enough where the scene only needs something at that path to
// refer to.
std::string panel(const char* name, bool active = false) {
    return fmt::format(R"({{"name":"{}","active":{}}})", name, active ? "true" : "false");
}

std::string text(const char* name) { return fmt::format(R"({{"name":"{}","components":[{{"type":"Text"}}]}})", name); }

// Returns the car with a leading comma, because it is pasted straight after the last root object;
// a negative index returns nothing, so the list stays valid.
std::string car(const CityPlaces& city, int at, bool facing_truck) {
    if (at < 0) return "";
    const tg::GameObject& way = city.at("Level1Way1");
    const tg::GameObject* p = way.child(static_cast<std::size_t>(at));
    // The heading comes from the leg to the next point, so the route's last point can't be used:
    // it has no successor and ends in the exception below.
    const tg::GameObject* next = way.child(static_cast<std::size_t>(at + 1));
    if (!p || !next) throw std::runtime_error("the first route has no point " + std::to_string(at + 1));
    glm::vec3 along = next->world_position() - p->world_position();
    // A leg running from (0,0,0) to (10,0,0) gives atan2(10, 0), a yaw of 90; facing the truck
    // adds half a turn, 270.
    float yaw = glm::degrees(std::atan2(along.x, along.z)) + (facing_truck ? 180.0f : 0.0f);
    // The lift of 0.8 is half the box's height of 1.6.
    return fmt::format(R"(,{{"name":"Car","tag":"IaCar","transform":{{"position":{},"rotation":[0,{},0]}},
      "components":[{{"type":"BoxCollider","size":[2.5,1.6,2.5]}}]}})", vec(p->world_position() + glm::vec3(0, 0.8f, 0)), yaw);
}

// Puts the whole scene together. The level roots and the level records are built in one loop, so
// that entry i of the manager's Level list always points at the root named Level i+1.
std::string drive_scene(const CityPlaces& city, const std::vector<float>& countdowns, int car_at, bool car_facing_truck) {
    std::string roots, records;
    for (std::size_t i = 0; i < countdowns.size(); ++i) {
        // Countdowns are indexed from 0 but levels are numbered from 1: for {60, 90}, the second
        // pass writes Level2 with Time 90.
        int n = static_cast<int>(i) + 1;
        if (i) roots += ",";
        roots += level_root(city, n);
        // These paths must match the names given by level_root and the "Levels" parent in the
        // scene below. The first placeholder is the separating comma, empty for the first record.
        records += fmt::format(R"({}{{"levelno":"{n}","PlayerStartPoint":"Levels/Level{n}/Start",
          "FinishPoint":"Levels/Level{n}/Finish","Way1":"Levels/Level{n}/Way1","Way2":"Levels/Level{n}/Way2",
          "Time":{t}}})",
                               i ? "," : "", fmt::arg("n", n), fmt::arg("t", countdowns[i]));
    }
    std::string sounds;
    // Pairs of object name and clip name. The object names are the ones the manager and the
    // SoundManager look up as "Audio/...", so "Legs" plays the clip "trailerlegs".
    const char* names[][2] = {{"Horn", "horn"},       {"Reverse", "reverse"}, {"Brake", "brake"},
                              {"Legs", "trailerlegs"}, {"Attach", "coupling"}, {"Complete", "complete"},
                              {"Fail", "fail"},       {"Music", "music_drive1"}, {"Click", "click"},
                              {"MenuMusic", "music_menu"}};
    for (auto& s : names)
        sounds += fmt::format(R"({}{{"name":"{}","components":[{{"type":"AudioSource","clip":"{}"}}]}})",
                              sounds.empty() ? "" : ",", s[0], s[1]);
    // The city itself comes from the "City" builder; the objects listed are what the drive adds to
    // it. StartEngine sits inside AllControls and NextBtn inside the inactive CompletePanel, so
    // each button can be shown only along with its parent.
    return fmt::format(R"({{"name":"GamePlay","builder":"City","objects":[
      {{"name":"Environment","active":false}},
      {{"name":"Traffic"}},
      {{"name":"Input","components":[{{"type":"VehicleInput"}}]}},
      {{"name":"Audio","children":[{sounds}]}},
      {{"name":"Sound","components":[{{"type":"SoundManager","ButtonsSound":"Audio/Click","MusicSound":"Audio/MenuMusic"}}]}},
      {{"name":"Rig","components":[{{"type":"FollowCamera"}}],"children":[
         {{"name":"Pivot","children":[{{"name":"MainCamera","components":[{{"type":"Camera"}}]}}]}}]}},
      {{"name":"MirrorCams","children":[{{"name":"Right","active":false}},{{"name":"Left","active":false}}]}},
      {{"name":"Trucks","children":[{{"name":"Truck0","active":false,"tag":"Player","components":[
        {{"type":"VehicleController","truckIndex":0}},
        {{"type":"PlayerScript","BackTrailers":["Trucks/Truck0/Trailer0","Trucks/Truck0/Trailer1"],
         "RightSideMirror":"Canvas/RightMirror","LeftSideMirror":"Canvas/LeftMirror",
         "RightSideMirrorCam":"MirrorCams/Right","LeftSideMirrorCam":"MirrorCams/Left"}}],
        "children":[{{"name":"Arrival","active":false}},{{"name":"Trailer0","active":false}},{{"name":"Trailer1","active":false}}]}}]}},
      {{"name":"Levels","children":[{roots}]}},
      {{"name":"Canvas","components":[{{"type":"Canvas"}}],"children":[
        {dashboard},
        {{"name":"MiniMap","components":[{{"type":"CanvasGroup"}}]}},
        {{"name":"LoadingPanel","active":false,"children":[{{"name":"Slider","components":[{{"type":"Slider"}}]}},{loading_text}]}},
        {level_no},{time},{gear},
        {{"name":"Speedbar","components":[{{"type":"Slider"}}]}},
        {pause},
        {fail},{fade},{earning},{total},{play_music},{pause_music},{rotate},{up},{down},{right_mirror},{left_mirror},
        {{"name":"AllControls","children":[{start}]}},
        {{"name":"CompletePanel","active":false,"rect":{{"anchorMin":[0,0],"anchorMax":[1,1]}},
          "components":[{{"type":"Image","color":"#00000080"}}],"children":[{next}]}}]}},
      {{"name":"Manager","components":[{{"type":"GamePlayManager",
        "Environment":"Environment","Horn":"Audio/Horn","ReverseSound":"Audio/Reverse","BrakeSound":"Audio/Brake",
        "PullTrailerLegs":"Audio/Legs","AttachTrailer":"Audio/Attach","CompleteSound":"Audio/Complete",
        "FailSound":"Audio/Fail","MusicSound":"Audio/Music","Vehicles":["Trucks/Truck0"],
        "AllControls":"Canvas/AllControls","Dashboard":"Canvas/Dashboard","MiniMapCanvas":"Canvas/MiniMap",
        "DrvCam":"Rig","TraficSystem":"Traffic","LoadingPanel":"Canvas/LoadingPanel",
        "LoadingSlider":"Canvas/LoadingPanel/Slider","LoadingTxt":"Canvas/LoadingPanel/Text",
        "Level":[{records}],
        "LevelnoTxt":"Canvas/LevelNo","timeRemaning":"Canvas/Time","GearTxt":"Canvas/Gear","Speedbar":"Canvas/Speedbar",
        "PlayMusicBtn":"Canvas/PlayMusicBtn","PauseMusicBtn":"Canvas/PauseMusicBtn","GpMusic":["music_drive1"],
        "Gearboxup":"Canvas/Gearboxup","Gearboxdown":"Canvas/Gearboxdown","RotateSprite":"Canvas/RotateSprite",
        "PausePanel":"Canvas/PausePanel","LevelCompletePanel":"Canvas/CompletePanel",
        "LevelFailPanel":"Canvas/FailPanel","FadePanel":"Canvas/FadePanel",
        "LevelEarningTxt":"Canvas/LevelEarning","TotalEarningTxt":"Canvas/TotalEarning"}}]}}{car}]}})",
                       fmt::arg("car", car(city, car_at, car_facing_truck)),
                       fmt::arg("sounds", sounds), fmt::arg("roots", roots), fmt::arg("records", records),
                       fmt::arg("start", button("StartEngine", "GamePlayManager.StartEngineClick", "[0.9,0.8]")),
                       fmt::arg("next", button("NextBtn", "GamePlayManager.NextClick", "[0.5,0.6]")),
                       fmt::arg("dashboard", panel("Dashboard", true)), fmt::arg("loading_text", text("Text")),
                       fmt::arg("level_no", text("LevelNo")), fmt::arg("time", text("Time")), fmt::arg("gear", text("Gear")),
                       fmt::arg("pause", panel("PausePanel")), fmt::arg("fail", panel("FailPanel")),
                       fmt::arg("fade", panel("FadePanel")), fmt::arg("earning", text("LevelEarning")),
                       fmt::arg("total", text("TotalEarning")), fmt::arg("play_music", panel("PlayMusicBtn", true)),
                       fmt::arg("pause_music", panel("PauseMusicBtn")), fmt::arg("rotate", panel("RotateSprite")),
                       fmt::arg("up", panel("Gearboxup")), fmt::arg("down", panel("Gearboxdown", true)),
                       fmt::arg("right_mirror", panel("RightMirror")), fmt::arg("left_mirror", panel("LeftMirror")));
}

}  // namespace

// If a city point is missing or car_at is out of range, the exception leaves the constructor and
// no half-made drive reaches the test.
BotTestDrive::BotTestDrive(const std::vector<float>& countdowns, int car_at, bool car_facing_truck) {
    namespace fs = std::filesystem;
    assets_ = dir_ / "assets";
    // Copying everything first lets GamePlay.json be replaced without touching the shipped assets,
    // and leaves the other scenes as they are.
    fs::copy(tg::assets_dir(), assets_, fs::copy_options::recursive);
    tg::ComponentRegistry registry;
    tg::register_game_components(registry);
    tg::SceneLibrary library(assets_, registry);
    tg::add_city_builder(library);
    // The city is built from the copy and must stay alive until drive_scene has read its points.
    CityPlaces city{library.build_scene("CityPreview")};
    // The stream is a temporary, closed at the end of this statement, so the scene is flushed to
    // the file before anyone can load from assets().
    std::ofstream(assets_ / "scenes" / "GamePlay.json", std::ios::trunc) << drive_scene(city, countdowns, car_at, car_facing_truck);
}

}  // namespace tgtest
