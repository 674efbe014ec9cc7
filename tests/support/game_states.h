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

// A devil battle of a new game in progress; "x" with no potions passes a
// round unchanged.
inline void devil_battle(GameState& s, float devil_hp, float devil_damage) {
    new_game_values(s);
    s.devil_roll = 1;
    s.devil_hp = devil_hp;
    s.devil_damage = devil_damage;
    s.enemy_colour = 7;
}

// Nothing on the map and nothing rolled for it but the encounters: every
// object placed with roll 0 at an anchor far from a new game's player.
inline void quiet_map(GameState& s) {
    s.scroll_placed = s.potion_placed = s.weapon_placed = 1;
    s.scroll_x = s.scroll_y = s.potion_x = s.potion_y = s.weapon_x = s.weapon_y = 400;
}

}  // namespace morvane::test
