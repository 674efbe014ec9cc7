#pragma once
// The game state: every variable of the game routine. Numbers are 32-bit
// floats, Texts byte strings; all start at 0 and empty.

#include "platform/text.h"

namespace morvane {

using Number = float;

struct GameState {
    // The player.
    Number player_x = 0, player_y = 0;
    Number hp = 0, mp = 0, brute_ap = 0, lives = 0;
    Number potions = 0;
    Text key;
    Text save_name;

    // Kill counts.
    Number devils_banished = 0, poltergeists_banished = 0;

    // Objects on the map.
    Number scroll_placed = 0, scroll_roll = 0;
    Number potion_placed = 0, potion_roll = 0, potion_x = 0, potion_y = 0;
    Number weapon_placed = 0, weapon_roll = 0, weapon_x = 0, weapon_y = 0;
    Number scroll_x = 0, scroll_y = 0;

    // The scroll's spell, or the spell record last read.
    Number scroll_ap = 0, scroll_type = 0;
    Number word1_index = 0, word2_index = 0, word3_index = 0;
    Text word1, word2, word3;
    Number scroll_extra = 0;
    Text scroll_type_name;
    Number record_tag = 0;
    Number book_pos = 0;
    Number record_kind = 0, record_ap = 0;

    // The weapon held.
    Number weapon_held = 0, weapon_bonus = 0;

    // Battles.
    Number devil_roll = 0, poltergeist_roll = 0;
    Number enemy_colour = 0;
    Number poltergeist_hp = 0, poltergeist_damage = 0;
    Number devil_hp = 0, devil_damage = 0;
    Number psy_applied = 0, stun_turns = 0, poisoned = 0;
    Number dark_anim_count = 0;
    Number from_battle = 0;
    Number poll_count = 0;

    // The chosen spells.
    Text light_type_name, dark_type_name;
    Number light_ap = 0, dark_ap = 0;
    Number dark_word1_index = 0, dark_word2_index = 0, dark_word3_index = 0;
    Text dark_word1, dark_word2, dark_word3;
    Number light_word1_index = 0, light_word2_index = 0, light_word3_index = 0;
    Text light_word1, light_word2, light_word3;
    Number dark_type = 0, light_type = 0;
};

}  // namespace morvane
