// Steps 9 to 16: the title, the menu and its key loop.
#include "game/game.h"

namespace morvane {

Section title_menu(Game& g) {
    GameState& s = g.s;
    g.print(9, {"Morvane version 2"});
    g.print(10, {"1 - load game"});
    g.print(11, {"2 - new game"});
step_12:
    g.check(12);
    s.key = g.p.read_key(); g.check(13);
    if (g.test(14, s.key == "1")) return Section::load_game;
    if (g.test(15, s.key == "2")) return Section::new_game;
    // Step 16 ends the loop.
    goto step_12;
}

}  // namespace morvane
