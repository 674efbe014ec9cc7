// Steps 797 to 811: game over and victory. Both store 12 lives, close the
// save file and end the program.
#include "game/game.h"
#include "game/save_file.h"

namespace morvane {

// Writes 12 lives so that loading this save later starts with a full count; the other stored
// values are not rewritten here.
void game_over(Game& g) {
    GameState& s = g.s;
    g.check(797);
    g.p.clear_screen();                                   g.check(798);
    g.print(799, {"You are out of lives. Game over. :("});
    s.lives = 12;                                         g.check(800);
    g.write(801, save_file::lives_position, s.lives);
    // File 1 is closed after the write, so the lives value is stored before the program ends.
    g.p.close_file(1);                                    g.check(802);
    g.p.end_program();  // 803
}

// Same ending as game_over but with a tune; lives are reset to 12 even though the player won.
void victory(Game& g) {
    GameState& s = g.s;
    g.check(804);
    g.p.clear_screen();                                   g.check(805);
    g.print(806, {"You have won! all devils have been banished!"});
    g.p.play_music("acaddegccc");                         g.check(807);
    s.lives = 12;                                         g.check(808);
    g.write(809, save_file::lives_position, s.lives);
    g.p.close_file(1);                                    g.check(810);
    g.p.end_program();  // 811
}

}  // namespace morvane
