// Steps 409-423: the enemy line in its colour and the eight status rows.
// The last line end scrolls the view by one row, figure included.
#include "game/game.h"

namespace morvane {

Section battle_status(Game& g) {
    GameState& s = g.s;
    const auto N = Game::num;
    g.check(409);
    g.p.locate_cursor(2, 1); g.check(410);
    g.p.set_color(Platform::round_to_integer(s.enemy_colour)); g.check(411);
    if (g.test(412, s.devil_roll == 1))
        g.print(412, {"Devil (", N(s.devils_banished), "/ 225) HP:", N(s.devil_hp)});
    if (g.test(413, s.poltergeist_roll == 1))
        g.print(413, {"Poultergist (", N(s.poltergeists_banished), "/ 57) HP:", N(s.poltergeist_hp)});
    g.p.set_color(7); g.check(414);
    g.p.locate_cursor(17, 1); g.check(415);
    g.print(416, {"HP:", N(s.hp), "dark spell AP:", N(s.dark_ap), " dark magic type:", s.dark_type_name});
    g.print(417, {"MP:", N(s.mp), " light magic type:", s.light_type_name});
    g.print(418, {"z - use light magic"});
    g.print(419, {"x - use magic potion  magic potions left:", N(s.potions)});
    g.print(420, {"m - use dark magic"});
    g.print(421, {"space - attack with brute force"});
    g.print(422, {"b - run"});
    g.print(423, {"v - choose spells"});
    return Section::battle_keys;
}

}  // namespace morvane
