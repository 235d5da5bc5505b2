/*
 * Checks simple arithmetic, so a pass shows the test program builds and runs.
 */
#include <gtest/gtest.h>
TEST(Sanity, Builds) { EXPECT_EQ(1 + 1, 2); }
