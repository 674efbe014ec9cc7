#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"

namespace morvane {
namespace {

using test::Outcome;
using test::Scenario;

// The end of a game: some text on the screen and something on row 25, keys
// already waiting, then the end-of-program prompt.
Outcome end_the_program(Scenario& sc, const std::string& waiting_keys) {
    return sc.run_steps([&waiting_keys](Game& g) {
        Platform& p = g.p;
        p.print_text("game text on row 1", true);
        p.locate_cursor(24, 1);
        p.print_text("game text on row 24", false);
        p.locate_cursor(25, 1);
        p.print_text(std::string(79, 'Z'), false);
        p.set_color(7);
        p.locate_cursor(3, 10);
        p.open_file("ending.sav", 1);
        for (unsigned char c : waiting_keys) p.on_key_press(c);
        p.end_program();
    });
}

TEST(EndProgram, ThePromptReplacesRowTwentyFive) {
    Scenario sc;
    sc.press_after_wait("y");
    const Outcome outcome = end_the_program(sc, "");
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_EQ(outcome.exit_code, 0);

    EXPECT_EQ(sc.row_text(25), "Press any key to continue");
    EXPECT_EQ(sc.cell_foreground(25, 1), 7);  // the current colour
    EXPECT_EQ(sc.platform.screen_page.cursor_row, 25);
    EXPECT_EQ(sc.platform.screen_page.cursor_column, 26);
    // The game's rows stay where they were: the one-row view does not scroll them.
    EXPECT_EQ(sc.row_text(1), "game text on row 1");
    EXPECT_EQ(sc.row_text(24), "game text on row 24");
    EXPECT_EQ(sc.cell_foreground(1, 1), 15);
    EXPECT_TRUE(sc.platform.file_number_table.empty());
    EXPECT_EQ(sc.host.slept_ms, 100);
}

TEST(EndProgram, KeysPressedBeforeThePromptDoNotEndTheProgram) {
    for (const std::string& waiting : {std::string("x"), std::string(15, 'k')}) {
        SCOPED_TRACE(waiting);
        Scenario sc;  // nothing more is pressed: the script's end stops the program
        const Outcome outcome = end_the_program(sc, waiting);
        EXPECT_TRUE(outcome.halted);
        EXPECT_FALSE(outcome.program_ended);
        EXPECT_EQ(sc.row_text(25), "Press any key to continue");
        EXPECT_EQ(sc.host.slept_ms, 100);
    }
}

TEST(EndProgram, TheNextKeyEndsTheProgram) {
    Scenario sc;
    sc.press_after_wait("y");
    const Outcome outcome = end_the_program(sc, "x");
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_FALSE(outcome.script_ran_out);
    EXPECT_EQ(sc.host.slept_ms, 100);  // one wait of 100 ms
    EXPECT_EQ(sc.platform.keyboard_ring.head.load(), sc.platform.keyboard_ring.tail.load());
}

TEST(EndProgram, AStopWhileItWaitsEndsTheProgramAtOnce) {
    Scenario sc;
    int waits_at_stop = -1;
    sc.host.on_sleep = [&sc, &waits_at_stop](std::int64_t) {
        // The housekeeping thread's stop, during the third wait.
        if (sc.host.slept_ms == 300) {
            sc.platform.control.stop_flag.store(1);
            waits_at_stop = 3;
        }
    };
    sc.idle(1000);  // polls that find nothing, so that only the stop ends the wait
    const Outcome outcome = end_the_program(sc, "");
    EXPECT_TRUE(outcome.halted);
    EXPECT_FALSE(outcome.program_ended);
    EXPECT_EQ(waits_at_stop, 3);
    EXPECT_EQ(sc.host.slept_ms, 300);  // no further wait, no further poll
}

}  // namespace
}  // namespace morvane
