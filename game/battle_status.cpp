#include "game/game.h"

namespace morvane {

Section battle_status(Game& g) {
    g.check(0);  // not built yet
    return Section::title_menu;
}

}  // namespace morvane
