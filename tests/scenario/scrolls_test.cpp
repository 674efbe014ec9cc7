/*
 * Tests the world tick's two scroll segments, dark for roll 1 and light for roll 2. Each test has
 * find_clock search for a time of day whose draws, taken in the game's order, give a wanted spell
 * from roll_spell. It then sets up a quiet map, runs one world tick and checks the state, the
 * scroll's figure and the traced steps 92 to 227 against segment_steps. Since a predicate's draws
 * must follow the order in which the game makes them, the encounter draws in no_encounter always
 * come after the spell's.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/spell_names.h"
#include "tests/support/scenario.h"
#include "tests/support/draws.h"
#include "tests/support/game_states.h"
#include "tests/support/trace.h"

using morvane::test::Draws;
using morvane::test::find_clock;
using morvane::test::roll_spell;
using morvane::test::RolledSpell;
using morvane::test::within;

namespace morvane {
namespace {

using test::Scenario;

// True only when neither draw is 1. Both draws are always made, because && stops early only on a
// first draw of 1, and that case fails anyway.
bool no_encounter(Draws& d) { return d.draw(6500) != 1 && d.draw(9000) != 1; }

// The steps that a segment reports for a spell, from its first step
// (92 or 157) on.
std::vector<int> segment_steps(bool light, bool place, const RolledSpell& s) {
    // The light segment's steps are the dark ones shifted by this offset, up to its power loop.
    const int o = light ? 65 : 0;  // 157 - 92; the light segment has two more draws
    std::vector<int> v = {92 + o};
    // A spell rolled for a scroll already placed reports 93; a placement reports 94 to 98 instead.
    if (!place) v.push_back(93 + o);
    if (place) v.insert(v.end(), {94 + o, 95 + o, 96 + o, 97 + o, 98 + o});
    const int loop = light ? 166 : 100;
    v.push_back(light ? 164 : 99);
    // Each power draw adds three steps, and a test step comes between draws but not after the
    // last. For ap_draws 2 in the dark segment this gives 100, 101, 102, 103, 100, 101, 102.
    for (int i = 0; i < s.ap_draws; ++i) {
        v.insert(v.end(), {loop, loop + 1, loop + 2});
        if (i + 1 < s.ap_draws) v.push_back(loop + 3);
    }
    int next = loop + 4;
    if (light) {
        v.insert(v.end(), {170, 171, 172, 173, 174});
        // A light type code of 1 reports 174 a second time.
        if (s.type == 1) v.push_back(174);
        next = 175;
    } else {
        v.insert(v.end(), {104, 105});
        next = 106;
    }
    // Each word reports two steps and then, twice, the step matched by its index, with the blocks
    // 14 apart. A dark first word of index 3 gives 106, 107, 111, 111, and the second word starts
    // at 120.
    for (int word = 0; word < 3; ++word) {
        v.insert(v.end(), {next, next + 1});
        const int matched = next + 2 + static_cast<int>(s.w[word]);
        v.insert(v.end(), {matched, matched});
        next += 14;
    }
    // Six closing steps: 149 to 154, or 218 to 223 for light.
    for (int i = 0; i < 6; ++i) v.push_back((light ? 218 : 149) + i);
    return v;
}

// The figure must fill the 6 by 10 block from (x, y) in the colour. The pixel just right of its
// top row and the one just below its left column must be 0.
void expect_scroll_figure(const Scenario& sc, int x, int y, int colour) {
    const ScreenPage& page = sc.platform.screen_page;
    for (int i = 0; i <= 5; ++i)
        for (int j = 0; j <= 9; ++j) EXPECT_EQ(page.pixel(x + i, y + j), colour) << x + i << ", " << y + j;
    // Nothing beside it.
    EXPECT_EQ(page.pixel(x + 6, y), 0);
    EXPECT_EQ(page.pixel(x, y + 10), 0);
}

// A quiet map but for the scroll, which is not placed yet, and the player
// beyond every place where a scroll can lie.
void map_for_a_scroll(GameState& s) {
    test::quiet_map(s);
    s.scroll_placed = 0;
    // Puts the player beyond every spot a scroll can lie on.
    s.player_x = 630;
    s.player_y = 340;
}

TEST(Scrolls, ADarkScrollIsPlacedAndItsSpellRolledOnItsFirstTick) {
    RolledSpell spell;
    const std::int64_t ms = find_clock([&](Draws& d) {
        // The first draw, out of 300, must be 1, which is the dark roll the test expects to find
        // in scroll_roll.
        if (d.draw(300) != 1) return false;
        spell = roll_spell(d, false, true);
        return spell.y >= 60 && spell.x <= 620 && no_encounter(d);
    });
    Scenario sc;
    map_for_a_scroll(sc.state);
    // These fields are preset so the test can show that a dark roll leaves them alone.
    sc.state.scroll_extra = 42;
    sc.state.scroll_type_name = "rev";
    sc.state.word1 = "old";
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    sc.run_from(Section::world_tick);

    const GameState& s = sc.state;
    EXPECT_EQ(s.scroll_placed, 1);
    EXPECT_EQ(s.scroll_roll, 1);
    EXPECT_EQ(s.scroll_x, spell.x);
    EXPECT_EQ(s.scroll_y, spell.y);
    EXPECT_EQ(s.scroll_ap, spell.ap);
    EXPECT_EQ(s.scroll_type, spell.type);
    EXPECT_EQ(s.word1_index, spell.w[0]);
    EXPECT_EQ(s.word2_index, spell.w[1]);
    EXPECT_EQ(s.word3_index, spell.w[2]);
    // The first two words come from column 0 of dark_words and the third from column 1.
    EXPECT_EQ(s.word1, dark_words[static_cast<int>(spell.w[0])][0]);
    EXPECT_EQ(s.word2, dark_words[static_cast<int>(spell.w[1])][0]);
    EXPECT_EQ(s.word3, dark_words[static_cast<int>(spell.w[2])][1]);
    // A dark roll gives no extra value and no type name.
    EXPECT_EQ(s.scroll_extra, 42);
    EXPECT_EQ(s.scroll_type_name, "rev");
    expect_scroll_figure(sc, static_cast<int>(spell.x), static_cast<int>(spell.y), 4);
    EXPECT_EQ(within(sc.steps, 92, 227), segment_steps(false, true, spell));
}

TEST(Scrolls, ALightScrollInTheCornerIsRolledAndDrawnInYellow) {
    RolledSpell spell;
    const std::int64_t ms = find_clock([&](Draws& d) {
        spell = roll_spell(d, true, false);
        return spell.type != 1 && no_encounter(d);
    });
    Scenario sc;
    map_for_a_scroll(sc.state);
    // A scroll already placed with roll 2 skips the 300 draw, so the predicate starts straight at
    // the spell.
    sc.state.scroll_placed = 1;
    sc.state.scroll_roll = 2;
    sc.state.scroll_x = 599;
    sc.state.scroll_y = 299;
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    sc.run_from(Section::world_tick);

    const GameState& s = sc.state;
    EXPECT_EQ(s.scroll_x, 599);
    EXPECT_EQ(s.scroll_y, 299);
    EXPECT_EQ(s.scroll_ap, spell.ap);
    EXPECT_EQ(s.scroll_extra, spell.extra);
    EXPECT_EQ(s.scroll_type, spell.type);
    // A light type other than 1 is named "hea".
    EXPECT_EQ(s.scroll_type_name, "hea");
    for (int i = 0; i < 3; ++i) {
        const Text& word = i == 0 ? s.word1 : i == 1 ? s.word2 : s.word3;
        EXPECT_EQ(word, light_words[static_cast<int>(spell.w[i])]);
    }
    // A light scroll is drawn in colour 14, a dark one in colour 4.
    expect_scroll_figure(sc, 599, 299, 14);
    EXPECT_EQ(within(sc.steps, 92, 227), segment_steps(true, false, spell));
}

TEST(Scrolls, ALightTypeCodeOfOneIsRev) {
    RolledSpell spell;
    const std::int64_t ms = find_clock([&](Draws& d) {
        spell = roll_spell(d, true, false);
        return spell.type == 1 && no_encounter(d);
    });
    Scenario sc;
    map_for_a_scroll(sc.state);
    sc.state.scroll_placed = 1;
    sc.state.scroll_roll = 2;
    sc.state.scroll_x = sc.state.scroll_y = 200;
    sc.host.time_of_day_ms = ms;
    sc.trace_steps();
    sc.run_from(Section::world_tick);
    EXPECT_EQ(sc.state.scroll_type, 1);
    EXPECT_EQ(sc.state.scroll_type_name, "rev");
    EXPECT_EQ(within(sc.steps, 92, 227), segment_steps(true, false, spell));
}

struct PowerCase {
    bool light;
    float first;  // the first power drawn
};

TEST(Scrolls, APowerOf250IsAcceptedAnd249DrawnAgain) {
    // A first power of 250 is kept, while 249 is drawn again, for both families.
    for (PowerCase c : {PowerCase{false, 250}, PowerCase{false, 249}, PowerCase{true, 250}, PowerCase{true, 249}}) {
        SCOPED_TRACE(testing::Message() << (c.light ? "light " : "dark ") << c.first);
        RolledSpell spell;
        const std::int64_t ms = find_clock([&](Draws& d) {
            spell = roll_spell(d, c.light, false);
            return spell.first_ap == c.first && no_encounter(d);
        });
        Scenario sc;
        map_for_a_scroll(sc.state);
        sc.state.scroll_placed = 1;
        sc.state.scroll_roll = c.light ? 2 : 1;
        sc.state.scroll_x = sc.state.scroll_y = 200;
        sc.host.time_of_day_ms = ms;
        sc.trace_steps();
        sc.run_from(Section::world_tick);
        // More than one power draw happens exactly when the first one fell below 250.
        EXPECT_EQ(spell.ap_draws > 1, c.first < 250);
        EXPECT_EQ(sc.state.scroll_ap, spell.ap);
        if (c.first == 250) {
            EXPECT_EQ(sc.state.scroll_ap, 250);
        }
        const int loop_test = c.light ? 169 : 103;
        // The loop's test step appears once for each redraw.
        EXPECT_EQ(std::count(sc.steps.begin(), sc.steps.end(), loop_test), spell.ap_draws - 1);
        EXPECT_EQ(within(sc.steps, 92, 227), segment_steps(c.light, false, spell));
    }
}

TEST(Scrolls, APlacedScrollStaysWhileItsSpellIsRolledAnew) {
    Scenario sc;
    map_for_a_scroll(sc.state);
    sc.state.scroll_placed = 1;
    sc.state.scroll_roll = 1;
    sc.state.scroll_x = 300;
    sc.state.scroll_y = 150;
    GameState first;
    // This runs after the first tick. It keeps that spell and moves the clock a minute on for
    // other draws. Setting 5999 counted polls lets the next poll run a second tick, and the screen
    // is cleared so the figure check sees only the redraw.
    sc.then([&] {
        first = sc.state;
        sc.host.now_ms += 60'000;  // a minute later: other draws
        sc.state.poll_count = 5999;
        sc.platform.clear_screen();
    });
    sc.press("x");
    sc.run_from(Section::world_tick);
    const GameState& s = sc.state;
    EXPECT_EQ(s.scroll_x, 300);
    EXPECT_EQ(s.scroll_y, 150);
    EXPECT_EQ(s.scroll_placed, 1);
    expect_scroll_figure(sc, 300, 150, 4);
    // At least one field of the spell differs, which shows it was rolled again.
    EXPECT_TRUE(s.scroll_ap != first.scroll_ap || s.scroll_type != first.scroll_type ||
                s.word1_index != first.word1_index || s.word2_index != first.word2_index ||
                s.word3_index != first.word3_index);
}

TEST(Scrolls, AnyOtherRollRunsNeitherSegment) {
    // Rolls other than 1 and 2 run neither segment: no steps, no figure, and the power stays 0.
    for (float roll : {0.0f, 3.0f, 299.0f}) {
        Scenario sc;
        map_for_a_scroll(sc.state);
        sc.state.scroll_placed = 1;  // keeps the roll
        sc.state.scroll_roll = roll;
        sc.state.scroll_x = sc.state.scroll_y = 200;
        sc.trace_steps();
        sc.run_from(Section::world_tick);
        EXPECT_EQ(within(sc.steps, 92, 227), std::vector<int>{}) << roll;
        EXPECT_EQ(sc.platform.screen_page.pixel(200, 200), 0) << roll;
        EXPECT_EQ(sc.state.scroll_ap, 0) << roll;
    }
}

}  // namespace
}  // namespace morvane
