#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/output_path.h"
#include "tests/support/png_writer.h"
#include "tests/support/scenario.h"

namespace morvane {
namespace {

using test::Scenario;
using test::ScriptedHost;

// The steps traced after the opening steps 1 to 8.
std::vector<int> after_opening(const Scenario& sc) {
    EXPECT_GE(sc.steps.size(), 8u);
    return {sc.steps.begin() + std::min<std::size_t>(8, sc.steps.size()), sc.steps.end()};
}

// The title and menu steps for `polls` polls of the menu loop.
std::vector<int> menu_steps(int polls) {
    std::vector<int> steps = {9, 10, 11};
    for (int i = 0; i < polls; ++i) steps.insert(steps.end(), {12, 13});
    return steps;
}

std::vector<int> first(const std::vector<int>& steps, std::size_t n) {
    return {steps.begin(), steps.begin() + std::min(n, steps.size())};
}

// Presses the keys all at once, as if typed before the game polled.
void type_ahead(Scenario& sc, const std::string& keys) {
    sc.then([&sc, keys] {
        for (unsigned char c : keys) sc.platform.on_key_press(c);
    });
}

TEST(TitleMenu, ThePageShowsTheTitleAndTheMenu) {
    Scenario sc;
    const auto outcome = sc.run();  // no key: the first poll stops the game
    ASSERT_TRUE(outcome.halted);

    ScriptedHost host;
    Platform expected{host};
    expected.set_screen_mode(9);
    for (const char* line : {"Morvane version 2", "1 - load game", "2 - new game"}) expected.print_text(line, true);
    test::write_page_png(sc.platform, test::output_path("title-menu.png"));
    EXPECT_TRUE(sc.platform.screen_page.pixels == expected.screen_page.pixels);

    EXPECT_EQ(sc.row_text(1), "Morvane version 2");
    EXPECT_EQ(sc.row_text(2), "1 - load game");
    EXPECT_EQ(sc.row_text(3), "2 - new game");
    for (int row = 1; row <= 3; ++row) EXPECT_EQ(sc.cell_foreground(row, 1), 15);
    EXPECT_EQ(sc.platform.screen_page.cursor_row, 4);
    EXPECT_EQ(sc.platform.screen_page.cursor_column, 1);
    EXPECT_FALSE(sc.platform.screen_page.pending_wrap);
}

TEST(TitleMenu, TwoStartsTheNewGamePromptAndOneTheLoadPrompt) {
    struct Case {
        std::string key;
        int test_step, section_step;
        std::string prompt;
    };
    for (const Case& c : {Case{"2", 15, 25, "enter a save file name? "}, Case{"1", 14, 17, "enter saved file name? "}}) {
        SCOPED_TRACE(c.key);
        Scenario sc;
        sc.trace_steps();
        sc.press(c.key);
        const auto outcome = sc.run();  // the prompt's first poll stops the game
        EXPECT_TRUE(outcome.halted);
        std::vector<int> expected = menu_steps(1);
        expected.insert(expected.end(), {c.test_step, c.section_step});
        EXPECT_EQ(first(after_opening(sc), expected.size()), expected);
        EXPECT_EQ(sc.row_text(4).substr(0, c.prompt.size()), c.prompt);
        EXPECT_EQ(sc.state.key, c.key);
    }
}

TEST(TitleMenu, OtherKeysAreReadAndDropped) {
    Scenario sc;
    sc.trace_steps();
    sc.press("3B ");
    sc.idle(2);
    sc.press_code(key_code::extended(0x48));  // Up
    sc.press_code(key_code::ctrl);
    sc.press("2");  // Ctrl+2: a two-byte key
    sc.press_code(key_code::alt);
    sc.press("1");  // Alt+Ctrl+1: Alt wins, a two-byte key
    sc.then([&sc] {
        sc.platform.on_key_release(key_code::ctrl);
        sc.platform.on_key_release(key_code::alt);
    });
    sc.press("1");
    sc.run();
    // Three keys, two empty polls, the arrow, Ctrl (an empty poll), Ctrl+2,
    // Alt (an empty poll), Alt+Ctrl+1, then "1": eleven polls.
    std::vector<int> expected = menu_steps(11);
    expected.insert(expected.end(), {14, 17});
    EXPECT_EQ(first(after_opening(sc), expected.size()), expected);
    EXPECT_EQ(sc.state.key, "1");
}

TEST(TitleMenu, FifteenKeysWaitAndTheSixteenthIsDropped) {
    Scenario sc;
    sc.trace_steps();
    // 13 dropped menu keys, "2", then "k" for the name; "j" finds the ring full.
    type_ahead(sc, std::string(13, 'x') + "2kj");
    sc.press("\r");
    sc.run();
    std::vector<int> expected = menu_steps(14);
    expected.insert(expected.end(), {15, 25});
    EXPECT_EQ(first(after_opening(sc), expected.size()), expected);
    EXPECT_EQ(sc.state.save_name, "k");
}

TEST(TitleMenu, KeysTypedBeforeThePromptBeginTheName) {
    Scenario sc;
    type_ahead(sc, "2ab");
    sc.press("c");
    std::string echo;
    sc.then([&] { echo = sc.row_text(4); });
    sc.press("\r");
    sc.run();
    EXPECT_EQ(sc.state.save_name, "abc");
    // The echo, then the cursor cell, which reads as no character.
    EXPECT_EQ(echo, "enter a save file name? abc?");
}

}  // namespace
}  // namespace morvane
