#pragma once
// The segments of the world tick that stand in files of their own: the two
// scroll segments (steps 92-156 and 157-227) and the pickups (228-287).
// Each runs its steps and falls through to the next segment.

#include "game/game.h"

namespace morvane {

void dark_segment(Game& g);   // steps 92-156
void light_segment(Game& g);  // steps 157-227
void pickups(Game& g);        // steps 228-287

}  // namespace morvane
