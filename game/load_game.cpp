#include "game/game.h"

namespace morvane {

Section load_game(Game& g) { g.check(17); return Section::world_tick; }

}  // namespace morvane
