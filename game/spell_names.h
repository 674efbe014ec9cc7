#pragma once
// Spell names: the two word tables and the rules that turn an index into a
// name word and a type code into a type name. Each rule runs as a row of
// one-line test steps with consecutive step numbers; an index or code that
// no step matches leaves the target text as it was.

#include "game/game.h"

namespace morvane {

enum class Family { dark, light };

// The two orders in which the dark type tests run: the chosen dark spell
// (steps 642-645: 1, 2, 0, > 2) and the record read (750-753: 0, 1, 2, > 2).
enum class DarkTypeOrder { chosen_spell, record_read };

// The two orders of the light type tests: the chosen light spell
// (646-647: = 1, then != 1) and the record read (758-759: != 1, then = 1).
enum class LightTypeOrder { chosen_spell, record_read };

// dark_words[k][0] is word 1 and 2 of row k, dark_words[k][1] word 3.
extern const char* const dark_words[12][2];
extern const char* const light_words[12];

// Twelve test steps, first_step + k for k = 0..11: index == k sets `word` to
// the row's word for the family and position (1, 2 or 3).
void spell_word(Game& g, int first_step, Family family, int position, Number index, Text& word);

// One step: code == 1 gives "rev", any other value "hea".
void new_scroll_type_name(Game& g, Number code, Text& name, int step);

// Four steps from first_step in the given order: "psy", "psn", "non", "non".
void dark_type_name_of(Game& g, Number code, Text& name, DarkTypeOrder order, int first_step);

// Two steps from first_step in the given order: "rev" or "hel".
void light_type_name_of(Game& g, Number code, Text& name, LightTypeOrder order, int first_step);

}  // namespace morvane
