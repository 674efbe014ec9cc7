// The spell-book screen: the chosen spells, the record shown, browsing,
// choosing, and the way back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tests/support/game_states.h"
#include "tests/support/output_path.h"
#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"
#include "tests/support/trace.h"

using morvane::test::count_of;

using namespace morvane;
using morvane::test::Scenario;
using morvane::test::SpellRecord;

namespace {

// A new game's state, the save file open as number 1, on the spell book.
void new_game_on_book(Scenario& sc, const std::vector<SpellRecord>& records) {
    // The file has to exist in the scenario's folder before open_file binds it to number 1.
    // new_game_values then sets the state that the screen draws from.
    test::write_save_file(sc.folder / "book.sav", test::new_game_file_values, records);
    sc.platform.open_file("book.sav", 1);
    test::new_game_values(sc.state);
}

// Fields traced through the tests below: three word indices, the kind (1 dark, 2 light), a type
// code, the magic points and the value that ends up in scroll_extra. Choosing this dark record
// sets dark_ap 777, dark_type 1 and dark_word3_index 6, and names it "ememo ememo emeno" with type
// "psy".
const SpellRecord dark_666{6, 6, 6, 1, 1, 777, 0, 3};
// A light record (kind 2). Choosing it sets light_ap 555 and scroll_extra 42, and names it "dmasus
// boasus targus" with type "rev".
const SpellRecord light_record{0, 11, 5, 2, 1, 555, 42, 3};

}  // namespace

// With no records written, the header still shows the start names and types. The book position
// starts at 52, and row 6 prints it.
TEST(SpellScreen, FirstVisitOfANewGameNamesTheStartCodes) {
    Scenario sc;
    new_game_on_book(sc, {});
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(sc.row_text(1), "choose spells");
    EXPECT_EQ(sc.row_text(2), "dark magic spell: type:nonname:dmaka dmaka dmaka");
    EXPECT_EQ(sc.row_text(3), "light magic spell: type:helname:dmasus dmasus dmasus");
    EXPECT_EQ(sc.row_text(4), "spell selection name:     type:");
    EXPECT_EQ(sc.row_text(5), "z-previous spell x-next spell c-select spell press space to return to game");
    EXPECT_EQ(sc.row_text(6), " 52");
    EXPECT_EQ(sc.row_text(7), "");
    EXPECT_EQ(sc.state.dark_type_name, "non");
    EXPECT_EQ(sc.state.light_type_name, "hel");
    EXPECT_EQ(sc.state.book_pos, 52.0f);
    EXPECT_EQ(sc.cell_foreground(1, 1), 15);
    // The picture is written for inspection only; no expectation depends on it.
    sc.write_png(test::output_path("spell-screen-first-visit.png"));
}

// The key is queued before the run, so the screen reads it at its first poll and redraws the
// header from the chosen record.
TEST(SpellScreen, ChoosingADarkRecordShowsItInTheHeaderAtOnce) {
    Scenario sc;
    new_game_on_book(sc, {dark_666});
    sc.press("c");
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(sc.row_text(2), "dark magic spell: type:psyname:ememo ememo emeno");
    EXPECT_EQ(sc.row_text(3), "light magic spell: type:helname:dmasus dmasus dmasus");
    EXPECT_EQ(sc.row_text(4), "spell selection name: ememo ememo emeno  type: psy");
    EXPECT_EQ(sc.state.dark_ap, 777.0f);
    EXPECT_EQ(sc.state.dark_type, 1.0f);
    EXPECT_EQ(sc.state.dark_word3_index, 6.0f);
    EXPECT_EQ(sc.state.light_ap, 0.0f);
    // Choosing never moves the book, so the browse line still names the record at 52.
    EXPECT_EQ(sc.state.book_pos, 52.0f);  // the same record is shown again
}

// "cxc" chooses record 1 (dark), steps to record 2 (52 becomes 84) and chooses it (light). The
// dark fields keep the values of the first choice.
TEST(SpellScreen, ChoosingALightRecordLeavesTheDarkSpell) {
    Scenario sc;
    new_game_on_book(sc, {dark_666, light_record});
    sc.press("cxc");
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(sc.row_text(2), "dark magic spell: type:psyname:ememo ememo emeno");
    EXPECT_EQ(sc.row_text(3), "light magic spell: type:revname:dmasus boasus targus");
    EXPECT_EQ(sc.row_text(4), "spell selection name: dmasus boasus targus  type: rev");
    EXPECT_EQ(sc.row_text(6), " 84");
    EXPECT_EQ(sc.state.light_ap, 555.0f);
    EXPECT_EQ(sc.state.dark_ap, 777.0f);
    EXPECT_EQ(sc.state.scroll_extra, 42.0f);
}

// Records lie 32 positions apart, so "xx" goes 52, 84, 116. Position 116 is past the single
// written record, where every field reads 0.
TEST(SpellScreen, BrowsingPastTheEndReadsZerosAndNamesNothing) {
    Scenario sc;
    new_game_on_book(sc, {dark_666});
    sc.press("xx");
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(sc.row_text(6), " 116");
    EXPECT_EQ(sc.state.record_kind, 0.0f);
    // The words of the last record named stay.
    EXPECT_EQ(sc.row_text(4), "spell selection name: ememo ememo emeno  type: psy");
}

// Previous never goes below 52. "xxz" runs 52, 84, 116 and back to 84, and extra presses of z at
// the first record stay at 52.
TEST(SpellScreen, PreviousAtTheFirstRecordStaysThere) {
    struct Case {
        const char* keys;
        float book_pos;
    };
    for (const Case c : {Case{"z", 52}, Case{"xz", 52}, Case{"xxz", 84}, Case{"zzz", 52}}) {
        Scenario sc;
        new_game_on_book(sc, {dark_666, light_record});
        sc.press(c.keys);
        sc.run_from(Section::spell_screen);
        EXPECT_EQ(sc.state.book_pos, c.book_pos) << c.keys;
    }
}

// Record 2 has word1 index 12 and word2 index 0.5, which keep the browsed words "ememo", while
// index 11 gives "boama". Its type -1 keeps "psy". Record 3 has indices 0 and type 1.5, so it
// names "dmaka" three times and keeps "psy".
TEST(SpellScreen, OddIndicesAndCodesLeaveTheirTexts) {
    Scenario sc;
    new_game_on_book(sc, {dark_666, SpellRecord{12, 0.5f, 11, 1, -1, 250, 0, 3}, SpellRecord{0, 0, 0, 1, 1.5f, 250, 0, 3}});
    sc.press("x");
    // The check runs after the first x has been handled and before the second is pressed.
    sc.then([&] { EXPECT_EQ(sc.row_text(4), "spell selection name: ememo ememo boama  type: psy"); });
    sc.press("x");
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(sc.row_text(4), "spell selection name: dmaka dmaka dmaka  type: psy");
}

// Indices that fit no table entry leave the header word already in the state, for both the dark
// and the light spell.
TEST(SpellScreen, AChosenIndexOutsideTheTableKeepsTheHeaderWord) {
    Scenario sc;
    new_game_on_book(sc, {});
    sc.state.dark_word1_index = 12;
    sc.state.dark_word1 = "kept";
    sc.state.light_word2_index = 0.5f;
    sc.state.light_word2 = "also";
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(sc.row_text(2), "dark magic spell: type:nonname:kept dmaka dmaka");
    EXPECT_EQ(sc.row_text(3), "light magic spell: type:helname:dmasus also dmasus");
}

// Kind 7 is neither dark nor light. The choice copies nothing into either spell, and the browse
// line stays blank.
TEST(SpellScreen, ChoosingARecordOfAnotherKindChangesNothing) {
    Scenario sc;
    new_game_on_book(sc, {SpellRecord{1, 2, 3, 7, 1, 999, 0, 3}});
    sc.press("c");
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(sc.state.dark_ap, 0.0f);
    EXPECT_EQ(sc.state.light_ap, 0.0f);
    EXPECT_EQ(sc.state.record_kind, 7.0f);
    EXPECT_EQ(sc.row_text(4), "spell selection name:     type:");
}

// The uppercase letters, the digit, the other lowercase letters and one extended key are all
// dropped. Step 567 starts the screen's drawing, so a single report shows that no dropped key
// redrew it. Step 765 is counted once per poll.
TEST(SpellScreen, OtherKeysAreDroppedWithoutARedraw) {
    Scenario sc;
    new_game_on_book(sc, {});
    sc.trace_steps();
    sc.press("XZC1vbm");
    sc.press_code(key_code::extended(0x48));
    sc.run_from(Section::spell_screen);
    EXPECT_EQ(count_of(sc.steps, 567), 1);
    EXPECT_EQ(count_of(sc.steps, 765), 9);
}

TEST(SpellScreen, SpaceGoesBackToTheBattleOrToTheWorld) {
    // Both ways back are run, each with a fresh scenario.
    for (const float from_battle : {1.0f, 0.0f}) {
        Scenario sc;
        new_game_on_book(sc, {});
        sc.state.from_battle = from_battle;
        sc.trace_steps();
        sc.press(" ");
        sc.run_from(Section::spell_screen);
        // The space test and, when from_battle is 1, its second test each make
        // the check; then the round or the world tick.
        const std::vector<int> expected = from_battle == 1 ? std::vector<int>{766, 766, 319} : std::vector<int>{766, 33};
        // The comparison starts at the first report of step 766. The assertion stops the slice
        // from running past the end of the trace.
        const auto space = std::find(sc.steps.begin(), sc.steps.end(), 766);
        ASSERT_GE(sc.steps.end() - space, static_cast<std::ptrdiff_t>(expected.size()));
        EXPECT_EQ(std::vector<int>(space, space + static_cast<std::ptrdiff_t>(expected.size())), expected)
            << "from_battle " << from_battle;
    }
}

// No file is open as number 1, so each record read fails. Every failure opens its own box, eight
// in all, and the book position keeps its start value.
TEST(SpellScreen, WithoutASaveFileEveryReadRaisesItsOwnError) {
    Scenario sc;
    sc.run_from(Section::spell_screen);
    std::vector<std::string> captions, first_lines;
    for (const auto& box : sc.host.boxes) {
        captions.push_back(box.caption);
        // find returns npos when the text has no newline, and substr then takes the whole text.
        first_lines.push_back(box.text.substr(0, box.text.find('\n')));
    }
    EXPECT_EQ(captions, std::vector<std::string>(8, "Unhandled Error #52"));
    EXPECT_EQ(first_lines, (std::vector<std::string>{
                               "Line: 655 (in main module)", "Line: 657 (in main module)", "Line: 659 (in main module)",
                               "Line: 661 (in main module)", "Line: 663 (in main module)", "Line: 665 (in main module)",
                               "Line: 667 (in main module)", "Line: 669 (in main module)"}));
    EXPECT_EQ(sc.state.book_pos, 52.0f);
}
