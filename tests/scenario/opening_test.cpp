/*
 * Runs a scenario from the start and checks that steps one to eight come first and in order,
 * leaving position, hp, mp, brute_ap and lives at their start values.
 */
#include <gtest/gtest.h>

#include "tests/support/scenario.h"

using morvane::test::Scenario;

TEST(Opening, StepsOneToEightGiveTheStartValues) {
    Scenario sc;
    sc.trace_steps();
    sc.run();
    ASSERT_GE(sc.steps.size(), 8u);
    EXPECT_EQ(std::vector<int>(sc.steps.begin(), sc.steps.begin() + 8), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(sc.state.player_x, 100.0f);
    EXPECT_EQ(sc.state.player_y, 100.0f);
    EXPECT_EQ(sc.state.hp, 10000.0f);
    EXPECT_EQ(sc.state.mp, 25.0f);
    EXPECT_EQ(sc.state.brute_ap, 100.0f);
    EXPECT_EQ(sc.state.lives, 12.0f);
}
