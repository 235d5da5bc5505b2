// The vehicle kit's trucks on a flat yard, held to the figures of a heavy truck: the gearbox, the
// time to 50 km/h, the top speed, the brakes, the steering lock, never rolling, respawn.
#include <gtest/gtest.h>

#include "kits/vehicle/road_path.h"
#include "kits/vehicle_fixture.h"

using namespace tg;
using namespace tgtest;

namespace {

// Seconds of full throttle from a standstill until `kmh`; -1 when not within `limit`.
double seconds_to(VehicleFixture& f, float kmh, double limit) {
    for (double t = 0.0; t < limit; t += f.dt) {
        f.drive(1, 0, 0, f.dt);
        if (f.truck().speed_kmh >= kmh) return t + f.dt;
    }
    return -1.0;
}

float heading_degrees(const GameObject& o) {
    glm::vec3 fwd = o.world_rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(fwd.x, fwd.z));
}

}  // namespace

TEST(VehicleController, ReadsItsTruckFromTheTruckFile) {
    VehicleFixture f("", "", 4);
    EXPECT_EQ(f.truck().model, "Truck5");
    EXPECT_FLOAT_EQ(f.truck().top_speed_kmh, f.catalog.trucks[4].top_speed_kmh);
    EXPECT_FLOAT_EQ(f.truck().body()->mass, f.catalog.trucks[4].mass_kg);
    ASSERT_NE(f.truck().model_root(), nullptr);
    EXPECT_NE(f.truck().hitch(), nullptr);
    EXPECT_NE(f.truck().driver_eye(), nullptr);
    // Standing on its springs: the chassis clear of the ground, level.
    EXPECT_GT(f.up_y(), 0.999f);
    EXPECT_NEAR(f.truck_object().world_position().y, 0.0f, 0.15f);
}

TEST(VehicleController, GearboxShiftsUpThenDownThenBacksUpSlowly) {
    VehicleFixture f;
    std::vector<int> gears;
    for (int i = 0; i < 1500; ++i) {  // 30 s of full throttle
        f.drive(1, 0, 0, f.dt);
        if (gears.empty() || gears.back() != f.truck().current_gear) gears.push_back(f.truck().current_gear);
    }
    ASSERT_GE(gears.size(), 5u);
    EXPECT_EQ(gears.front(), 1);
    for (std::size_t i = 1; i < gears.size(); ++i) EXPECT_EQ(gears[i], gears[i - 1] + 1) << "shift " << i;
    int top_gear = f.truck().current_gear;

    int lowest = top_gear;
    while (f.truck().speed_kmh > 1.0f) {
        f.drive(0, 0.4f, 0, f.dt);
        lowest = std::min(lowest, f.truck().current_gear);
    }
    EXPECT_LE(lowest, 2);  // it came down through the box on the way to a stop

    // Held brake at a standstill: reverse, backing up at a walking pace at most 15 km/h.
    f.drive(0, 1, 0, 1.0);
    EXPECT_EQ(f.truck().current_gear, -1);
    float min_speed = 0.0f;
    for (int i = 0; i < 750; ++i) {
        f.drive(0, 1, 0, f.dt);
        min_speed = std::min(min_speed, f.truck().speed_kmh);
    }
    EXPECT_LT(f.truck().speed_kmh, -8.0f);
    EXPECT_GE(min_speed, -16.0f);
    // Throttle while backing up brakes; at a standstill it chooses first gear again.
    for (int i = 0; i < 500 && f.truck().current_gear != 1; ++i) f.drive(1, 0, 0, f.dt);
    EXPECT_EQ(f.truck().current_gear, 1);
}

TEST(VehicleController, EveryTruckIsSlowToSpeedAndHoldsItsTopSpeed) {
    for (int truck = 0; truck < 6; ++truck) {
        SCOPED_TRACE("truck " + std::to_string(truck + 1));
        VehicleFixture f("", "", truck);
        double to50 = seconds_to(f, 50.0f, 30.0);
        EXPECT_GE(to50, 6.0);
        EXPECT_LE(to50, 11.0);
        float top = f.truck().top_speed_kmh, most = 0.0f;
        bool reached = false;
        for (int i = 0; i < 9000; ++i) {  // three minutes
            f.drive(1, 0, 0, f.dt);
            most = std::max(most, f.truck().speed_kmh);
            reached = reached || f.truck().speed_kmh >= top - 1.5f;
        }
        EXPECT_TRUE(reached) << "top " << top << ", most " << most;
        EXPECT_LE(most, top + 0.5f);
    }
}

TEST(VehicleController, TheDrivesRestingDragStillLetsEveryTruckReachItsTopSpeed) {
    // The drive sets the body's drag to 0.022 whenever the brake button is let go.
    for (int truck = 0; truck < 6; ++truck) {
        SCOPED_TRACE("truck " + std::to_string(truck + 1));
        VehicleFixture f("", R"(,"trailer":"Trailer")", truck);
        f.truck().body()->drag = 0.022f;
        float most = 0.0f;
        for (int i = 0; i < 9000; ++i) {
            f.drive(1, 0, 0, f.dt);
            most = std::max(most, f.truck().speed_kmh);
        }
        EXPECT_GT(most, f.truck().effective_top_speed_kmh() - 1.5f);
    }
}

TEST(VehicleController, BrakesStopFromTopSpeedWithinATrucksDistance) {
    VehicleFixture f("", "", 5);
    float top = f.truck().top_speed_kmh;
    ASSERT_GT(seconds_to(f, top - 1.0f, 120.0), 0.0);
    float v = f.truck().speed() , z0 = f.truck_object().world_position().z;
    while (f.truck().speed_kmh > 0.2f) f.drive(0, 1, 0, f.dt);
    float distance = f.truck_object().world_position().z - z0;
    // Between 3.5 and 7 m/s^2 of average deceleration.
    EXPECT_LE(distance, v * v / (2.0f * 3.5f));
    EXPECT_GE(distance, v * v / (2.0f * 7.0f));
}

TEST(VehicleController, BrakesStopFromSixtyLikeATruck) {
    VehicleFixture f;
    ASSERT_GT(seconds_to(f, 60.0f, 40.0), 0.0);
    float z0 = f.truck_object().world_position().z;
    int steps = 0;
    while (f.truck().speed_kmh > 0.2f && steps < 1000) {
        f.drive(0, 1, 0, f.dt);
        ++steps;
    }
    float distance = f.truck_object().world_position().z - z0;
    EXPECT_GE(distance, 25.0f);
    EXPECT_LE(distance, 40.0f);
    // And without the brake it rolls on a long way: a heavy truck coasts.
    VehicleFixture g;
    ASSERT_GT(seconds_to(g, 60.0f, 40.0), 0.0);
    g.drive(0, 0, 0, 5.0);
    EXPECT_GT(g.truck().speed_kmh, 45.0f);
}

TEST(VehicleController, SteeringLockNarrowsWithSpeed) {
    VehicleFixture f;
    f.drive(0, 0, 1, 1.0);
    EXPECT_NEAR(f.truck().steer_angle_degrees(), f.truck().max_steer_degrees, 0.01f);
    EXPECT_GE(f.truck().max_steer_degrees, 35.0f);
    EXPECT_LE(f.truck().max_steer_degrees, 45.0f);
    f.drive(0, 0, 0, 1.0);
    ASSERT_GT(seconds_to(f, 60.0f, 40.0), 0.0);
    f.drive(0.3f, 0, 1, 0.5);
    EXPECT_LE(f.truck().steer_angle_degrees(), f.truck().max_steer_degrees / 3.0f + 0.5f);
    EXPECT_GT(f.truck().steer_angle_degrees(), 5.0f);
}

TEST(VehicleController, FrontWheelsPointAtOneTurningCentre) {
    VehicleFixture f;
    f.drive(0, 0, 1, 1.5);  // full lock to the right at a standstill
    // The wheels' axles (their spin leaves the axle alone) give each wheel's steering angle.
    auto steer_of = [&](const char* wheel) {
        glm::vec3 axle = f.truck_object().find(std::string("Model/") + wheel)->world_rotation() * glm::vec3(1, 0, 0);
        return glm::degrees(std::atan2(-axle.z, axle.x));
    };
    float inner = steer_of("WheelFR"), outer = steer_of("WheelFL");
    EXPECT_GT(inner, outer + 3.0f);
    EXPECT_GT(outer, 20.0f);
    // Both axles meet the rear axle's line at one point.
    float wheelbase = f.truck().wheelbase(), track = 2.1f;
    float r_inner = wheelbase / std::tan(glm::radians(inner)), r_outer = wheelbase / std::tan(glm::radians(outer));
    EXPECT_NEAR(r_outer - r_inner, track, 0.15f);
}

TEST(VehicleController, LeansInTurnsButNeverRollsOnTheFlat) {
    for (int truck : {0, 5}) {
        SCOPED_TRACE("truck " + std::to_string(truck + 1));
        VehicleFixture f("", "", truck);
        seconds_to(f, f.truck().top_speed_kmh - 2.0f, 120.0);
        float lowest_up = 1.0f, most_lean = 0.0f;
        for (float steer : {1.0f, -1.0f, 1.0f}) {  // full lock, then flicked across at speed
            for (int i = 0; i < 250; ++i) {
                f.drive(1, 0, steer, f.dt);
                lowest_up = std::min(lowest_up, f.up_y());
                most_lean = std::max(most_lean, std::abs(f.truck().lean_degrees()));
            }
        }
        EXPECT_GT(lowest_up, 0.95f);
        EXPECT_GT(most_lean, 2.0f);
        // The handbrake at speed in a turn does not roll it either.
        for (int i = 0; i < 200; ++i) {
            f.drive(0, 0, 1, f.dt, true);
            lowest_up = std::min(lowest_up, f.up_y());
        }
        EXPECT_GT(lowest_up, 0.9f);
    }
}

TEST(VehicleController, DrivesAgainAfterStandingPausedOrSwitchedOff) {
    VehicleFixture f;
    f.drive(0, 0, 0, 10.0);  // long enough for a resting body to fall asleep
    EXPECT_FALSE(f.truck().body()->sleeping());
    f.drive(1, 0, 0, 2.0);
    EXPECT_GT(f.truck().speed_kmh, 5.0f);
    // Frozen (the drive's pause and coupling make it kinematic), then let go.
    f.truck().body()->set_kinematic(true);
    f.drive(1, 0, 0, 2.0);
    float z = f.truck_object().world_position().z;
    f.drive(1, 0, 0, 1.0);
    EXPECT_FLOAT_EQ(f.truck_object().world_position().z, z);
    f.truck().body()->set_kinematic(false);
    f.drive(0, 0, 0, 5.0);
    f.drive(1, 0, 0, 2.0);
    EXPECT_GT(f.truck().speed_kmh, 5.0f);
    // Its body switched off and on, and the whole truck too.
    f.truck().body()->set_enabled(false);
    f.frames(5);
    f.truck().body()->set_enabled(true);
    f.drive(1, 0, 0, 2.0);
    EXPECT_GT(f.truck().speed_kmh, 5.0f);
    f.truck_object().set_active(false);
    f.frames(5);
    f.truck_object().set_active(true);
    f.drive(0, 1, 0, 4.0);
    f.drive(1, 0, 0, 2.0);
    EXPECT_GT(f.truck().speed_kmh, 3.0f);
}

TEST(VehicleController, TheLeanIsForTheEyeAndNeverBakedIntoTheBody) {
    VehicleFixture f;
    seconds_to(f, 60.0f, 40.0);
    f.drive(1, 0, 1, 2.0);
    ASSERT_GT(std::abs(f.truck().lean_degrees()), 2.0f);
    // A change of mass rebuilds the body from the model's colliders in the middle of the turn.
    f.truck().body()->set_mass(f.truck().mass_kg + 1.0f);
    f.drive(0, 1, 0, 6.0);
    f.drive(0, 0, 0, 3.0);
    // Both sides of the cab roof at one height: the colliders were taken upright.
    glm::quat r = f.truck_object().world_rotation();
    glm::vec3 at = f.truck_object().world_position();
    auto left = f.engine->physics().raycast(at + r * glm::vec3(-0.9f, 10.0f, 2.2f), {0, -1, 0}, 20.0f);
    auto right = f.engine->physics().raycast(at + r * glm::vec3(0.9f, 10.0f, 2.2f), {0, -1, 0}, 20.0f);
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->collider->game_object().name(), "Cab");
    EXPECT_NEAR(left->point.y, right->point.y, 0.02f);
}

TEST(VehicleController, KilledEngineDoesNotDrive) {
    VehicleFixture f;
    f.truck().KillEngine();
    f.drive(1, 0, 0, 3.0);
    EXPECT_LT(std::abs(f.truck().speed_kmh), 0.5f);
    f.truck().StartEngine();
    f.drive(1, 0, 0, 3.0);
    EXPECT_GT(f.truck().speed_kmh, 10.0f);
}

TEST(VehicleController, GearChangeRoutineRunsByNameAndCutsTheDrive) {
    VehicleFixture f;
    ASSERT_GT(seconds_to(f, 30.0f, 20.0), 0.0);
    f.truck().change_gear(0);
    EXPECT_TRUE(f.truck().shifting());
    auto routines = f.engine->scheduler().routines();
    ASSERT_EQ(routines.size(), 1u);
    EXPECT_EQ(routines[0].name, "VehicleController.ChangeGear");
    float before = f.truck().speed_kmh;
    f.drive(1, 0, 0, 0.1);
    EXPECT_LE(f.truck().speed_kmh, before + 0.2f);  // no drive while the clutch is out
    f.drive(1, 0, 0, 0.3);
    EXPECT_FALSE(f.truck().shifting());
    // Out of neutral at speed, the automatic box takes the gear that fits again.
    f.drive(1, 0, 0, 0.5);
    EXPECT_EQ(f.truck().current_gear, 0);
    f.drive(0, 1, 0, 20.0);
    f.drive(1, 0, 0, 3.0);
    EXPECT_GE(f.truck().current_gear, 1);
    EXPECT_GT(f.truck().speed_kmh, 5.0f);
}

TEST(VehicleController, RespawnPutsTheTruckUprightOnTheNearestRoadPointFacingAlongIt) {
    VehicleFixture f(R"(,{"name":"Road","components":[{"type":"RoadPath","points":[[40,0,0],[40,0,30],[10,0,60],[-30,0,60]]}]})");
    // Knocked on its side some way off the road.
    f.truck().body()->teleport({18, 2, 50}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
    f.drive(0, 0, 0, 2.0);
    ASSERT_LT(f.up_y(), 0.5f);
    f.truck().Respawn();
    f.drive(0, 0, 0, 2.0);
    glm::vec3 p = f.truck_object().world_position();
    EXPECT_NEAR(p.x, 10.0f, 0.5f);
    EXPECT_NEAR(p.z, 60.0f, 0.5f);
    EXPECT_GT(f.up_y(), 0.99f);
    EXPECT_NEAR(heading_degrees(f.truck_object()), -90.0f, 2.0f);  // towards (-30, 60)
    EXPECT_LT(std::abs(f.truck().speed_kmh), 1.0f);
    // The last point of an open road faces on along its last stretch.
    f.truck().body()->teleport({-40, 0.5f, 61}, glm::quat(1, 0, 0, 0));
    f.frames(1);
    f.truck().Respawn();
    f.frames(1);
    EXPECT_NEAR(heading_degrees(f.truck_object()), -90.0f, 2.0f);
}

TEST(VehicleController, ThePlayerVehicleIsTheFirstActiveOneMarkedSo) {
    VehicleFixture f(R"(,{"name":"Other","transform":{"position":[30,0,0]},"components":[{"type":"VehicleController","truckIndex":1,"isPlayer":false}]})");
    EXPECT_EQ(VehicleController::player(*f.engine), &f.truck());
    f.truck_object().set_active(false);
    EXPECT_EQ(VehicleController::player(*f.engine), nullptr);
    f.engine->find("Other")->get_component<VehicleController>()->is_player = true;
    EXPECT_EQ(VehicleController::player(*f.engine)->game_object().name(), "Other");
}

TEST(VehicleController, StoppedDeadInAHighGearItPullsAwayInFirst) {
    // A wall across the way: the truck runs into it at speed and stands.
    VehicleFixture f(R"(,{"name":"Wall","transform":{"position":[0,1,60]},"components":[{"type":"BoxCollider","size":[30,2,1]}]})");
    int gear_before = 0;
    bool stopped = false;
    for (int i = 0; i < 1500 && !stopped; ++i) {
        gear_before = f.truck().current_gear;
        f.drive(1, 0, 0, f.dt);
        stopped = f.truck_object().world_position().z > 40.0f && std::abs(f.truck().speed_kmh) < 2.0f;
    }
    ASSERT_TRUE(stopped);
    ASSERT_GE(gear_before, 3) << "the truck should have reached the wall well above first gear";
    // Throttle held against the wall: the box is in first, as a driver would pull away.
    f.drive(1, 0, 0, 1.0);
    EXPECT_EQ(f.truck().current_gear, 1);
}
