// Errors, pauses and stops as the game's steps meet them: the dialog names
// the step, Yes goes on after the failed action, No and critical errors end
// the program.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/scenario.h"

namespace morvane {
namespace {

using test::Scenario;

// The value a failed read must leave in lives untouched.
constexpr float unchanged = 12.0f;

class Errors : public ::testing::Test {
protected:
    Scenario sc;
    // Every test here compares sc.steps, so tracing is switched on before any step runs.
    void SetUp() override { sc.trace_steps(); }
};

// The read at step 20 fails with error 52 because no file 1 is open. With no answers scripted, the
// dialog's answer lets the game go on with step 21. The read is recorded as step 20, and the error
// is no longer pending once it has been reported.
TEST_F(Errors, FailedReadShowsTheDialogAndYesGoesOnWithTheNextStep) {
    const auto outcome = sc.run_steps([](Game& g) {
        g.s.lives = unchanged;
        g.check(7);
        g.read(20, 4, g.s.lives);  // file 1 was never opened
        g.s.brute_ap = 100;
        g.check(21);
    });
    EXPECT_FALSE(outcome.halted);
    EXPECT_FALSE(outcome.exited);
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].caption, "Unhandled Error #52");
    EXPECT_EQ(sc.host.boxes[0].text, "Line: 20 (in main module)\nBad file name or number\nContinue?");
    EXPECT_EQ(sc.host.boxes[0].type, BoxType::yes_no);
    EXPECT_EQ(sc.steps, (std::vector<int>{7, 20, 21}));
    EXPECT_EQ(sc.state.lives, unchanged);
    EXPECT_EQ(sc.state.brute_ap, 100.0f);
    EXPECT_FALSE(sc.platform.error_pending());
}

// The error raised before the first check of step 252 is reported at that check. The actions after
// it still run, and raised stays 1, showing that the step's body is not run a second time.
TEST_F(Errors, YesGoesOnWithTheStepsNextActionAndRepeatsNothing) {
    int raised = 0;
    sc.run_steps([&](Game& g) {
        ++raised;
        g.p.raise_error(64);
        g.check(252);
        g.s.scroll_x = -32;
        g.check(252);
        g.s.scroll_y = -32;
        g.check(252);
        g.s.mp = 9;
        g.check(253);
    });
    EXPECT_EQ(raised, 1);
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].text, "Line: 252 (in main module)\nBad file name\nContinue?");
    EXPECT_EQ(sc.steps, (std::vector<int>{252, 252, 252, 253}));
    EXPECT_EQ(sc.state.scroll_x, -32.0f);
    EXPECT_EQ(sc.state.scroll_y, -32.0f);
    EXPECT_EQ(sc.state.mp, 9.0f);
}

TEST_F(Errors, NoEndsTheProgramWithoutThePrompt) {
    // No ends the program at step 20. The assignment to brute_ap never runs and row 25 gets no
    // prompt. No exit is recorded because the shutdown ends the process.
    sc.host.answers = {BoxAnswer::no};
    const auto outcome = sc.run_steps([](Game& g) {
        g.read(20, 4, g.s.lives);
        g.s.brute_ap = 100;
        g.check(21);
    });
    EXPECT_TRUE(outcome.halted);
    EXPECT_TRUE(outcome.program_ended);
    EXPECT_FALSE(outcome.exited);
    EXPECT_TRUE(sc.host.exits.empty());  // the shutdown ends the process
    EXPECT_EQ(sc.steps, std::vector<int>{20});
    EXPECT_EQ(sc.state.brute_ap, 0.0f);
    EXPECT_EQ(sc.row_text(25), "");
    EXPECT_EQ(sc.host.boxes.size(), 1u);
}

// Error 53 is still pending when 52 is raised, so only 53 is reported at step 19. Error 55, raised
// after that report, gets its own dialog at step 20.
TEST_F(Errors, TwoErrorsBeforeTheReportShowOnlyTheFirst) {
    sc.run_steps([](Game& g) {
        g.p.raise_error(53);
        g.p.raise_error(52);
        g.check(19);
        g.p.raise_error(55);  // after the report a new error is shown again
        g.check(20);
    });
    ASSERT_EQ(sc.host.boxes.size(), 2u);
    EXPECT_EQ(sc.host.boxes[0].caption, "Unhandled Error #53");
    EXPECT_EQ(sc.host.boxes[0].text, "Line: 19 (in main module)\nFile not found\nContinue?");
    EXPECT_EQ(sc.host.boxes[1].caption, "Unhandled Error #55");
    EXPECT_EQ(sc.host.boxes[1].text, "Line: 20 (in main module)\nFile already open\nContinue?");
}

// Error 6 has no text, so the dialog reads "Unprintable error".
TEST_F(Errors, ANumberWithoutTextIsUnprintable) {
    sc.run_steps([](Game& g) {
        g.p.raise_error(6);
        g.check(99);
    });
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].caption, "Unhandled Error #6");
    EXPECT_EQ(sc.host.boxes[0].text, "Line: 99 (in main module)\nUnprintable error\nContinue?");
}

// A critical error ends the program with exit code 0 at once, in an OK box without a question.
// Step 18 is never recorded and hp keeps the 1 set before it.
TEST_F(Errors, CriticalErrorExitsAtOnceWithZero) {
    const auto outcome = sc.run_steps([](Game& g) {
        g.s.hp = 1;
        g.check(4);
        g.p.raise_error(517);
        g.check(18);
        g.s.hp = 2;
        g.check(19);
    });
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_FALSE(outcome.program_ended);
    EXPECT_EQ(sc.steps, std::vector<int>{4});
    EXPECT_EQ(sc.state.hp, 1.0f);
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].caption, "Critical Error #17");
    EXPECT_EQ(sc.host.boxes[0].text, "Out of memory");
    EXPECT_EQ(sc.host.boxes[0].type, BoxType::ok);
}

// With nothing pending, the false test at 14 returns false and records no step. Once error 5 is
// pending, the test at 15 returns true and its step reports the error.
TEST_F(Errors, ATestCountsAsTrueWhileAnErrorIsPendingAndAFailedTestMakesNoCheck) {
    bool held = false;
    sc.run_steps([&](Game& g) {
        if (g.test(14, false)) return;  // no check from a failed test
        g.s.hp = 1;
        g.check(13);
        g.p.raise_error(5);
        held = g.test(15, false);
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(sc.steps, (std::vector<int>{13, 15}));
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].text, "Line: 15 (in main module)\nIllegal function call\nContinue?");
}

// ---- Random draws as steps ----

TEST_F(Errors, TwoDrawsOf300AtNoonGive165Then140AndReportTheirSteps) {
    // 43,200,000 ms after midnight is noon. Each draw records its own step and the step after it:
    // 50 and 51, then 54 and 55.
    sc.host.time_of_day_ms = 43'200'000;
    sc.run_steps([](Game& g) {
        g.random_draw(50, 300, g.s.scroll_roll);
        g.random_draw(54, 300, g.s.potion_roll);
    });
    EXPECT_EQ(sc.state.scroll_roll, 165.0f);
    EXPECT_EQ(sc.state.potion_roll, 140.0f);
    EXPECT_EQ(sc.platform.clock.random_state, 0x77B97Au);
    EXPECT_EQ(sc.steps, (std::vector<int>{50, 51, 54, 55}));
}

TEST_F(Errors, ADrawWhoseReseedMeetsAnErrorGoesOnUnseeded) {
    sc.host.time_of_day_ms = 43'200'000;
    sc.run_steps([](Game& g) {
        g.p.raise_error(52);  // pending as the reseed of step 50 runs
        g.random_draw(50, 300, g.s.scroll_roll);
    });
    // The reseed did nothing; step 51 advanced the start state 0x50000.
    const std::uint32_t state = (0x50000u * 16598013u + 12820163u) & 0xFFFFFFu;
    EXPECT_EQ(sc.platform.clock.random_state, state);
    // The roll is the floor of state / 2^24 × 300; a state of 2^23, for example, gives 150.
    EXPECT_EQ(sc.state.scroll_roll, Platform::floor_single(static_cast<float>(state) / 16777216.0f * 300.0f));
    EXPECT_EQ(sc.steps, (std::vector<int>{50, 51}));
    ASSERT_EQ(sc.host.boxes.size(), 1u);
    EXPECT_EQ(sc.host.boxes[0].text, "Line: 50 (in main module)\nBad file name or number\nContinue?");
}

// ---- Pause and stop ----

class PauseAndStop : public ::testing::Test {
protected:
    Scenario sc;
    // Counts the game's sleeps; it is passed to at_sleep after each sleep.
    int sleeps = 0;
    std::vector<std::int64_t> sleep_lengths;

    // Runs `at_sleep` with the count of sleeps after every sleep of the game.
    void on_sleep(std::function<void(int)> at_sleep) {
        // Chains the scenario's own sleep handler so its timing and polling still run before the
        // test's hook.
        auto previous = sc.host.on_sleep;
        sc.host.on_sleep = [this, previous, at_sleep](std::int64_t ms) {
            if (previous) previous(ms);
            sleep_lengths.push_back(ms);
            at_sleep(++sleeps);
        };
    }
};

// The pause is taken between steps 552 and 553. The game then holds at 553's check, sleeping 10 ms
// each time, until the key at the fourth sleep releases it. handle_control_key returns true for
// that key, and the keyboard ring ends empty.
TEST_F(PauseAndStop, PauseHoldsTheGameAtItsNextEventCheckUntilAKeyPress) {
    sc.trace_steps();
    bool dropped = false;
    on_sleep([&](int n) {
        EXPECT_EQ(sc.state.mp, 2.0f);  // held at step 553's check, before the next action
        if (n == 4) dropped = sc.platform.handle_control_key('8');
    });
    sc.run_steps([](Game& g) {
        g.s.mp = 1;
        g.check(552);
        g.p.handle_control_key(key_code::pause);  // the main thread, between two actions
        g.s.mp = 2;
        g.check(553);
        g.s.mp = 3;
        g.check(555);
    });
    EXPECT_EQ(sleeps, 4);
    EXPECT_EQ(sleep_lengths, std::vector<std::int64_t>(4, 10));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(sc.state.mp, 3.0f);
    EXPECT_EQ(sc.steps, (std::vector<int>{552, 553, 555}));
    EXPECT_EQ(sc.platform.keyboard_ring.head.load(), sc.platform.keyboard_ring.tail.load());
}

// The space at the second sleep releases the pause, after which the event flag is clear again.
TEST_F(PauseAndStop, PauseWithoutTracingTakesEffectAtTheNextCheck) {
    on_sleep([&](int n) {
        if (n == 2) sc.platform.handle_control_key(' ');
    });
    sc.run_steps([](Game& g) {
        g.p.handle_control_key(key_code::pause);
        g.s.hp = 7;
        g.check(33);
    });
    EXPECT_EQ(sleeps, 2);
    EXPECT_EQ(sc.state.hp, 7.0f);
    EXPECT_FALSE(sc.platform.event_flag_set());
}

// The stop at the third sleep ends the held game before step 425, so hp keeps 7.
TEST_F(PauseAndStop, StopWhilePausedEndsTheProgram) {
    on_sleep([&](int n) {
        if (n == 3) {
            // The close button, as the housekeeping thread turns it into a stop.
            sc.platform.control.stop_flag = 1;
            sc.platform.control.event_flag = 1;
        }
    });
    const auto outcome = sc.run_steps([](Game& g) {
        g.p.handle_control_key(key_code::pause);
        g.s.hp = 7;
        g.check(424);
        g.s.hp = 8;
        g.check(425);
    });
    EXPECT_TRUE(outcome.halted);
    EXPECT_FALSE(outcome.program_ended);
    EXPECT_EQ(sleeps, 3);
    EXPECT_EQ(sc.state.hp, 7.0f);
}

TEST_F(PauseAndStop, BreakAndAltF4EndTheProgram) {
    for (bool alt_f4 : {false, true}) {
        Scenario s2;
        s2.platform.modifiers.alt = alt_f4;
        // With alt held, the extended key is the Alt+F4 case. Both keys set only
        // program_ended_flag and leave the event flag to the housekeeping thread.
        EXPECT_TRUE(s2.platform.handle_control_key(alt_f4 ? key_code::extended(0x3E) : key_code::break_key));
        EXPECT_EQ(s2.platform.control.program_ended_flag.load(), 1);
        EXPECT_FALSE(s2.platform.event_flag_set());  // the housekeeping thread makes the stop
    }
}

}  // namespace
}  // namespace morvane
