// Steps 1 to 8: the screen mode and the start values.
#include "game/game.h"

namespace morvane {

Section opening(Game& g) {
    GameState& s = g.s;
    g.p.set_screen_mode(9); g.check(1);
    s.player_x = 100;       g.check(2);
    s.player_y = 100;       g.check(3);
    s.hp = 10000;           g.check(4);
    s.mp = 25;              g.check(5);
    s.brute_ap = 100;       g.check(6);
    s.lives = 12;           g.check(7);
    // Step 8 stores a Number that nothing reads.
    g.check(8);
    return Section::title_menu;
}

}  // namespace morvane
