// Steps 92-227: a dark or light scroll on the map. The first tick places
// it; every tick while it lies there rolls its spell anew and draws it.
#include "game/spell_names.h"
#include "game/world_segments.h"

namespace morvane {

namespace {

// Six vertical lines filling the pickup box, one step each.
void scroll_figure(Game& g, int first_step, int colour) {
    // The lines span x to x+5 and y to y+9, the same bounds in_box tests in pickups, so the figure
    // covers the area that picks the scroll up.
    const Number x = g.s.scroll_x, y = g.s.scroll_y;
    for (int i = 0; i < 6; ++i) {
        const Number xi = x + static_cast<Number>(i);
        g.p.draw_line(xi, y, xi, y + 9, colour);
        g.check(first_step + i);
    }
}

}  // namespace

void dark_segment(Game& g) {
    GameState& s = g.s;
    // scroll_roll 1 is a dark scroll and 2 a light one; any other value skips the segment.
    if (!g.test(92, s.scroll_roll == 1)) return;
    // Placing happens once; pickups clears scroll_placed, so the next scroll gets a new spot.
    if (g.test(93, s.scroll_placed == 1)) goto step_99;
    g.random_draw(94, 600, s.scroll_x);
    g.random_draw(96, 300, s.scroll_y);
    s.scroll_placed = 1; g.check(98);
step_99:
    g.check(99);
step_100:
    g.check(100);
    // These draws rerun on every tick while the scroll lies there, so pickups saves whatever the
    // latest tick rolled.
    g.random_draw(101, 2500, s.scroll_ap);
    // Redraws until scroll_ap is at least 250: a draw of 240 goes back to step 100.
    if (g.test(103, s.scroll_ap < 250)) goto step_100;
    g.random_draw(104, 7, s.scroll_type);
    g.random_draw(106, 12, s.word1_index);
    // spell_word uses twelve steps, 108 to 119, so the next draw is step 120.
    spell_word(g, 108, Family::dark, 1, s.word1_index, s.word1);
    g.random_draw(120, 12, s.word2_index);
    spell_word(g, 122, Family::dark, 2, s.word2_index, s.word2);
    g.random_draw(134, 12, s.word3_index);
    spell_word(g, 136, Family::dark, 3, s.word3_index, s.word3);
    scroll_figure(g, 149, 4);
}

void light_segment(Game& g) {
    GameState& s = g.s;
    if (!g.test(157, s.scroll_roll == 2)) return;
    if (g.test(158, s.scroll_placed == 1)) goto step_164;
    g.random_draw(159, 600, s.scroll_x);
    g.random_draw(161, 300, s.scroll_y);
    s.scroll_placed = 1; g.check(163);
step_164:
    g.check(164);
step_166:
    g.check(166);
    g.random_draw(167, 1000, s.scroll_ap);
    if (g.test(169, s.scroll_ap < 250)) goto step_166;
    g.random_draw(170, 100, s.scroll_extra);
    g.random_draw(172, 16, s.scroll_type);
    // Code 1 names 'rev'; any other, e.g. 5, names 'hea'.
    new_scroll_type_name(g, s.scroll_type, s.scroll_type_name, 174);
    g.random_draw(175, 12, s.word1_index);
    spell_word(g, 177, Family::light, 1, s.word1_index, s.word1);
    g.random_draw(189, 12, s.word2_index);
    spell_word(g, 191, Family::light, 2, s.word2_index, s.word2);
    g.random_draw(203, 12, s.word3_index);
    spell_word(g, 205, Family::light, 3, s.word3_index, s.word3);
    scroll_figure(g, 218, 14);
}

}  // namespace morvane
