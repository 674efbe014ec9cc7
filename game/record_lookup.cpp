// The spell-book record lookup, steps 652 to 760.
#include "game/record_lookup.h"

#include "game/save_file.h"
#include "game/spell_names.h"

namespace morvane {

void record_lookup(Game& g) {
    GameState& s = g.s;

    // The position: the record that starts 32 before book_pos, never before 20.
    if (g.test(652, s.book_pos <= save_file::first_record_position)) {
        s.book_pos = save_file::first_record_position; g.check(652);
    } else {
        s.book_pos = s.book_pos - save_file::record_size; g.check(653);
    }
    g.check(654);

    // The eight fields; a refused read keeps its variable and still advances.
    g.read_at_book_pos(655, s.word1_index);  s.book_pos = s.book_pos + save_file::field_size; g.check(656);
    g.read_at_book_pos(657, s.word2_index);  s.book_pos = s.book_pos + save_file::field_size; g.check(658);
    g.read_at_book_pos(659, s.word3_index);  s.book_pos = s.book_pos + save_file::field_size; g.check(660);
    g.read_at_book_pos(661, s.record_kind);  s.book_pos = s.book_pos + save_file::field_size; g.check(662);
    g.read_at_book_pos(663, s.scroll_type);  s.book_pos = s.book_pos + save_file::field_size; g.check(664);
    g.read_at_book_pos(665, s.record_ap);    s.book_pos = s.book_pos + save_file::field_size; g.check(666);
    g.read_at_book_pos(667, s.scroll_extra); s.book_pos = s.book_pos + save_file::field_size; g.check(668);
    g.read_at_book_pos(669, s.record_tag);   s.book_pos = s.book_pos + save_file::field_size; g.check(670);

    // The naming, by kind: 1 a dark spell, 2 a light spell, anything else none.
    if (g.test(671, s.record_kind == 1)) {
        spell_word(g, 673, Family::dark, 1, s.word1_index, s.word1);
        spell_word(g, 685, Family::dark, 2, s.word2_index, s.word2);
        spell_word(g, 697, Family::dark, 3, s.word3_index, s.word3);
    }
    if (g.test(710, s.record_kind == 2)) {
        spell_word(g, 712, Family::light, 1, s.word1_index, s.word1);
        spell_word(g, 724, Family::light, 2, s.word2_index, s.word2);
        spell_word(g, 736, Family::light, 3, s.word3_index, s.word3);
    }
    if (g.test(749, s.record_kind == 1)) {
        dark_type_name_of(g, s.scroll_type, s.scroll_type_name, DarkTypeOrder::record_read, 750);
    }
    if (g.test(757, s.record_kind == 2)) {
        light_type_name_of(g, s.scroll_type, s.scroll_type_name, LightTypeOrder::record_read, 758);
    }
}

}  // namespace morvane
