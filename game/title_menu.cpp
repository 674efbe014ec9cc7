#include "game/game.h"

namespace morvane {

Section title_menu(Game& g) {
    for (;;) {
        g.check(12);
        g.s.key = g.p.read_key(); g.check(13);
    }
}

Section load_game(Game& g) { g.check(17); return Section::world_tick; }

Section new_game(Game& g) { g.check(25); return Section::world_tick; }

}  // namespace morvane
