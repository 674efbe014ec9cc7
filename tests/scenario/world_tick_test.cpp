/*
 * Tests of the world tick section. Each test seeds the game state, often with new_game_values and
 * quiet_map. It picks a time of day with find_clock so the random draws come out the way it needs,
 * then runs the section with run_from. It then checks the status rows, the page's pixels, the
 * state fields and the traced step numbers. A Draws reset to the same clock repeats the game's
 * draws, so a test can recompute what was rolled. The figure helpers build pixel sets that
 * expect_figure and the first test compare with the page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/draws.h"
#include "tests/support/game_states.h"
#include "tests/support/output_path.h"
#include "tests/support/trace.h"

using morvane::test::Draws;
using morvane::test::find_clock;
using morvane::test::step_range;
using morvane::test::join_steps;
using morvane::test::contains_step;
using morvane::test::new_game_values;
using morvane::test::quiet_map;

namespace morvane {
namespace {

using test::Scenario;

// The steps up to and including the first `step`.
std::vector<int> up_to(const std::vector<int>& steps, int step) {
    // Returns the whole vector when `step` never occurs; otherwise it cuts just after the first
    // match, e.g. {33, 35, 41, 50} with 41 gives {33, 35, 41}.
    auto it = std::find(steps.begin(), steps.end(), step);
    return {steps.begin(), it == steps.end() ? it : it + 1};
}

// Steps 41-48 of a player's anchor at (x, y).
std::set<std::pair<int, int>> player_figure(int x, int y) {
    // Top and bottom rows (y and y+7) span x..x+4, five pixels each; the six rows between span
    // x-1..x+5, seven each; 10 + 42 = 52 pixels.
    std::set<std::pair<int, int>> pixels;
    for (int i = 0; i <= 4; ++i) pixels.insert({x + i, y}), pixels.insert({x + i, y + 7});
    for (int row = 1; row <= 6; ++row)
        for (int i = -1; i <= 5; ++i) pixels.insert({x + i, y + row});
    return pixels;
}

TEST(WorldTick, ANewGamesFirstTickDrawsTheRowsAndThePlayer) {
    // The predicate must draw in the same order and with the same ranges as the tick, or it would
    // judge values the game never sees.
    const std::int64_t ms = find_clock([](Draws& d) {
        const float scroll = d.draw(300), potion = d.draw(400), weapon = d.draw(200);
        const float devil = d.draw(6500), poltergeist = d.draw(9000);
        return scroll > 2 && potion != 3 && weapon != 4 && devil != 1 && poltergeist != 1;
    });
    // Reset to the same clock, so its draws below repeat the rolls the game stored in the state.
    Draws expected;
    expected.reset(ms);

    Scenario sc;
    new_game_values(sc.state);
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    // No keys are scripted, so the run ends when the map loop's first poll finds the script empty.
    const auto outcome = sc.run_from(Section::world_tick);
    EXPECT_TRUE(outcome.script_ran_out);
    sc.write_png(test::output_path("first-tick.png"));

    // A row reads back without its trailing blank, which paints like an empty cell.
    EXPECT_EQ(sc.row_text(1), "devils banished: 0 /225  poltergists banshed  0 /57");
    EXPECT_EQ(sc.row_text(2), "lives left: 12");
    EXPECT_EQ(sc.row_text(3), "mp left: 25   hp left: 10000");
    EXPECT_EQ(sc.row_text(4), "press 1 to choose spells  magic potions left: 0");
    // The text cursor stands after the line end of step 39.
    EXPECT_EQ(sc.platform.screen_page.cursor_row, 5);
    EXPECT_EQ(sc.cell_foreground(1, 1), 15);
    EXPECT_EQ(sc.cell_foreground(4, 47), 15);

    // Below the status rows the page holds the player's figure and nothing else.
    const ScreenPage& page = sc.platform.screen_page;
    const auto figure = player_figure(100, 100);
    int differences = 0;
    // Starting at 4 * cell_height skips the four status rows. `differences++ < 5` still counts
    // every wrong pixel but reports only the first five.
    for (int y = 4 * page.cell_height; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            const int want = figure.count({x, y}) ? 15 : 0;
            if (page.pixel(x, y) != want && differences++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(page.pixel(x, y)) << ", not " << want;
        }
    EXPECT_EQ(differences, 0);

    EXPECT_EQ(sc.state.scroll_roll, expected.draw(300));
    EXPECT_EQ(sc.state.potion_roll, expected.draw(400));
    EXPECT_EQ(sc.state.weapon_roll, expected.draw(200));
    EXPECT_EQ(sc.state.devil_roll, expected.draw(6500));
    EXPECT_EQ(sc.state.poltergeist_roll, expected.draw(9000));
    EXPECT_EQ(sc.state.potion_placed, 0);
    EXPECT_EQ(sc.state.weapon_placed, 0);

    // No object placed; the scroll, potion and weapon boxes on their (0, 0)
    // anchors each pass their first test only; then the map loop's first poll.
    EXPECT_EQ(sc.steps, join_steps({{33}, step_range(35, 39), step_range(41, 48), {50, 51, 52, 54, 55, 56, 73, 74, 75},
                              {229, 257, 258, 270}, {289, 290, 292, 294, 295, 297}, {552, 553, 555}}));
}

// Positive numbers print with a leading space and negative ones with none, as in "lives left: 12"
// against "lives left:-1".
TEST(WorldTick, StatusRowsShowNegativeAndFractionalValues) {
    Scenario sc;
    new_game_values(sc.state);
    sc.state.devils_banished = 224;
    sc.state.poltergeists_banished = 56;
    sc.state.lives = -1;
    sc.state.mp = 2.5f;
    sc.state.hp = -300;
    sc.state.potions = 3;
    sc.run_from(Section::world_tick);
    EXPECT_EQ(sc.row_text(1), "devils banished: 224 /225  poltergists banshed  56 /57");
    EXPECT_EQ(sc.row_text(2), "lives left:-1");
    EXPECT_EQ(sc.row_text(3), "mp left: 2.5   hp left:-300");
    EXPECT_EQ(sc.row_text(4), "press 1 to choose spells  magic potions left: 3");
}

struct WinCase {
    float devils, poltergeists;
    bool victory;
};

TEST(WorldTick, VictoryNeedsBothGoals) {
    // Only exactly 225 and 57 win. 224 or 57.5 fail, since each goal is an equality test.
    const WinCase cases[] = {{225, 57, true}, {225, 0, false}, {0, 57, false}, {224, 57, false}, {225, 57.5f, false}};
    for (const WinCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.devils << " devils, " << c.poltergeists << " poltergeists");
        Scenario sc;
        new_game_values(sc.state);
        sc.state.devils_banished = c.devils;
        sc.state.poltergeists_banished = c.poltergeists;
        // Neither is 1, so neither starts a battle; the checks below see whether they survive a
        // skipped roll.
        sc.state.devil_roll = 7;        // kept when its roll is skipped
        sc.state.poltergeist_roll = 8;
        sc.trace_steps();
        sc.run_from(Section::world_tick);
        const std::vector<int> head = up_to(sc.steps, 41);
        if (c.victory) {
            // Two tests in a row, each with its check; no figure is drawn.
            EXPECT_EQ(up_to(sc.steps, 804), join_steps({{33}, step_range(35, 40), {40, 804}}));
            EXPECT_FALSE(contains_step(sc.steps, 41));
            continue;
        }
        const bool first_holds = c.devils == 225;
        // With 225 devils and 0 poltergeists the first test holds, so 40 appears once before 41.
        // With 0 devils the list goes straight from 39 to 41.
        EXPECT_EQ(head, join_steps({{33}, step_range(35, 39), first_holds ? std::vector<int>{40} : std::vector<int>{}, {41}}));
        EXPECT_FALSE(contains_step(sc.steps, 804));
        // 225 devils: the devil roll is skipped; 57 poltergeists: the
        // poltergeist roll is.
        EXPECT_EQ(contains_step(sc.steps, 288), c.devils == 225);
        EXPECT_EQ(contains_step(sc.steps, 289), c.devils != 225);
        EXPECT_EQ(contains_step(sc.steps, 293), c.poltergeists == 57);
        EXPECT_EQ(contains_step(sc.steps, 294), c.poltergeists != 57);
        if (c.devils == 225) {
            EXPECT_EQ(sc.state.devil_roll, 7);
        }
        if (c.poltergeists == 57) {
            EXPECT_EQ(sc.state.poltergeist_roll, 8);
        }
        EXPECT_TRUE(contains_step(sc.steps, 552));
    }
}

TEST(WorldTick, ADevilRollOfOneStartsABattleWithoutAPoltergeistRoll) {
    const std::int64_t ms = find_clock([](Draws& d) { return d.draw(6500) == 1; });
    Scenario sc;
    new_game_values(sc.state);
    quiet_map(sc.state);
    // A devil battle skips the poltergeist roll, so this value must come back unchanged.
    sc.state.poltergeist_roll = 5;
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    sc.run_from(Section::world_tick);
    EXPECT_EQ(sc.state.devil_roll, 1);
    EXPECT_EQ(sc.state.poltergeist_roll, 5);
    const std::vector<int> tick = up_to(sc.steps, 291);
    // The tick ends on the devil draw (289, 290) and the battle branch (291), never reaching 294
    // or the map loop at 552.
    EXPECT_EQ(std::vector<int>(tick.end() - 3, tick.end()), (std::vector<int>{289, 290, 291}));
    EXPECT_FALSE(contains_step(sc.steps, 294));
    EXPECT_FALSE(contains_step(sc.steps, 552));
}

TEST(WorldTick, APoltergeistRollOfOneStartsABattle) {
    // The devil draw comes first, so it must miss 1 before the poltergeist draw can hit it.
    const std::int64_t ms = find_clock([](Draws& d) { return d.draw(6500) != 1 && d.draw(9000) == 1; });
    Scenario sc;
    new_game_values(sc.state);
    quiet_map(sc.state);
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    sc.run_from(Section::world_tick);
    EXPECT_EQ(sc.state.poltergeist_roll, 1);
    const std::vector<int> tick = up_to(sc.steps, 296);
    // The devil draw misses (289, 290, 292), then the poltergeist draw hits (294, 295, 296).
    EXPECT_EQ(std::vector<int>(tick.end() - 6, tick.end()), (std::vector<int>{289, 290, 292, 294, 295, 296}));
    EXPECT_FALSE(contains_step(sc.steps, 297));
    EXPECT_FALSE(contains_step(sc.steps, 552));
}

// The pixels of steps 64-69 (potion) and 83-86 (weapon).
std::set<std::pair<int, int>> potion_figure(int x, int y) {
    std::set<std::pair<int, int>> pixels;
    // Six columns; the middle two (i = 2 and 3) are ten pixels tall, the others seven.
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= ((i == 2 || i == 3) ? 9 : 6); ++j) pixels.insert({x + i, y + j});
    return pixels;
}
std::set<std::pair<int, int>> weapon_figure(int x, int y) {
    std::set<std::pair<int, int>> pixels;
    // Side columns seven tall, the centre column ten tall, and a five-pixel bar across row y+2.
    for (int j = 0; j <= 6; ++j) pixels.insert({x, y + j}), pixels.insert({x + 2, y + j});
    for (int j = 0; j <= 9; ++j) pixels.insert({x + 1, y + j});
    for (int i = -2; i <= 2; ++i) pixels.insert({x + i, y + 2});
    return pixels;
}

void expect_figure(const Scenario& sc, const std::set<std::pair<int, int>>& pixels, int colour) {
    for (const auto& [x, y] : pixels) EXPECT_EQ(sc.platform.screen_page.pixel(x, y), colour) << x << ", " << y;
}

TEST(WorldTick, ARollOfThreePlacesAPotionThatStaysWhereItIs) {
    // The player stands away from the (0, 0) boxes; no weapon.
    float px = 0, py = 0;
    // Draws in tick order: the potion roll, its x from 600 and y from 300, then devil and
    // poltergeist for two ticks, because a second tick is run. The bounds keep the potion clear of
    // the player and of the (0, 0) boxes.
    const std::int64_t ms = find_clock([&](Draws& d) {
        if (d.draw(400) != 3) return false;
        px = d.draw(600);
        py = d.draw(300);
        return px >= 20 && px <= 560 && py >= 60 && d.draw(6500) != 1 && d.draw(9000) != 1 &&
               d.draw(6500) != 1 && d.draw(9000) != 1;
    });
    Scenario sc;
    new_game_values(sc.state);
    sc.state.player_x = 630;
    sc.state.player_y = 340;
    sc.state.scroll_placed = 1;
    sc.state.weapon_placed = 1;
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    // At the first poll of the map loop: the figure moves, and the poll that
    // reads the key is the 6000th.
    sc.then([&sc] {
        // Clearing here means the first 33 found below starts the second tick, not the first.
        sc.steps.clear();
        sc.state.player_x = 629;
        sc.state.poll_count = 5999;
    });
    sc.press("x");
    sc.run_from(Section::world_tick);
    EXPECT_EQ(sc.state.potion_x, px);
    EXPECT_EQ(sc.state.potion_y, py);
    EXPECT_EQ(sc.state.potion_placed, 1);
    EXPECT_EQ(sc.state.potion_roll, 3);
    expect_figure(sc, potion_figure(static_cast<int>(px), static_cast<int>(py)), 9);
    expect_figure(sc, player_figure(629, 340), 15);
    // The second tick's steps: no potion roll, the potion drawn again.
    const auto tick = std::find(sc.steps.begin(), sc.steps.end(), 33);
    ASSERT_NE(tick, sc.steps.end());
    const std::vector<int> second = up_to(std::vector<int>(tick, sc.steps.end()), 75);
    // The first 14 steps are 33, 35-39 and 41-48, i.e. 1 + 5 + 8, which both ticks share; the
    // comparison begins after them.
    ASSERT_GE(second.size(), 14u);
    EXPECT_EQ(std::vector<int>(second.begin() + 14, second.end()),
              join_steps({{49, 52, 53, 56, 57, 58, 63}, step_range(64, 70), {72, 75}}));
}

TEST(WorldTick, ARollOfFourPlacesAWeapon) {
    float wx = 0, wy = 0;
    const std::int64_t ms = find_clock([&](Draws& d) {
        if (d.draw(200) != 4) return false;
        wx = d.draw(600);
        wy = d.draw(300);
        return wy >= 60 && d.draw(6500) != 1 && d.draw(9000) != 1;
    });
    Scenario sc;
    new_game_values(sc.state);
    sc.state.player_x = 630;
    sc.state.player_y = 340;
    sc.state.scroll_placed = 1;
    sc.state.potion_placed = 1;
    // A potion already placed at (400, 400) means the tick only draws it, and the weapon roll is
    // the one under test.
    sc.state.potion_x = sc.state.potion_y = 400;
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    sc.run_from(Section::world_tick);
    EXPECT_EQ(sc.state.weapon_x, wx);
    EXPECT_EQ(sc.state.weapon_y, wy);
    EXPECT_EQ(sc.state.weapon_placed, 1);
    expect_figure(sc, weapon_figure(static_cast<int>(wx), static_cast<int>(wy)), 15);
    // Cut at step 89, after skipping the same 14 opening steps, so only the object part of the
    // tick is compared.
    const std::vector<int> tick = up_to(sc.steps, 89);
    ASSERT_GE(tick.size(), 14u);
    EXPECT_EQ(std::vector<int>(tick.begin() + 14, tick.end()),
              join_steps({{49, 52, 53, 56}, step_range(73, 76), step_range(78, 86), {89}}));
}

TEST(WorldTick, FiguresOffTheScreenAreClipped) {
    Scenario sc;
    new_game_values(sc.state);
    sc.state.player_x = -3;
    sc.state.player_y = 346;
    // With every object already placed nothing is rolled, and the fixed positions below decide the
    // clipping.
    sc.state.scroll_placed = sc.state.potion_placed = sc.state.weapon_placed = 1;
    sc.state.potion_roll = 3;
    sc.state.potion_x = 637;
    sc.state.potion_y = -5;
    sc.run_from(Section::world_tick);
    const ScreenPage& page = sc.platform.screen_page;
    // The player's top row spans x = -3..1 at y = 346, so only columns 0 and 1 show. Row y+3 = 349
    // spans -4..2 and includes column 1.
    EXPECT_EQ(page.pixel(0, 346), 15);
    EXPECT_EQ(page.pixel(1, 349), 15);
    // The potion at (637, -5): column 639 is i = 2, ten tall, covering y = -5..4, so y = 4 is its
    // last pixel. Column 637 is seven tall and ends at y = 1.
    EXPECT_EQ(page.pixel(639, 4), 9);
    EXPECT_EQ(page.pixel(637, 1), 9);
}

}  // namespace
}  // namespace morvane
