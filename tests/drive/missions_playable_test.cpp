// Every mission can be won: from its start, the autopilot (a player on a pad, on the truck's own
// inputs) drives along the city's roads to the finish line before any countdown or bomb runs out.
#include <gtest/gtest.h>

#include "bot/autopilot.h"
#include "drive/missions_world.h"
#include "kits/vehicle/vehicle_controller.h"
#include "platform/save_store.h"
#include "state/keys.h"

using namespace tg;
using namespace tgtest;

TEST(MissionsPlayable, EveryMissionIsWonByDrivingToItsFinish) {
    for (int mission = 0; mission < GamePlayScript::kMissions; ++mission) {
        SCOPED_TRACE("mission index " + std::to_string(mission));
        MissionsWorld w({.mission = mission, .truck = mission % 6});
        w.start_driving();
        VehicleController* truck = VehicleController::player(w.engine());
        ASSERT_NE(truck, nullptr);
        GameObject& finish = *w.gs().Level[static_cast<std::size_t>(mission)].PlayerFinishPoint;
        // The mission's guide points round its turn, then the finish line.
        std::vector<glm::vec3> goals;
        for (auto& g : w.obj("Missions/Mission" + std::to_string(mission + 1) + "/Route").children())
            goals.push_back(g->world_position());
        goals.push_back(finish.world_position());
        Input& in = w.engine().input();
        in.pad_connected = true;
        double t0 = w.now();
        Autopilot pilot(w.engine(), *truck, goals.front());
        for (std::size_t g = 0; g < goals.size(); ++g) {
            pilot = Autopilot(w.engine(), *truck, goals[g]);
            while (w.store().get_string(keys::GameOver).empty() && w.now() < t0 + 140.0 &&
                   (g + 1 == goals.size() || pilot.distance_left(*truck) > 5.0f)) {
                in.pad = pilot.drive(*truck);
                w.frames(1);
            }
        }
        EXPECT_EQ(w.store().get_string(keys::GameOver), "LevelComplete")
            << pilot.distance_left(*truck) << " m short, at " << truck->game_object().world_position().x << ","
            << truck->game_object().world_position().z << " after " << w.now() - t0 << " s";
        if (mission == 13) EXPECT_GT(w.gs().BombBlastTime, 0.0f) << "won before the bomb went off";
        if (mission == 10 || mission == 15 || mission == 18)
            EXPECT_GT(w.gs().TotalTime, 0.0f) << "won with time to spare";
        EXPECT_TRUE(w.run_until_scene("GameOver", 1.0));
    }
}
