/*
 * Tests the spell-name lookups. spell_word picks a word by family, position and index from
 * twelve-entry tables. dark_type_name_of and light_type_name_of map a type code to a short name in
 * two row orders, each starting at a given step. new_scroll_type_name gives "rev" or "hea". The
 * fixture records the step of every event check, which shows which row matched: a matching row
 * checks twice at its own step, and a failed row makes no check. An index or code that matches no
 * row leaves the target text unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/spell_names.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

// NaN compares unequal to every value, so it matches no row.
const float nan_value = std::numeric_limits<float>::quiet_NaN();

// A Game on a scripted platform that records the step of every event check.
class SpellNames : public ::testing::Test {
protected:
    SpellNames() {
        // Each event check the platform makes is appended to steps, in call order.
        platform.observe_event_checks([this](int step) { steps.push_back(step); });
    }
    test::ScriptedHost host;
    Platform platform{host};
    GameState state;
    Game g{platform, state};
    std::vector<int> steps;
};

TEST_F(SpellNames, EveryIndexGivesItsWordInEachPosition) {
    const char* dark12[] = {"dmaka", "nuvgo", "equda", "noumo", "samda", "tarno",
                            "ememo", "genda", "hovmo", "linno", "pasda", "boama"};
    const char* light[] = {"dmasus", "nuvius", "equius", "nousus", "samius", "targus",
                           "emekus", "geneus", "hovius", "linius", "pasius", "boasus"};
    // Both families give the same word in all three positions, except the dark index 6 in position
    // 3.
    for (int k = 0; k < 12; ++k) {
        for (int position = 1; position <= 3; ++position) {
            Text dark = "old", lightword = "old";
            spell_word(g, 108, Family::dark, position, static_cast<Number>(k), dark);
            spell_word(g, 177, Family::light, position, static_cast<Number>(k), lightword);
            const char* expected_dark = (position == 3 && k == 6) ? "emeno" : dark12[k];
            EXPECT_EQ(dark, expected_dark) << "index " << k << " position " << position;
            EXPECT_EQ(lightword, light[k]) << "index " << k << " position " << position;
        }
    }
}

TEST_F(SpellNames, SixSixSixIsEmemoEmemoEmeno) {
    spell_word(g, 108, Family::dark, 1, 6, state.word1);
    spell_word(g, 122, Family::dark, 2, 6, state.word2);
    spell_word(g, 136, Family::dark, 3, 6, state.word3);
    EXPECT_EQ(state.word1, "ememo");
    EXPECT_EQ(state.word2, "ememo");
    EXPECT_EQ(state.word3, "emeno");
}

TEST_F(SpellNames, AnIndexOffTheTableLeavesTheWord) {
    // 11.5 and -0.5 match no row, so nothing is rounded to a table entry. Infinity and NaN also
    // fail each row.
    for (float index : {12.0f, -1.0f, 3.5f, nan_value, 11.5f, -0.5f, std::numeric_limits<float>::infinity()}) {
        for (Family family : {Family::dark, Family::light}) {
            Text word = "prior";
            steps.clear();
            spell_word(g, 569, family, 3, index, word);
            EXPECT_EQ(word, "prior") << index;
            EXPECT_TRUE(steps.empty()) << "a failed test makes no check, index " << index;
        }
    }
    // Negative zero equals 0.
    Text word;
    spell_word(g, 569, Family::dark, 1, -0.0f, word);
    EXPECT_EQ(word, "dmaka");
}

TEST_F(SpellNames, TheMatchingRowChecksTwiceAtItsOwnStep) {
    Text word;
    // The row for index k checks at the start step plus k: 605 + 11 = 616, and index 0 checks at
    // the start step itself, 673.
    spell_word(g, 605, Family::light, 1, 11, word);
    EXPECT_EQ(word, "boasus");
    EXPECT_EQ(steps, (std::vector<int>{616, 616}));
    steps.clear();
    spell_word(g, 673, Family::dark, 1, 0, word);
    EXPECT_EQ(word, "dmaka");
    EXPECT_EQ(steps, (std::vector<int>{673, 673}));
}

struct DarkCase {
    float code;
    const char* name;  // nullptr: the name keeps its text
    int chosen_step;   // the step that sets it in the order 642-645
    int record_step;   // in the order 750-753
};

// Traced: in the chosen-spell order the rows are 1, 2, 0 and then codes above 2 (3, 6 and 2.5), at
// steps 642 to 645. In the record order they are 0, 1, 2 and codes above 2, at steps 750 to 753.
// The codes 1.5, 0.5, -1 and NaN match no row, so the name keeps "was" and no check is made.
TEST_F(SpellNames, DarkTypeCodesInBothOrders) {
    const DarkCase cases[] = {
        {0, "non", 644, 750},   {1, "psy", 642, 751},   {2, "psn", 643, 752},
        {3, "non", 645, 753},   {6, "non", 645, 753},   {2.5f, "non", 645, 753},
        {1.5f, nullptr, 0, 0},  {-1, nullptr, 0, 0},    {0.5f, nullptr, 0, 0},
        {nan_value, nullptr, 0, 0}, {-0.0f, "non", 644, 750},
    };
    for (const DarkCase& c : cases) {
        for (DarkTypeOrder order : {DarkTypeOrder::chosen_spell, DarkTypeOrder::record_read}) {
            const bool chosen = order == DarkTypeOrder::chosen_spell;
            Text name = "was";
            steps.clear();
            // The last argument is the step of the order's first row.
            dark_type_name_of(g, c.code, name, order, chosen ? 642 : 750);
            EXPECT_EQ(name, c.name ? c.name : "was") << "code " << c.code;
            const int step = chosen ? c.chosen_step : c.record_step;
            EXPECT_EQ(steps, (c.name ? std::vector<int>{step, step} : std::vector<int>{})) << "code " << c.code;
        }
    }
}

TEST_F(SpellNames, LightTypeCodesGiveRevOrHel) {
    for (float code : {1.0f, 0.0f, 15.0f, 2.0f, -1.0f, 1.5f, nan_value}) {
        // Only exactly 1 gives "rev"; every other code, NaN included, falls through to "hel". The
        // chosen order tests "rev" first (646, then 647), and the record order tests "hel" first
        // (758, then 759).
        const bool rev = code == 1.0f;
        Text chosen = "x", record = "x";
        steps.clear();
        light_type_name_of(g, code, chosen, LightTypeOrder::chosen_spell, 646);
        EXPECT_EQ(chosen, rev ? "rev" : "hel") << code;
        EXPECT_EQ(steps, (rev ? std::vector<int>{646, 646} : std::vector<int>{647, 647})) << code;
        steps.clear();
        light_type_name_of(g, code, record, LightTypeOrder::record_read, 758);
        EXPECT_EQ(record, rev ? "rev" : "hel") << code;
        EXPECT_EQ(steps, (rev ? std::vector<int>{759, 759} : std::vector<int>{758, 758})) << code;
    }
}

TEST_F(SpellNames, ANewLightScrollIsRevOrHea) {
    for (float code : {1.0f, 0.0f, 15.0f, 2.0f, nan_value}) {
        Text name = "x";
        new_scroll_type_name(g, code, name, 174);
        // Only code 1 gives "rev"; any other, NaN included, gives "hea".
        EXPECT_EQ(name, code == 1.0f ? "rev" : "hea") << code;
    }
}

// A test holds while an error is pending, so a pending error lets every row
// through; the last one wins. The check after each action shows the dialog
// (answered Yes here), which clears the error.
TEST_F(SpellNames, APendingErrorCountsAsTrueOnce) {
    platform.control.pending_error.store(52);
    Text word;
    spell_word(g, 108, Family::dark, 1, 5, word);
    // "tarno" is index 5's word, the right one, so once the first check clears the error, the rows
    // are tested on the index again.
    EXPECT_EQ(word, "tarno");
    EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
}  // namespace morvane
