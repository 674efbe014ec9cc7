#pragma once
// The two enemy figures as horizontal runs, each drawn by one step with
// draw_line(x1, y, x2, y, colour). The battle round draws them as they stand;
// the dark-magic animation draws each run 7 pixels further left under its own
// step, and adds one run to the devil.

#include <array>

namespace morvane::enemy_figures {

struct Run {
    int step;       // the battle round's step
    int anim_step;  // the dark-magic animation's step
    float x1, x2, y;
};

constexpr float anim_shift = 7;

constexpr int poltergeist_colour = 5;
constexpr std::array<Run, 15> poltergeist_runs = {{
    {350, 471, 160, 163, 25},
    {351, 472, 158, 164, 26},
    {352, 473, 156, 166, 27},
    {353, 474, 153, 169, 28},
    {354, 475, 149, 171, 29},
    {355, 476, 148, 173, 30},
    {356, 477, 146, 176, 31},
    {357, 478, 143, 179, 32},
    {358, 479, 145, 177, 33},
    {359, 480, 146, 176, 34},
    {360, 481, 146, 176, 35},
    {361, 482, 146, 176, 36},
    {362, 483, 149, 173, 37},
    {363, 484, 151, 174, 38},
    {364, 485, 151, 174, 39},
}};

constexpr int devil_colour = 4;
constexpr std::array<Run, 24> devil_runs = {{
    {367, 489, 150, 154, 25},
    {368, 490, 180, 184, 25},
    {369, 491, 150, 154, 26},
    {370, 492, 180, 184, 26},
    {371, 493, 150, 154, 27},
    {372, 494, 180, 184, 27},
    {373, 495, 150, 154, 28},
    {374, 496, 180, 184, 28},
    {375, 497, 160, 176, 29},
    {376, 498, 150, 154, 29},
    {377, 499, 180, 184, 29},
    {378, 500, 158, 178, 29},  // covers the run of step 375; both are drawn
    {379, 501, 150, 154, 30},
    {380, 502, 180, 184, 30},
    {381, 503, 156, 179, 30},
    {382, 504, 150, 184, 31},
    {383, 505, 150, 184, 32},
    {384, 506, 150, 184, 33},
    {385, 507, 150, 184, 34},
    {386, 509, 162, 168, 35},
    {387, 510, 162, 168, 36},
    {388, 511, 162, 168, 37},
    {389, 512, 162, 168, 38},
    {390, 513, 163, 167, 39},
}};

// The animation's extra devil run, drawn as it stands (not shifted) after the
// run of step 385; it lies inside that run's shifted pixels.
constexpr int devil_extra_step = 508;
constexpr float devil_extra_x1 = 155, devil_extra_x2 = 161, devil_extra_y = 34;
constexpr int devil_extra_after_step = 385;

}  // namespace morvane::enemy_figures
