#include "game/game.h"

namespace morvane {

Section battle_setup(Game& g) {
    g.check(0);  // not built yet
    return Section::title_menu;
}

Section battle_round(Game& g) {
    g.check(0);  // not built yet
    return Section::title_menu;
}

}  // namespace morvane
