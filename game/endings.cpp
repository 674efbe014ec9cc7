#include "game/game.h"

namespace morvane {

void game_over(Game& g) { g.p.end_program(); }

void victory(Game& g) { g.p.end_program(); }

}  // namespace morvane
