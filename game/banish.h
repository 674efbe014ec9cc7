#pragma once

#include "game/game.h"

namespace morvane {

// A kill ends the battle: the enemy's count + 1 at `count_step`; then, at
// `reset_step`, its roll, the poison, the stun and the stun count set to 0,
// in this order; control goes back to the world tick.
inline Section banish(Game& g, int count_step, Number& banished, int reset_step, Number& roll) {
    banished = banished + 1; g.check(count_step);
    roll = 0;                g.check(reset_step);
    g.s.poisoned = 0;        g.check(reset_step);
    g.s.psy_applied = 0;     g.check(reset_step);
    g.s.stun_turns = 0;      g.check(reset_step);
    return Section::world_tick;
}

}  // namespace morvane
