/*
 * Checks that a browser's motion and orientation readings become one gravity direction of length 1
 * in the screen's axes: x to the right, y up, z out towards the player. Tables of known holds fix
 * the directions for both conversions and for the screen angles, which are first brought to
 * quarter turns. Readings with missing or unusable values must give no result. A last test runs
 * both conversions on the same holds and expects the same answer.
 */
#include "web/browser_tilt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using tg::gravity_from_motion;
using tg::gravity_from_orientation;

// Standard gravity in metres per second squared, the size of a reading from a device at rest.
constexpr double kG = 9.80665;
const float kSin30 = 0.5f, kCos30 = std::sqrt(3.0f) / 2.0f;

// The tolerance of 1e-4 leaves room for the float sines and cosines used in the tables. The text
// names the hold, since a failure is reported from here and not from the table row.
void expect_near(glm::vec3 got, glm::vec3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST(ScreenAngle, BrowsersAnglesBecomeQuarterTurns) {
    struct Case {
        double angle;
        int turn;
    };
    // Angles go to the nearest quarter and then into 0 to 270: 88 rounds to 90, -93 rounds to -90
    // and becomes 270, and 450 less a full turn is 90. NaN counts as an unturned screen.
    const Case cases[] = {
        {0, 0}, {90, 90}, {180, 180}, {270, 270},
        {-90, 270},   // window.orientation's clockwise landscape
        {360, 0}, {450, 90}, {-180, 180},
        {88, 90}, {-93, 270},  // a browser's rounding
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(tg::quarter_turn(c.angle), c.turn) << c.angle;
}

// Readings of devicemotion's accelerationIncludingGravity: the push against gravity, in the
// device's portrait axes.
TEST(TiltFromMotion, GravityInTheScreensAxesForEachScreenAngle) {
    struct Case {
        const char* what;
        glm::dvec3 reading;
        double angle;
        glm::vec3 gravity;
    };
    // The reading points away from the ground, so its sign flips: face up reads +kG on z and gives
    // -1. The screen angle then turns x and y. At 90, a reading of kG on x is gravity (-1, 0) in
    // the device's axes and (0, -1) on the screen.
    const Case cases[] = {
        {"lying face up", {0, 0, kG}, 0, {0, 0, -1}},
        {"upright in portrait", {0, kG, 0}, 0, {0, -1, 0}},
        {"portrait, right side down 30", {-kG * kSin30, kG * kCos30, 0}, 0, {kSin30, -kCos30, 0}},
        {"upside down", {0, -kG, 0}, 180, {0, -1, 0}},
        {"landscape turned left, upright", {kG, 0, 0}, 90, {0, -1, 0}},
        {"landscape turned left, screen's right side down 30", {kG * kCos30, kG * kSin30, 0}, 90, {kSin30, -kCos30, 0}},
        {"landscape turned right, upright", {-kG, 0, 0}, 270, {0, -1, 0}},
        {"landscape turned right, as window.orientation says it", {-kG, 0, 0}, -90, {0, -1, 0}},
        {"landscape turned right, screen's right side down 30", {-kG * kCos30, -kG * kSin30, 0}, 270, {kSin30, -kCos30, 0}},
        {"landscape, lying face up", {0, 0, kG}, 90, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        auto g = gravity_from_motion(c.reading.x, c.reading.y, c.reading.z, c.angle);
        ASSERT_TRUE(g) << c.what;
        expect_near(*g, c.gravity, c.what);
    }
}

TEST(TiltFromMotion, AReadingWithAMissingOrBrokenValueIsNone) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One bad axis is enough to reject the whole reading, whichever axis it is.
    EXPECT_FALSE(gravity_from_motion(std::nullopt, 0.0, kG, 0));
    EXPECT_FALSE(gravity_from_motion(0.0, std::nullopt, kG, 0));
    EXPECT_FALSE(gravity_from_motion(0.0, 0.0, std::nullopt, 0));
    EXPECT_FALSE(gravity_from_motion(nan, 0.0, kG, 0));
    EXPECT_FALSE(gravity_from_motion(0.0, inf, kG, 0));
}

// deviceorientation's beta and gamma for the same holds as above.
TEST(TiltFromOrientation, GravityInTheScreensAxesForEachScreenAngle) {
    struct Case {
        const char* what;
        double beta, gamma, angle;
        glm::vec3 gravity;
    };
    // At angle 0 the rows fit x = cos(beta) sin(gamma), y = -sin(beta), z = -cos(beta) cos(gamma).
    // With beta 60 and gamma 0 that is (0, -kCos30, -kSin30). The compass heading isn't passed, as
    // turning about the vertical leaves gravity unchanged.
    const Case cases[] = {
        {"lying face up", 0, 0, 0, {0, 0, -1}},
        {"lying face down", 180, 0, 0, {0, 0, 1}},
        {"upright in portrait", 90, 0, 0, {0, -1, 0}},
        {"flat, right side down 30", 0, 30, 0, {kSin30, 0, -kCos30}},
        {"upright, leaning back 30", 60, 0, 0, {0, -kCos30, -kSin30}},
        {"landscape turned left, upright", 0, -90, 90, {0, -1, 0}},
        {"landscape turned left, screen's right side down 30", 30, -90, 90, {kSin30, -kCos30, 0}},
        {"landscape turned right, screen's right side down 30", -30, 90, 270, {kSin30, -kCos30, 0}},
    };
    for (const Case& c : cases) {
        auto g = gravity_from_orientation(c.beta, c.gamma, c.angle);
        ASSERT_TRUE(g) << c.what;
        expect_near(*g, c.gravity, c.what);
    }
    EXPECT_FALSE(gravity_from_orientation(std::nullopt, 0.0, 0));
    EXPECT_FALSE(gravity_from_orientation(10.0, std::nullopt, 0));
}

// The two events describe one hold; either way the game must steer the same way.
TEST(TiltFromOrientation, AgreesWithTheMotionReadingOfTheSameHold) {
    for (double beta : {-150.0, -60.0, -5.0, 0.0, 20.0, 75.0, 120.0})
        for (double gamma : {-80.0, -30.0, 0.0, 10.0, 45.0, 89.0})
            for (double angle : {0.0, 90.0, 180.0, 270.0}) {
                auto from_orientation = gravity_from_orientation(beta, gamma, angle);
                // At screen angle 0 the result is still in the device's own axes, which is what a
                // motion reading uses.
                auto device = gravity_from_orientation(beta, gamma, 0);
                ASSERT_TRUE(from_orientation && device);
                EXPECT_NEAR(glm::length(*from_orientation), 1.0f, 1e-5f);
                // Makes the reading that a device at rest in this hold would give: opposite to
                // gravity and kG long. Passing it on with the real angle makes both conversions
                // apply the same screen turn.
                glm::dvec3 reading = -glm::dvec3(*device) * kG;
                auto from_motion = gravity_from_motion(reading.x, reading.y, reading.z, angle);
                ASSERT_TRUE(from_motion);
                expect_near(*from_orientation, *from_motion,
                            "beta " + std::to_string(beta) + " gamma " + std::to_string(gamma) + " angle " + std::to_string(angle));
            }
}

}  // namespace
