#include "game/game.h"

namespace morvane {

Section title_menu(Game& g) {
    for (;;) {
        g.check(12);
        g.s.key = g.p.read_key(); g.check(13);
    }
}

}  // namespace morvane
