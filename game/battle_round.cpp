// Steps 299-318: the enemy's stats; steps 319-408: one battle round (stun,
// poison, the figure, the strike and the life loss).
#include "game/enemy_figures.h"
#include "game/banish.h"
#include "game/game.h"

namespace morvane {

Section battle_setup(Game& g) {
    GameState& s = g.s;
    g.check(299);
    s.enemy_colour = 7; g.check(300);
    if (g.test(302, s.poltergeist_roll == 1)) {
        g.random_draw(304, 8500, s.poltergeist_hp);
        g.random_draw(306, 1500, s.poltergeist_damage);
    }
    if (g.test(311, s.devil_roll == 1)) {
        g.random_draw(313, 5500, s.devil_hp);
        g.random_draw(315, 3000, s.devil_damage);
    }
    return Section::battle_round;
}

Section battle_round(Game& g) {
    GameState& s = g.s;
    g.check(319);

    // The stun counts down before it is tested, so "psy" skips four strikes.
    if (g.test(320, s.psy_applied == 1)) {
        s.enemy_colour = 9; g.check(321);
        if (!g.test(322, s.stun_turns == 0)) {
            s.stun_turns = s.stun_turns - 1; g.check(323);
        }
        g.check(324);
    }

    // The poison comes after the stun, so its colour wins.
    if (g.test(326, s.poisoned == 1)) {
        s.enemy_colour = 2; g.check(327);
        if (g.test(328, s.devil_roll == 1)) { s.devil_hp = s.devil_hp - 256; g.check(328); }
        if (g.test(329, s.poltergeist_roll == 1)) { s.poltergeist_hp = s.poltergeist_hp - 256; g.check(329); }
        if (g.test(330, s.devil_roll == 1) && g.test(331, s.devil_hp <= 0)) {
            return banish(g, 332, s.devils_banished, 333, s.devil_roll);
        }
        if (g.test(338, s.poltergeist_roll == 1) && g.test(339, s.poltergeist_hp <= 0)) {
            return banish(g, 340, s.poltergeists_banished, 341, s.poltergeist_roll);
        }
    }

    g.p.clear_screen(); g.check(348);
    if (g.test(349, s.poltergeist_roll == 1))
        enemy_figures::draw_runs(g, enemy_figures::poltergeist_runs, enemy_figures::poltergeist_colour);
    if (g.test(366, s.devil_roll == 1))
        enemy_figures::draw_runs(g, enemy_figures::devil_runs, enemy_figures::devil_colour);

    // A stunned enemy does not strike, and the hit points are not tested.
    if (g.test(392, s.stun_turns > 0)) return Section::battle_status;
    if (g.test(393, s.devil_roll == 1)) { s.hp = s.hp - s.devil_damage; g.check(393); }
    if (g.test(394, s.poltergeist_roll == 1)) { s.hp = s.hp - s.poltergeist_damage; g.check(394); }
    if (!g.test(395, s.hp <= 0)) return Section::battle_status;

    // A chosen "rev" spell revives for one magic point and keeps the life
    // when it brings the hit points above 0.
    if (g.test(396, s.mp <= 0)) goto step_401;
    if (g.test(397, s.light_type_name == "rev")) {
        s.hp = 0;                  g.check(398);
        s.hp = s.hp + s.light_ap;  g.check(399);
        s.mp = s.mp - 1;           g.check(400);
        if (g.test(400, s.hp > 0)) return Section::battle_status;
    }
step_401:
    g.check(401);

    s.lives = s.lives - 1; g.check(403);
    s.hp = 10000;          g.check(404);
    s.poltergeist_roll = 0; g.check(405);
    s.devil_roll = 0;       g.check(405);
    s.poisoned = 0;         g.check(405);
    s.psy_applied = 0;      g.check(405);
    s.stun_turns = 0;       g.check(405);
    if (g.test(406, s.lives == -1)) return Section::game_over;
    return Section::world_tick;
}

}  // namespace morvane
