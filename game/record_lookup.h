#pragma once

#include "game/game.h"

namespace morvane {

// Steps 652-760 of the spell-book screen: read the spell record before
// book_pos and name it when it is a dark or a light spell.
void record_lookup(Game& g);

}  // namespace morvane
