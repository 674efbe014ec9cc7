#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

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

// The threads that show the page, played at the game's sleeps. Before the
// ending the window has drawn a frame of the game's screen. Once the prompt
// is on the page, each sleep of 1 ms while it waits to be seen runs the next
// event of `drain`: '.' the window redraws the latest frame, 'k' a key is
// pressed and the window redraws, 'B' a frame is built and drawn, 'F' a key
// is pressed and then a frame is built and drawn, 'S' the housekeeping
// thread's stop. The first 100 ms sleep, the wait for a key,
// notes what the ring holds and presses "y".
class ShowingWindow {
public:
    ShowingWindow(Scenario& sc, std::string drain) : sc_(sc), drain_(std::move(drain)) {
        sc.idle(1'000'000);  // the harness's own polls find nothing and never stop the game
        auto scenario_sleep = sc.host.on_sleep;
        sc.host.on_sleep = [this, scenario_sleep](std::int64_t ms) {
            scenario_sleep(ms);
            if (ms == 1 && sc_.row_text(25) == "Press any key to continue") next_event();
            if (ms == 100 && wait_began_ms < 0) {
                wait_began_ms = sc_.host.now_ms - 100;
                ring_empty_at_wait = ring_empty();
                sc_.platform.on_key_press('y');
            }
        };
    }

    // Just before the ending: the game's screen as the window shows it.
    void show_the_screen() {
        sc_.platform.build_frame();
        redraw();
    }

    std::int64_t wait_began_ms = -1;
    bool ring_empty_at_wait = false;
    std::size_t events_run = 0;

private:
    void next_event() {
        if (events_run == drain_.size()) return;
        switch (drain_[events_run++]) {
            case 'k': sc_.platform.on_key_press('k'); break;
            case 'F': sc_.platform.on_key_press('k'); [[fallthrough]];
            case 'B': sc_.platform.build_frame(); break;
            case 'S': sc_.platform.control.stop_flag.store(1); return;
        }
        redraw();
    }
    void redraw() { sc_.platform.frame_drawn(sc_.platform.latest_frame().page_copy); }
    bool ring_empty() const {
        return sc_.platform.keyboard_ring.head.load() == sc_.platform.keyboard_ring.tail.load();
    }

    Scenario& sc_;
    std::string drain_;
};

struct ShownPromptCase {
    const char* name;
    const char* drain;
    std::int64_t wait_begins_ms;  // after the drain's sleeps
};

// Keys are dropped until the window has drawn a frame built after the prompt
// was printed: a frame whose page was copied before it does not count.
const ShownPromptCase shown_prompt_cases[] = {
    {"drawn at once", "B", 1},
    {"a key before the prompt's frame", "k.k.B", 5},
    {"a key just before the frame", "..F", 3},
    {"no new frame: the wait gives up", "k..k", 200},
};

TEST(EndProgram, KeysGoUntilTheWindowHasDrawnThePrompt) {
    for (const ShownPromptCase& c : shown_prompt_cases) {
        SCOPED_TRACE(c.name);
        Scenario sc;
        ShowingWindow window(sc, c.drain);
        const Outcome outcome = sc.run_steps([&window](Game& g) {
            g.p.print_text("game text on row 1", true);
            window.show_the_screen();
            g.p.end_program();
        });
        EXPECT_TRUE(outcome.program_ended);  // by the "y" of the wait
        EXPECT_EQ(window.events_run, std::strlen(c.drain));
        EXPECT_TRUE(window.ring_empty_at_wait);
        EXPECT_EQ(window.wait_began_ms, c.wait_begins_ms);
        EXPECT_EQ(sc.row_text(25), "Press any key to continue");
    }
}

TEST(EndProgram, AStopWhileThePromptWaitsToBeSeenEndsAtOnce) {
    Scenario sc;
    ShowingWindow window(sc, "..S");
    const Outcome outcome = sc.run_steps([&window](Game& g) {
        window.show_the_screen();
        g.p.end_program();
    });
    EXPECT_TRUE(outcome.halted);
    EXPECT_FALSE(outcome.program_ended);
    EXPECT_EQ(window.wait_began_ms, -1);  // it never waited for a key
    EXPECT_EQ(sc.host.slept_ms, 3);
}

TEST(EndProgram, AfterVictoryKeysGoUntilTheWindowHasDrawnThePrompt) {
    Scenario sc;
    sc.platform.open_file("hero.sav", 1);
    ShowingWindow window(sc, ".k.B");
    bool pressed_during_tune = false;
    sc.platform.observe_event_checks([&](int step) {
        if (step == 807 && !pressed_during_tune) {
            window.show_the_screen();
            sc.platform.on_key_press('t');
            pressed_during_tune = true;
        }
    });
    const Outcome outcome = sc.run_from(Section::victory);
    EXPECT_TRUE(pressed_during_tune);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_TRUE(window.ring_empty_at_wait);
    EXPECT_EQ(window.events_run, 4u);
}

}  // namespace
}  // namespace morvane
