#pragma once
// The two enemy figures as horizontal runs, one step each: as the battle
// round draws them, and as the dark-magic cast draws them, 7 pixels further
// left under steps of its own, with one run more for the devil.

#include <array>
#include <span>

#include "game/game.h"

namespace morvane::enemy_figures {

struct Run {
    int step;
    float x1, x2, y;
};

// Each run is drawn with draw_line(x1, y, x2, y, colour), then its step's
// event check.
inline void draw_runs(Game& g, std::span<const Run> runs, int colour) {
    for (const Run& r : runs) {
        g.p.draw_line(r.x1, r.y, r.x2, r.y, colour);
        g.check(r.step);
    }
}

constexpr int poltergeist_colour = 5;
constexpr int devil_colour = 4;

// The battle round's figures.
constexpr std::array<Run, 15> poltergeist_runs = {{
    {350, 160, 163, 25},
    {351, 158, 164, 26},
    {352, 156, 166, 27},
    {353, 153, 169, 28},
    {354, 149, 171, 29},
    {355, 148, 173, 30},
    {356, 146, 176, 31},
    {357, 143, 179, 32},
    {358, 145, 177, 33},
    {359, 146, 176, 34},
    {360, 146, 176, 35},
    {361, 146, 176, 36},
    {362, 149, 173, 37},
    {363, 151, 174, 38},
    {364, 151, 174, 39},
}};

constexpr std::array<Run, 24> devil_runs = {{
    {367, 150, 154, 25},
    {368, 180, 184, 25},
    {369, 150, 154, 26},
    {370, 180, 184, 26},
    {371, 150, 154, 27},
    {372, 180, 184, 27},
    {373, 150, 154, 28},
    {374, 180, 184, 28},
    {375, 160, 176, 29},
    {376, 150, 154, 29},
    {377, 180, 184, 29},
    {378, 158, 178, 29},  // covers the run of step 375; both are drawn
    {379, 150, 154, 30},
    {380, 180, 184, 30},
    {381, 156, 179, 30},
    {382, 150, 184, 31},
    {383, 150, 184, 32},
    {384, 150, 184, 33},
    {385, 150, 184, 34},
    {386, 162, 168, 35},
    {387, 162, 168, 36},
    {388, 162, 168, 37},
    {389, 162, 168, 38},
    {390, 163, 167, 39},
}};

// The dark-magic cast's figures: each run of the battle round's moved 7
// pixels left, in the same order.
constexpr std::array<Run, 15> moved_poltergeist_runs = {{
    {471, 153, 156, 25},
    {472, 151, 157, 26},
    {473, 149, 159, 27},
    {474, 146, 162, 28},
    {475, 142, 164, 29},
    {476, 141, 166, 30},
    {477, 139, 169, 31},
    {478, 136, 172, 32},
    {479, 138, 170, 33},
    {480, 139, 169, 34},
    {481, 139, 169, 35},
    {482, 139, 169, 36},
    {483, 142, 166, 37},
    {484, 144, 167, 38},
    {485, 144, 167, 39},
}};

constexpr std::array<Run, 25> moved_devil_runs = {{
    {489, 143, 147, 25},
    {490, 173, 177, 25},
    {491, 143, 147, 26},
    {492, 173, 177, 26},
    {493, 143, 147, 27},
    {494, 173, 177, 27},
    {495, 143, 147, 28},
    {496, 173, 177, 28},
    {497, 153, 169, 29},
    {498, 143, 147, 29},
    {499, 173, 177, 29},
    {500, 151, 171, 29},  // covers the run of step 497; both are drawn
    {501, 143, 147, 30},
    {502, 173, 177, 30},
    {503, 149, 172, 30},
    {504, 143, 177, 31},
    {505, 143, 177, 32},
    {506, 143, 177, 33},
    {507, 143, 177, 34},
    {508, 155, 161, 34},  // the devil's run more, inside the run of step 507
    {509, 155, 161, 35},
    {510, 155, 161, 36},
    {511, 155, 161, 37},
    {512, 155, 161, 38},
    {513, 156, 160, 39},
}};

}  // namespace morvane::enemy_figures
