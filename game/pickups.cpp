// Steps 228-287: the pickups of the scroll, the potion and the weapon. Each
// pickup writes what it changed to the save file at once. Only the scroll's
// test is guarded; the potion and the weapon are tested at their stored
// anchors on every tick.
#include "game/save_file.h"
#include "game/world_segments.h"

namespace morvane {

namespace {

// The pickup box: four tests, each its own step; false at the first that fails.
bool in_box(Game& g, int first_step, Number ox, Number oy) {
    const GameState& s = g.s;
    return g.test(first_step, s.player_x >= ox) && g.test(first_step + 1, s.player_x <= ox + 5) &&
           g.test(first_step + 2, s.player_y >= oy) && g.test(first_step + 3, s.player_y <= oy + 9);
}

// One record field: the write at book_pos, then the advance by 4.
void write_field(Game& g, int step, Number& field) {
    g.write_at_book_pos(step, field);
    g.s.book_pos = g.s.book_pos + 4; g.check(step + 1);
}

}  // namespace

void pickups(Game& g) {
    GameState& s = g.s;

    if (g.test(228, s.scroll_roll == 0)) goto step_257;
    if (!in_box(g, 229, s.scroll_x, s.scroll_y)) goto step_257;
    s.record_tag = 3; g.check(233);
    if (g.test(234, s.book_pos <= 20)) { s.book_pos = 20; g.check(234); }
    write_field(g, 236, s.word1_index);
    write_field(g, 238, s.word2_index);
    write_field(g, 240, s.word3_index);
    write_field(g, 242, s.scroll_roll);
    write_field(g, 244, s.scroll_type);
    write_field(g, 246, s.scroll_ap);
    write_field(g, 248, s.scroll_extra);
    write_field(g, 250, s.record_tag);
    s.scroll_roll = 0;   g.check(252);
    s.scroll_placed = 0; g.check(252);
    s.scroll_x = -32;    g.check(252);
    s.scroll_y = -32;    g.check(252);

step_257:
    g.check(257);
    if (!in_box(g, 258, s.potion_x, s.potion_y)) goto step_270;
    s.potions = s.potions + 1; g.check(262);
    g.write(263, save_file::potions_position, s.potions);
    s.potion_roll = 0;   g.check(265);
    s.potion_placed = 0; g.check(265);
    s.potion_x = -32;    g.check(265);
    s.potion_y = -32;    g.check(265);

step_270:
    if (!in_box(g, 270, s.weapon_x, s.weapon_y)) return;
    if (g.test(275, s.weapon_held == 1)) { s.brute_ap = s.brute_ap - s.weapon_bonus; g.check(275); }
    s.weapon_held = 1; g.check(276);
    g.random_draw(277, 725, s.weapon_bonus);
    s.brute_ap = s.brute_ap + s.weapon_bonus; g.check(280);
    g.write(281, save_file::brute_ap_position, s.brute_ap);
    s.weapon_roll = 0;   g.check(283);
    s.weapon_placed = 0; g.check(283);
    s.weapon_x = -32;    g.check(283);
    s.weapon_y = -32;    g.check(283);
}

}  // namespace morvane
