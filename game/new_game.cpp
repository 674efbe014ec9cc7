// Steps 25 to 32: ask for the save file's name, open (or create) it and
// store the start values; potions and the spell book stay as they are.
#include "game/game.h"
#include "game/save_file.h"

namespace morvane {

Section new_game(Game& g) {
    GameState& s = g.s;
    g.check(25);
    g.line_input(26, "enter a save file name", s.save_name);
    g.p.open_file(s.save_name, Game::save_file_number); g.check(27);
    g.write(28, save_file::lives_position, s.lives);
    g.write(29, save_file::mp_position, s.mp);
    g.write(30, save_file::brute_ap_position, s.brute_ap);
    // Steps 31 and 32 are empty; the world tick follows.
    return Section::world_tick;
}

}  // namespace morvane
