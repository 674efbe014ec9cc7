#pragma once
// Game states that scenario tests start a section from.

#include "game/state.h"

namespace morvane::test {

// The values that steps 2 to 7 give a new game.
inline void new_game_values(GameState& s) {
    s.player_x = 100;
    s.player_y = 100;
    s.hp = 10000;
    s.mp = 25;
    s.brute_ap = 100;
    s.lives = 12;
}

}  // namespace morvane::test
