/*
 * Maps Number codes to spell words and three-letter type names, each match made as a g.test step
 * with its own event check. spell_word tries all twelve rows of a word table, and only an exact
 * match assigns, so a code that matches no row leaves the word unchanged. The type-name functions
 * take a first step number and an order that fixes which test falls at which step.
 */
#include "game/spell_names.h"

namespace morvane {

// Column 0 serves word positions 1 and 2, column 1 serves position 3; the two columns differ only
// in row 6.
const char* const dark_words[12][2] = {
    {"dmaka", "dmaka"}, {"nuvgo", "nuvgo"}, {"equda", "equda"}, {"noumo", "noumo"},
    {"samda", "samda"}, {"tarno", "tarno"}, {"ememo", "emeno"}, {"genda", "genda"},
    {"hovmo", "hovmo"}, {"linno", "linno"}, {"pasda", "pasda"}, {"boama", "boama"},
};

const char* const light_words[12] = {
    "dmasus", "nuvius", "equius", "nousus", "samius", "targus",
    "emekus", "geneus", "hovius", "linius", "pasius", "boasus",
};

namespace {

// One conditional step: when the test holds, the assignment and its check.
void set_if(Game& g, int step, bool condition, Text& target, const char* value) {
    if (g.test(step, condition)) {
        target = value;
        g.check(step);
    }
}

}  // namespace

void spell_word(Game& g, int first_step, Family family, int position, Number index, Text& word) {
    for (int k = 0; k < 12; ++k) {
        const char* row = family == Family::light ? light_words[k] : dark_words[k][position == 3 ? 1 : 0];
        // Exact float comparison: a fraction or a NaN matches no row.
        set_if(g, first_step + k, index == static_cast<Number>(k), word, row);
    }
}

void new_scroll_type_name(Game& g, Number code, Text& name, int step) {
    // The check at step runs on both branches, so 'hea' is set for every code but 1.
    if (g.test(step, code == 1.0f)) {
        name = "rev";
    } else {
        name = "hea";
    }
    g.check(step);
}

void dark_type_name_of(Game& g, Number code, Text& name, DarkTypeOrder order, int first_step) {
    const int s = first_step;
    // Both orders give the same name; a negative code, or a fraction below 2, matches no test and
    // keeps name as it was.
    if (order == DarkTypeOrder::chosen_spell) {
        set_if(g, s, code == 1.0f, name, "psy");
        set_if(g, s + 1, code == 2.0f, name, "psn");
        set_if(g, s + 2, code == 0.0f, name, "non");
        set_if(g, s + 3, code > 2.0f, name, "non");
    } else {
        set_if(g, s, code == 0.0f, name, "non");
        set_if(g, s + 1, code == 1.0f, name, "psy");
        set_if(g, s + 2, code == 2.0f, name, "psn");
        set_if(g, s + 3, code > 2.0f, name, "non");
    }
}

void light_type_name_of(Game& g, Number code, Text& name, LightTypeOrder order, int first_step) {
    const int s = first_step;
    // With an error pending both assignments run, so chosen_spell ends on 'hel' and record_read on
    // 'rev'.
    if (order == LightTypeOrder::chosen_spell) {
        set_if(g, s, code == 1.0f, name, "rev");
        set_if(g, s + 1, code != 1.0f, name, "hel");
    } else {
        set_if(g, s, code != 1.0f, name, "hel");
        set_if(g, s + 1, code == 1.0f, name, "rev");
    }
}

}  // namespace morvane
