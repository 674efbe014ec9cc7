// Steps 552-566: the map loop. A busy poll of the keyboard that moves the
// player's anchor by one pixel per key, opens the spell book on "1", and
// goes back to the world tick after 6000 counted polls.
#include "game/game.h"

namespace morvane {

Section map_loop(Game& g) {
    GameState& s = g.s;
    g.check(552);
step_553:
    g.check(553);
    s.key = g.p.read_key(); g.check(555);
    if (g.test(556, s.key == "8")) { s.player_y = s.player_y - 1; g.check(556); }
    if (g.test(557, s.key == "2")) { s.player_y = s.player_y + 1; g.check(557); }
    if (g.test(558, s.key == "4")) { s.player_x = s.player_x - 1; g.check(558); }
    if (g.test(559, s.key == "6")) { s.player_x = s.player_x + 1; g.check(559); }
    // "1" keeps from_battle and the count as they are.
    if (g.test(560, s.key == "1")) return Section::spell_screen;
    s.from_battle = 0; g.check(561);
    s.poll_count = s.poll_count + 1; g.check(562);
    if (g.test(563, s.poll_count == 6000)) {
        s.poll_count = 0; g.check(563);
        goto step_565;
    }
    goto step_553;
step_565:
    g.check(565);
    return Section::world_tick;
}

}  // namespace morvane
