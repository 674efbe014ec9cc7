// The battle status display: the enemy line in its colour, the eight status
// rows, and the scroll that the last line end makes.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/enemy_figures.h"
#include "tests/support/game_states.h"
#include "tests/support/output_path.h"
#include "tests/support/scenario.h"

using morvane::Section;
using morvane::test::devil_battle;
using morvane::test::output_path;
using morvane::test::Scenario;

namespace {

// Fresh game values with the enemy line's colour set to 7, so that each case starts from the same
// screen colours and then changes only what it tests.
void start_values(morvane::GameState& s) {
    morvane::test::new_game_values(s);
    s.enemy_colour = 7;
}

// The six key lines expected on rows 18 to 23 in this order. The potion count reads 0 here; the
// case that sets three potions checks its own row 19.
const std::vector<std::string> help_rows = {
    "z - use light magic",
    "x - use magic potion  magic potions left: 0",
    "m - use dark magic",
    "space - attack with brute force",
    "b - run",
    "v - choose spells",
};

}  // namespace

// Row 1 holds the enemy line, row 2 the figure, and rows 16 to 23 the eight status rows. The line
// end after the last row scrolled the page, so the cursor waits at row 24, column 1.
TEST(BattleStatus, DevilBattlePageWithTheFigureScrolledUp) {
    Scenario sc;
    devil_battle(sc.state, 4000, 0);
    sc.run_from(Section::battle_round);
    sc.write_png(output_path("devil-battle.png"));

    // Indexed by screen row 1 to 25, with index 0 unused. Any row not filled in below must read as
    // empty.
    std::vector<std::string> expected(26);
    expected[1] = "Devil ( 0 / 225) HP: 4000";
    expected[16] = "HP: 10000 dark spell AP: 0  dark magic type:";
    expected[17] = "MP: 25  light magic type:";
    // The help lines fill rows 18 to 23, directly under the two value rows.
    for (std::size_t i = 0; i < help_rows.size(); ++i) expected[18 + i] = help_rows[i];
    for (int row = 1; row <= 25; ++row) {
        if (row == 2) continue;  // the figure's cells; checked by pixel below
        EXPECT_EQ(sc.row_text(row), expected[static_cast<std::size_t>(row)]) << "row " << row;
    }
    // The enemy line, the first status row and the last help row all carry foreground 7.
    EXPECT_EQ(sc.cell_foreground(1, 1), 7);
    EXPECT_EQ(sc.cell_foreground(16, 1), 7);
    EXPECT_EQ(sc.cell_foreground(23, 1), 7);
    EXPECT_EQ(sc.platform.screen_page.cursor_row, 24);
    EXPECT_EQ(sc.platform.screen_page.cursor_column, 1);

    // The figure stands 14 pixel rows higher; its rows 25 to 27 were under
    // the enemy line's cells and are gone.
    std::set<std::pair<int, int>> figure;
    // Only runs at pixel row 28 or below survive the 14-pixel shift; a run at y 30, for example,
    // is expected at y 16. Each run covers x1 to x2 inclusive.
    for (const auto& r : morvane::enemy_figures::devil_runs)
        if (r.y >= 28)
            for (int x = static_cast<int>(r.x1); x <= static_cast<int>(r.x2); ++x)
                figure.insert({x, static_cast<int>(r.y) - 14});
    std::set<std::pair<int, int>> red;
    const morvane::ScreenPage& page = sc.platform.screen_page;
    // Scans the top 15 text rows of 14 pixels each, 210 pixel rows across 640 columns. Because the
    // two sets must be equal, a stray devil-coloured pixel fails the test just as a missing one
    // does.
    for (int y = 0; y < 15 * 14; ++y)
        for (int x = 0; x < 640; ++x)
            if (page.pixel(x, y) == morvane::enemy_figures::devil_colour) red.insert({x, y});
    EXPECT_EQ(red, figure);
}

// The enemy line prints the name and the count of banished poltergeists as shown. This test checks
// only that each surviving run pixel has the poltergeist colour; it does not check for stray
// pixels.
TEST(BattleStatus, PoltergeistFigureAlsoScrollsUp) {
    Scenario sc;
    start_values(sc.state);
    sc.state.poltergeist_roll = 1;
    sc.state.poltergeist_hp = 812;
    sc.state.poltergeists_banished = 56;
    sc.state.enemy_colour = 7;
    sc.run_from(Section::battle_round);
    EXPECT_EQ(sc.row_text(1), "Poultergist ( 56 / 57) HP: 812");
    const morvane::ScreenPage& page = sc.platform.screen_page;
    for (const auto& r : morvane::enemy_figures::poltergeist_runs) {
        if (r.y < 28) continue;
        for (int x = static_cast<int>(r.x1); x <= static_cast<int>(r.x2); ++x)
            EXPECT_EQ(page.pixel(x, static_cast<int>(r.y) - 14), morvane::enemy_figures::poltergeist_colour)
                << x << "," << r.y;
    }
}

// The enemy line's colour: 7 fresh, 9 after "psy", 2 after "psn" whatever
// came first; the status rows are always 7.
struct ColourCase {
    // Used as 0 or 1 flags; colour is the expected foreground of the enemy line.
    float psy_applied, poisoned;
    int colour;
};

class EnemyLineColour : public testing::TestWithParam<ColourCase> {};

// Only the enemy line follows the spells. The status row and the page's foreground left after the
// screen both stay 7, so later text is not drawn in the spell colour.
TEST_P(EnemyLineColour, FollowsTheDarkSpells) {
    const ColourCase& c = GetParam();
    Scenario sc;
    devil_battle(sc.state, 4000, 0);
    sc.state.psy_applied = c.psy_applied;
    sc.state.poisoned = c.poisoned;
    sc.run_from(Section::battle_round);
    EXPECT_EQ(sc.cell_foreground(1, 1), c.colour);
    EXPECT_EQ(sc.cell_foreground(16, 1), 7);
    EXPECT_EQ(sc.platform.screen_page.foreground, 7);
}

// The last case, with both spells set, shows that poison's colour 2 wins over psy's 9.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyLineColour,
                         testing::Values(ColourCase{0, 0, 7}, ColourCase{1, 0, 9}, ColourCase{0, 1, 2},
                                         ColourCase{1, 1, 2}));

// The texts of the finished screen for values of every kind.
struct TextCase {
    // The case's name is used both by PrintTo and by the test-name generator below, so it must be
    // a valid, unique identifier.
    const char* name;
    // Runs after start_values and changes only what the case needs.
    std::function<void(morvane::GameState&)> prepare;
    // Pairs of a screen row and its expected text. Rows not listed go unchecked, apart from 24 and
    // 25.
    std::vector<std::pair<int, std::string>> rows;
};
// Lets the test framework print a failing case by its name instead of dumping the raw bytes of the
// struct.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }


class StatusTexts : public testing::TestWithParam<TextCase> {};

TEST_P(StatusTexts, ReadAsPrinted) {
    const TextCase& c = GetParam();
    Scenario sc;
    start_values(sc.state);
    c.prepare(sc.state);
    // Must run before run_from so that sc.steps records the event checks; the first one recorded
    // is step 409.
    sc.trace_steps();
    sc.run_from(Section::battle_status);
    for (const auto& [row, text] : c.rows) EXPECT_EQ(sc.row_text(row), text) << "row " << row;
    EXPECT_EQ(sc.row_text(24), "");
    EXPECT_EQ(sc.row_text(25), "");
    EXPECT_EQ(sc.steps.front(), 409);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatusTexts,
    testing::Values(
        TextCase{"devil",
                 [](morvane::GameState& s) {
                     s.devil_roll = 1;
                     s.devils_banished = 3;
                     s.devil_hp = 2345;
                     s.hp = 7655;
                 },
                 {{1, "Devil ( 3 / 225) HP: 2345"},
                  {2, ""},
                  {16, "HP: 7655 dark spell AP: 0  dark magic type:"},
                  {17, "MP: 25  light magic type:"},
                  {18, "z - use light magic"},
                  {23, "v - choose spells"}}},
        TextCase{"both_enemies",
                 [](morvane::GameState& s) {
                     // With both rolls set, the devil line takes row 1, the poltergeist line row
                     // 2, and row 3 stays empty.
                     s.devil_roll = 1;
                     s.poltergeist_roll = 1;
                     s.devil_hp = 10;
                     s.poltergeist_hp = 20;
                 },
                 {{1, "Devil ( 0 / 225) HP: 10"}, {2, "Poultergist ( 0 / 57) HP: 20"}, {3, ""}, {16, "HP: 10000 dark spell AP: 0  dark magic type:"}}},
        TextCase{"no_enemy", [](morvane::GameState&) {},
                 {{1, ""}, {2, ""}, {15, ""}, {16, "HP: 10000 dark spell AP: 0  dark magic type:"}, {23, "v - choose spells"}}},
        TextCase{"chosen_spells_and_odd_numbers",
                 [](morvane::GameState& s) {
                     s.devil_roll = 1;
                     // Negative numbers print with no space after the colon ("HP:-3", "MP:-1").
                     // 12345678 keeps seven significant digits as "1.234568E+07". The spell type
                     // names follow their colons directly.
                     s.devil_hp = -3;
                     s.hp = 12345678;
                     s.mp = -1;
                     s.potions = 3;
                     s.dark_ap = 1234;
                     s.dark_type_name = "psy";
                     s.light_type_name = "rev";
                 },
                 {{1, "Devil ( 0 / 225) HP:-3"},
                  {16, "HP: 1.234568E+07 dark spell AP: 1234  dark magic type:psy"},
                  {17, "MP:-1  light magic type:rev"},
                  {19, "x - use magic potion  magic potions left: 3"}}}),
    [](const testing::TestParamInfo<TextCase>& case_info) { return std::string(case_info.param.name); });
