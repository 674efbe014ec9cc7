// Steps 33-91 and 288-298: the world tick. It clears the screen, prints the
// status rows, tests for victory, draws the player, rolls and draws the
// potion and the weapon, runs the scroll segments and the pickups, and rolls
// for an encounter.
#include "game/world_segments.h"

namespace morvane {

Section world_tick(Game& g) {
    GameState& s = g.s;
    Platform& p = g.p;

    g.check(33);
    p.clear_screen(); g.check(35);
    g.print(36, {"devils banished:", Game::num(s.devils_banished), "/225  poltergists banshed ",
                 Game::num(s.poltergeists_banished), "/57"});
    g.print(37, {"lives left:", Game::num(s.lives)});
    g.print(38, {"mp left:", Game::num(s.mp), "  hp left:", Game::num(s.hp)});
    g.print(39, {"press 1 to choose spells  magic potions left:", Game::num(s.potions)});

    // Two tests in a row: the second only when the first holds.
    if (g.test(40, s.devils_banished == 225))
        if (g.test(40, s.poltergeists_banished == 57)) return Section::victory;

    {
        // The player shape is eight rows in colour 15: the top and bottom rows span x to x+4, and
        // the six rows between span x-1 to x+5. At (100, 50) the top row runs from (100, 50) to
        // (104, 50).
        const Number x = s.player_x, y = s.player_y;
        p.draw_line(x, y, x + 4, y, 15);                 g.check(41);
        p.draw_line(x - 1, y + 1, x + 5, y + 1, 15);     g.check(42);
        p.draw_line(x - 1, y + 2, x + 5, y + 2, 15);     g.check(43);
        p.draw_line(x - 1, y + 3, x + 5, y + 3, 15);     g.check(44);
        p.draw_line(x - 1, y + 4, x + 5, y + 4, 15);     g.check(45);
        p.draw_line(x - 1, y + 5, x + 5, y + 5, 15);     g.check(46);
        p.draw_line(x - 1, y + 6, x + 5, y + 6, 15);     g.check(47);
        p.draw_line(x, y + 7, x + 4, y + 7, 15);         g.check(48);
    }

    // Once scroll_placed is 1, the roll is no longer drawn and keeps its last value.
    if (g.test(49, s.scroll_placed == 1)) goto step_52;
    g.random_draw(50, 300, s.scroll_roll);
step_52:
    g.check(52);

    if (g.test(53, s.potion_placed == 1)) goto step_56;
    g.random_draw(54, 400, s.potion_roll);
step_56:
    g.check(56);

    // The potion shows only when potion_roll is 3. Placing it sets potion_placed, which stops the
    // draw at 54, so the roll stays 3 and the potion is redrawn at the same spot on every tick.
    // Its position is drawn only at first placement.
    if (!g.test(57, s.potion_roll == 3)) goto step_72;
    if (g.test(58, s.potion_placed == 1)) goto step_63;
    g.random_draw(59, 600, s.potion_x);
    g.random_draw(61, 300, s.potion_y);
step_63:
    g.check(63);
    {
        const Number x = s.potion_x, y = s.potion_y;
        // Six columns in colour 9: the two middle columns reach y+9, and the other four reach y+6.
        p.draw_line(x, y, x, y + 6, 9);                  g.check(64);
        p.draw_line(x + 1, y, x + 1, y + 6, 9);          g.check(65);
        p.draw_line(x + 2, y, x + 2, y + 9, 9);          g.check(66);
        p.draw_line(x + 3, y, x + 3, y + 9, 9);          g.check(67);
        p.draw_line(x + 4, y, x + 4, y + 6, 9);          g.check(68);
        p.draw_line(x + 5, y, x + 5, y + 6, 9);          g.check(69);
    }
    s.potion_placed = 1; g.check(70);

step_72:
    if (g.test(72, s.weapon_placed == 1)) goto step_75;
    g.random_draw(73, 200, s.weapon_roll);
step_75:
    g.check(75);

    // The weapon follows the potion's pattern with roll 4 and colour 15. Its last line is a
    // crossbar at y+2, from x-2 to x+2.
    if (!g.test(76, s.weapon_roll == 4)) goto step_92;
    if (g.test(77, s.weapon_placed == 1)) goto step_82;
    g.random_draw(78, 600, s.weapon_x);
    g.random_draw(80, 300, s.weapon_y);
step_82:
    g.check(82);
    {
        const Number x = s.weapon_x, y = s.weapon_y;
        p.draw_line(x, y, x, y + 6, 15);                 g.check(83);
        p.draw_line(x + 1, y, x + 1, y + 9, 15);         g.check(84);
        p.draw_line(x + 2, y, x + 2, y + 6, 15);         g.check(85);
        p.draw_line(x - 2, y + 2, x + 2, y + 2, 15);     g.check(86);
    }
    s.weapon_placed = 1; g.check(89);

step_92:
    // The scroll segments and the pickups run on every tick, whether or not the potion or the
    // weapon showed.
    dark_segment(g);
    light_segment(g);
    pickups(g);

    // The encounter rolls: the devil first, the poltergeist only when no
    // devil was met.
    if (g.test(288, s.devils_banished == 225)) goto step_292;
    // With all 225 devils banished, no devil roll is drawn, and only the poltergeist can be met.
    g.random_draw(289, 6500, s.devil_roll);
    if (g.test(291, s.devil_roll == 1)) return Section::battle_setup;
step_292:
    g.check(292);
    if (g.test(293, s.poltergeists_banished == 57)) goto step_297;
    // Likewise, 57 banished poltergeists skip their roll. With neither encounter, the tick ends in
    // map_loop.
    g.random_draw(294, 9000, s.poltergeist_roll);
    if (g.test(296, s.poltergeist_roll == 1)) return Section::battle_setup;
step_297:
    g.check(297);
    return Section::map_loop;
}

}  // namespace morvane
