#include "game/game.h"

namespace morvane {

Section new_game(Game& g) { g.check(25); return Section::world_tick; }

}  // namespace morvane
