// The bot's driving on the city's first level, with the truck and trailer of CityPreview: from
// the start along the first leg's route points into the pick-up yard, then along the second leg's
// points out of the yard, round the blocks and into the delivery yard. Only the pad moves it.
#include <gtest/gtest.h>

#include <cstdio>

#include "bot/autopilot.h"
#include "bot/bot_drive.h"
#include "bot/bot_hands.h"
#include "bot/bot_route.h"
#include "kits/vehicle/vehicle_controller.h"
#include "support/engine_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Ground distance from p to the polyline.
float off_line(const std::vector<glm::vec3>& line, glm::vec3 p) {
    float best = 1e9f;
    glm::vec2 q{p.x, p.z};
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        glm::vec2 a{line[i].x, line[i].z}, b{line[i + 1].x, line[i + 1].z}, ab = b - a;
        float t = glm::clamp(glm::dot(q - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
        best = std::min(best, glm::length(q - (a + ab * t)));
    }
    return best;
}

struct Leg {
    const char* route;  // under City/Points
    const char* yard;   // the yard point it ends in
    double most_seconds;
};

}  // namespace

TEST(BotCityRoute, DrivesBothLegsOfTheFirstLevelIntoTheirYards) {
    SessionConfig c = test_config();
    c.first_scene = "CityPreview";
    GameFixture f(c);
    f.dt = 1.0 / 50.0;
    BotHands hands(f.engine());
    f.frames(30);
    VehicleController* truck = VehicleController::player(f.engine());
    ASSERT_NE(truck, nullptr);

    // Generous limits: the truck takes about 40 s and 75 s.
    const Leg legs[] = {{"Level1Way1", "Cargo1", 90.0}, {"Level1Way2", "Delivery1", 150.0}};
    for (const Leg& leg : legs) {
        SCOPED_TRACE(leg.route);
        GameObject* line = f.engine().find(std::string("City/Points/") + leg.route);
        GameObject* yard = f.engine().find(std::string("City/Points/") + leg.yard);
        ASSERT_NE(line, nullptr);
        ASSERT_NE(yard, nullptr);
        std::vector<glm::vec3> points = route_points(*line);
        ASSERT_GT(points.size(), 10u);
        points.push_back(yard->world_position());
        Autopilot pilot(points, DeliveryDrive::kYardMetres);
        glm::vec3 from = truck->game_object().world_position();
        double start = f.engine().time().time, most = 0.0;
        float worst = 0.0f;
        while (pilot.distance_left(*truck) > DeliveryDrive::kArrived &&
               f.engine().time().time - start < leg.most_seconds) {
            hands.drive(pilot.drive(*truck));
            f.frames(1);
            // Turning round in the yard it leaves takes it off the line for a while.
            glm::vec3 at = truck->game_object().world_position();
            if (glm::length(at - from) > 20.0f) worst = std::max(worst, off_line(points, at));
        }
        most = f.engine().time().time - start;
        std::printf("%s: %.1f s, %d back-ups, at most %.1f m off the line\n", leg.route, most, pilot.retries(), worst);
        EXPECT_LE(pilot.distance_left(*truck), DeliveryDrive::kArrived);
        // Within its lane and the next: never across a block.
        EXPECT_LT(worst, 9.0f);
        EXPECT_EQ(pilot.retries(), 0);
        // Stop before the next leg, as the coupling or the delivery would stop it.
        DrivingInput stop;
        stop.brake = 1.0f;
        for (int i = 0; i < 300 && std::abs(truck->speed()) > 0.3f; ++i) {
            hands.drive(stop);
            f.frames(1);
        }
        hands.let_go();
        f.frames(2);
    }
}

TEST(BotCityRoute, NosedUpToAYardFenceItBacksUpAndTurnsRoundToLeave) {
    SessionConfig c = test_config();
    c.first_scene = "CityPreview";
    GameFixture f(c);
    f.dt = 1.0 / 50.0;
    GameObject* yard = f.engine().find("City/Points/Cargo1");
    GameObject* line = f.engine().find("City/Points/Level1Way2");
    ASSERT_NE(yard, nullptr);
    ASSERT_NE(line, nullptr);
    // Facing the back fence with a few metres to spare: no room to turn round forwards.
    glm::vec3 in = yard->world_rotation() * glm::vec3(0, 0, 1);
    GameObject* t = f.engine().find("Truck");
    ASSERT_NE(t, nullptr);
    t->transform().position = yard->world_position() + in * 13.0f + glm::vec3(0, 0.6f, 0);
    t->transform().rotation = yard->world_rotation();
    f.frames(30);
    VehicleController* truck = VehicleController::player(f.engine());
    ASSERT_NE(truck, nullptr);

    std::vector<glm::vec3> points = route_points(*line);
    ASSERT_GT(points.size(), 4u);
    points.resize(4);  // out through the gate and along the road a little
    BotHands hands(f.engine());
    Autopilot pilot(points);
    double start = f.engine().time().time;
    while (pilot.distance_left(*truck) > DeliveryDrive::kArrived && f.engine().time().time - start < 120.0) {
        hands.drive(pilot.drive(*truck));
        f.frames(1);
    }
    std::printf("out of the yard in %.1f s with %d back-ups\n", f.engine().time().time - start, pilot.retries());
    EXPECT_LE(pilot.distance_left(*truck), DeliveryDrive::kArrived);
    EXPECT_GE(pilot.retries(), 1);
}
