// The small pieces of the mission drive on a scene of their own: the finish line and the blast.
#include <gtest/gtest.h>

#include "../platform/probe.h"
#include "drive/blast_effect.h"
#include "drive/mission_finish.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "scenes/game_components.h"
#include "scenes/scene_loader.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Loads a tiny scene with a finish line, two vehicles and a hidden blast, and checks the two
// components without the city or the mission script. The finish line's onReached call bumps a
// Probe counter, so a test teleports a vehicle onto the trigger, steps physics and reads the
// count. The blast is switched on and followed frame by frame through its scale and colours. A
// last test needs no world at all: it feeds broken mission lists to the scene loader and reads the
// error.
struct PropsWorld : EngineFixture {
    PropsWorld() {
        // Has to come before load, since the scene names the Probe type and the loader looks types
        // up in the registry.
        registry.add<Probe>();
        // A power of two is exact in binary, so frame counts turn into times without rounding: 16
        // frames are 0.25 s.
        dt = 1.0 / 64.0;
        // The truck's tag and body sit on the parent while its only collider is on the untagged
        // child "Cab", so the finish line must look past the collider it touched. Both vehicles
        // start 40 m away, clear of the trigger.
        load(R"({"name":"T","objects":[
          {"name":"Counter","components":[{"type":"Probe"}]},
          {"name":"Line","transform":{"position":[0,1,0]},"components":[
             {"type":"BoxCollider","size":[6,2,6],"isTrigger":true},
             {"type":"MissionFinish","onReached":[{"call":"Probe.Bump"}]}]},
          {"name":"Car","tag":"IaCar","transform":{"position":[40,1,0]},"components":[
             {"type":"Rigidbody","useGravity":false},{"type":"BoxCollider","size":[1,1,1]}]},
          {"name":"Truck","tag":"PlayerCar","transform":{"position":[-40,1,0]},"components":[
             {"type":"Rigidbody","useGravity":false}],
           "children":[{"name":"Cab","components":[{"type":"BoxCollider","size":[2,2,2]}]}]},
          {"name":"Blast","active":false,"transform":{"scale":[2,2,2]},"components":[
             {"type":"BlastEffect","growSeconds":0.25,"seconds":1.0,"startScale":0.2},
             {"type":"MeshRenderer","color":"#FF8000FF"}],
           "children":[{"name":"Smoke","components":[{"type":"MeshRenderer","color":"#40404080"}]}]}]})");
        frames(1);
    }
    int count() { return engine->find("Counter")->get_component<Probe>()->counter; }
    void put(const char* name, glm::vec3 at) {
        engine->find(name)->get_component<Rigidbody>()->teleport(at, glm::quat(1, 0, 0, 0));
        // A teleport alone reports no contact; the physics steps after it find the overlap and
        // call the trigger.
        frames(3);
    }
};

TEST(MissionFinishLine, OnlyTheMissionTruckCompletesItAndOnlyOnce) {
    PropsWorld w;
    // The car has a body and a collider as well, so the tag is what keeps it from finishing the
    // mission.
    w.put("Car", {0, 1, 0});
    EXPECT_EQ(w.count(), 0);
    EXPECT_FALSE(w.engine->find("Line")->get_component<MissionFinish>()->reached);
    w.put("Truck", {0, 1, 0});  // its cab, a child of the tagged object, meets the line
    EXPECT_EQ(w.count(), 1);
    EXPECT_TRUE(w.engine->find("Line")->get_component<MissionFinish>()->reached);
    w.put("Truck", {-40, 1, 0});
    // Leaving and coming back makes a second entry into the trigger, and reached must keep the
    // count at 1.
    w.put("Truck", {0, 1, 0});
    EXPECT_EQ(w.count(), 1);
}

TEST(BlastEffectTest, SwellsFadesAndHidesThenPlaysAgain) {
    PropsWorld w;
    GameObject& blast = *w.engine->find("Blast");
    MeshRenderer& core = *blast.get_component<MeshRenderer>();
    MeshRenderer& smoke = *blast.find("Smoke")->get_component<MeshRenderer>();
    blast.set_active(true);
    // No frame has run since set_active, so the start size is set on activation itself: 2 * 0.2 =
    // 0.4. A full-size flash on the first frame is thereby ruled out.
    EXPECT_NEAR(blast.transform().scale.x, 0.4f, 1e-4f);  // a spark of its full 2
    w.frames(16);                                          // 0.25 s: full size, full colour
    EXPECT_NEAR(blast.transform().scale.x, 2.0f, 1e-4f);
    EXPECT_NEAR(core.color.a, 1.0f, 0.03f);
    w.frames(24);  // 0.625 s: half-way through the fade, each part from its own alpha
    EXPECT_NEAR(core.color.a, 0.5f, 0.03f);
    // The smoke's colour ends in 80 hex, an alpha of 128/255. Half of that is about 0.25, whereas
    // a fade that gave both parts the same alpha would read 0.5.
    EXPECT_NEAR(smoke.color.a, 0.5f * 128.0f / 255.0f, 0.03f);
    // 70 frames in all are about 1.09 s, past the effect's 1.0 s, so it has hidden itself.
    w.frames(30);
    EXPECT_FALSE(blast.active_self());
    EXPECT_FLOAT_EQ(core.color.a, 1.0f);  // put back for the next blast
    EXPECT_NEAR(blast.transform().scale.x, 2.0f, 1e-4f);
    blast.set_active(true);
    // Starting at 0.4 again shows that the full size is still taken as 2, not as a size left over
    // from the first run.
    EXPECT_NEAR(blast.transform().scale.x, 0.4f, 1e-4f);
}

}  // namespace

namespace {

// Splices each set of fields into a small scene and expects the load to throw, naming the exact
// field. The list position in a message counts from 0, so the second entry is "Level[1]". In the
// last case "M" is a root object and therefore has no parent to serve as the mission's content.
TEST(MissionSceneData, ABrokenMissionListStopsTheLoad) {
    struct Case {
        const char* fields;
        const char* message;
    };
    const Case cases[] = {
        {R"("Level":[{"PlayerStartPoint":"M/Start"}])", "field \"GamePlayScript.Vehicles\": needs at least one truck"},
        {R"("Vehicles":["T"])", "field \"GamePlayScript.Level\": needs at least one mission"},
        {R"("Vehicles":["T"],"Level":[{"PlayerStartPoint":"M/Start"},{"levelno":"2"}])",
         "field \"GamePlayScript.Level[1].PlayerStartPoint\": is not set"},
        {R"("Vehicles":["T"],"Level":[{"PlayerStartPoint":"M"}])",
         "field \"GamePlayScript.Level[0].PlayerStartPoint\": \"M\" needs a parent: the mission's content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        ComponentRegistry reg;
        register_game_components(reg);
        std::string text = std::string(R"({"name":"GamePlay","objects":[{"name":"T"},{"name":"M","children":[{"name":"Start"}]},
            {"name":"S","components":[{"type":"GamePlayScript",)") + c.fields + "}]}]}";
        try {
            load_scene_text(text, "GamePlay.json", reg);
            // Reached only if nothing was thrown; without it a list that loads would pass the test
            // silently.
            ADD_FAILURE() << "it loaded";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            // The error must also name the scene file and the object holding the component, here
            // "S".
            EXPECT_NE(std::string(e.what()).find("GamePlay.json: S"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
