// Steps 17 to 24: ask for the save file's name, open it and read the
// player's four stored values.
#include "game/game.h"
#include "game/save_file.h"

namespace morvane {

Section load_game(Game& g) {
    GameState& s = g.s;
    g.check(17);
    g.line_input(18, "enter saved file name", s.save_name);
    g.p.open_file(s.save_name, Game::save_file_number); g.check(19);
    g.read(20, save_file::lives_position, s.lives);
    g.read(21, save_file::brute_ap_position, s.brute_ap);
    g.read(22, save_file::potions_position, s.potions);
    g.read(23, save_file::mp_position, s.mp);
    // Step 24: the jump to the world tick.
    return Section::world_tick;
}

}  // namespace morvane
