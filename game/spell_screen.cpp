// The spell-book screen, steps 567 to 796.
#include "game/record_lookup.h"
#include "game/save_file.h"
#include "game/spell_names.h"

namespace morvane {

namespace {

// "c": the shown record becomes the chosen dark or light spell (steps 770-791).
void select_shown_spell(Game& g) {
    GameState& s = g.s;
    // Kind 1 fills the dark slots and kind 2 the light ones. Both tests always run, and any other
    // kind changes nothing, though the screen is still redrawn. The indexes are copied along with
    // the words because spell_screen rebuilds the chosen words from them on each entry.
    if (g.test(770, s.record_kind == 1)) {
        s.dark_ap = s.record_ap;             g.check(771);
        s.dark_type = s.scroll_type;         g.check(772);
        s.dark_word1 = s.word1;              g.check(774);
        s.dark_word2 = s.word2;              g.check(775);
        s.dark_word3 = s.word3;              g.check(776);
        s.dark_word1_index = s.word1_index;  g.check(777);
        s.dark_word2_index = s.word2_index;  g.check(778);
        s.dark_word3_index = s.word3_index;  g.check(779);
    }
    if (g.test(782, s.record_kind == 2)) {
        s.light_ap = s.record_ap;            g.check(783);
        // Step 784 stores a Number that nothing reads.
        g.check(784);
        s.light_type = s.scroll_type;        g.check(785);
        s.light_word1 = s.word1;             g.check(786);
        s.light_word2 = s.word2;             g.check(787);
        s.light_word3 = s.word3;             g.check(788);
        s.light_word1_index = s.word1_index; g.check(789);
        s.light_word2_index = s.word2_index; g.check(790);
        s.light_word3_index = s.word3_index; g.check(791);
    }
}

}  // namespace

// Every handled key returns spell_screen, so a move or a choice re-enters at step 567 and clears
// and redraws the whole screen. Only a space leaves it.
Section spell_screen(Game& g) {
    GameState& s = g.s;
    g.check(567);
    g.p.clear_screen(); g.check(568);

    // The chosen spells' words and type names, recomputed on every entry.
    spell_word(g, 569, Family::dark, 1, s.dark_word1_index, s.dark_word1);
    // Each spell_word call spans twelve steps, so the first steps lie 12 apart: 569, 581 and on up
    // to 629, whose last step is 640.
    spell_word(g, 581, Family::dark, 2, s.dark_word2_index, s.dark_word2);
    spell_word(g, 593, Family::dark, 3, s.dark_word3_index, s.dark_word3);
    spell_word(g, 605, Family::light, 1, s.light_word1_index, s.light_word1);
    spell_word(g, 617, Family::light, 2, s.light_word2_index, s.light_word2);
    spell_word(g, 629, Family::light, 3, s.light_word3_index, s.light_word3);
    dark_type_name_of(g, s.dark_type, s.dark_type_name, DarkTypeOrder::chosen_spell, 642);
    light_type_name_of(g, s.light_type, s.light_type_name, LightTypeOrder::chosen_spell, 646);

    g.print(649, {"choose spells"});
    g.print(650, {"dark magic spell: type:", s.dark_type_name, "name:", s.dark_word1, " ", s.dark_word2, " ",
                  s.dark_word3});
    g.print(651, {"light magic spell: type:", s.light_type_name, "name:", s.light_word1, " ", s.light_word2, " ",
                  s.light_word3});

    // The selection row below prints word1-3 and scroll_type_name, the same fields that the c key
    // copies into the chosen slots.
    record_lookup(g);

    g.print(761, {"spell selection name: ", s.word1, " ", s.word2, " ", s.word3, "  type: ", s.scroll_type_name});
    g.print(762, {"z-previous spell x-next spell c-select spell press space to return to game"});
    g.print(763, {Game::num(s.book_pos)});

    // Any other key matches none of the four tests, and the loop reads the next key at 764.
    for (;;) {
        g.check(764);
        s.key = g.p.read_key(); g.check(765);
        // Two tests in a row: from_battle only after a space, each with its check.
        if (g.test(766, s.key == " ")) {
            // from_battle is read here but not cleared, so each space goes back to the battle
            // round for as long as it stays 1.
            if (g.test(766, s.from_battle == 1)) return Section::battle_round;
            return Section::world_tick;
        }
        if (g.test(767, s.key == "x")) {
            // x and z step book_pos by one record either way, and the redraw prints the new value
            // at 763.
            s.book_pos = s.book_pos + save_file::record_size; g.check(767);
            return Section::spell_screen;
        }
        if (g.test(768, s.key == "z")) {
            s.book_pos = s.book_pos - save_file::record_size; g.check(768);
            return Section::spell_screen;
        }
        if (g.test(769, s.key == "c")) {
            select_shown_spell(g);
            return Section::spell_screen;
        }
    }
}

}  // namespace morvane
