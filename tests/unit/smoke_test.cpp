/*
 * Checks that a fresh GameState has zero lives and an empty save name.
 */
#include <gtest/gtest.h>

#include "game/state.h"

TEST(GameState, StartsAtZeroAndEmpty) {
    morvane::GameState s;
    EXPECT_EQ(s.lives, 0.0f);
    EXPECT_TRUE(s.save_name.empty());
}
