/*
 * Drives Platform's error handling, event check, control keys and thread bodies one call at a
 * time. A test::ScriptedHost records message boxes, exits, sleeps and full-screen switches and
 * runs an on_sleep hook, and its exit surfaces as a ProcessExited exception. raise_error either
 * shows a critical box and exits, or keeps the first error pending and sets the event flag.
 * check_events then halts on a stop, waits out a pause in 10 ms sleeps and hands a pending error
 * to report_error's yes/no dialog, and a halt surfaces as GameThreadHalted. The on_sleep hooks
 * stand in for the other threads by changing control flags between sleeps, and in this way they
 * order the stop, the exit bits and the mode-switch handshake.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

using test::ProcessExited;

class ControlTest : public ::testing::Test {
protected:
    test::ScriptedHost host;
    Platform p{host};
};

// ---- Errors ----

struct CriticalCase {
    int number;
    const char* caption;
    const char* text;
};

class CriticalErrorTest : public ControlTest, public ::testing::WithParamInterface<CriticalCase> {};

TEST_P(CriticalErrorTest, ShowsItsBoxAndExitsAtOnceWithZero) {
    // This open slot must still be there at the end, which shows that a critical error exits
    // without closing files first.
    p.file_number_table[3] = std::make_unique<FileSlot>();
    try {
        p.raise_error(GetParam().number);
        FAIL() << "raise_error returned";
    } catch (const ProcessExited& e) {
        EXPECT_EQ(e.code, 0);
    }
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, GetParam().caption);
    EXPECT_EQ(host.boxes[0].text, GetParam().text);
    EXPECT_EQ(host.boxes[0].type, BoxType::ok);
    EXPECT_EQ(host.exits, std::vector<int>{0});
    EXPECT_EQ(p.control.pending_error.load(), 0u);
    EXPECT_EQ(p.file_number_table.size(), 1u);  // nothing is closed first
}

std::vector<CriticalCase> critical_cases() {
    // Static so the c_str() pointers in the cases outlive this function; reserve(17) keeps growth
    // from moving the short strings and leaving earlier pointers dangling.
    static std::vector<std::string> captions;
    std::vector<CriticalCase> cases{{11, "Critical Error", "Division by zero"},
                                    {257, "Critical Error #1", "Out of memory"}};
    captions.reserve(17);
    // Numbers 502 to 518 get captions #2 to #18, while 257 has #1 and 11 has no number.
    for (int n = 502; n <= 518; ++n) {
        captions.push_back("Critical Error #" + std::to_string(n - 500));
        cases.push_back({n, captions.back().c_str(), "Out of memory"});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Numbers, CriticalErrorTest, ::testing::ValuesIn(critical_cases()));

TEST_F(ControlTest, CriticalErrorExitsEvenWhileAnotherIsPending) {
    // 52 becomes pending, and a critical number still shows its box and exits over it.
    p.raise_error(52);
    EXPECT_THROW(p.raise_error(504), ProcessExited);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Critical Error #4");
}

TEST_F(ControlTest, NeighboursOfCriticalNumbersArePending) {
    for (int n : {10, 12, 256, 258, 501, 519}) {
        // Cleared each time because otherwise the first pending error would win over the next one.
        p.control.pending_error = 0;
        p.raise_error(n);
        EXPECT_EQ(p.control.pending_error.load(), static_cast<std::uint32_t>(n));
    }
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_TRUE(host.exits.empty());
}

TEST_F(ControlTest, FirstErrorWinsAndSetsTheEventFlag) {
    EXPECT_FALSE(p.event_flag_set());
    p.raise_error(53);
    EXPECT_TRUE(p.event_flag_set());
    // The second error leaves 53 in place and shows nothing.
    p.raise_error(52);
    EXPECT_EQ(p.control.pending_error.load(), 53u);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ControlTest, NumberZeroOrLessBecomesFive) {
    for (int n : {0, -1, -70000}) {
        p.control.pending_error = 0;
        // Any number of zero or below is stored as 5.
        p.raise_error(n);
        EXPECT_EQ(p.control.pending_error.load(), 5u) << n;
    }
}

TEST(ErrorMessage, TheTableAndUnprintable) {
    const std::vector<std::pair<std::uint32_t, std::string>> table = {
        {5, "Illegal function call"},  {52, "Bad file name or number"}, {53, "File not found"},
        {54, "Bad file mode"},         {55, "File already open"},       {63, "Bad record number"},
        {64, "Bad file name"},         {68, "Device unavailable"},      {70, "Permission denied"},
        {75, "Path/File access error"}, {76, "Path not found"}};
    for (const auto& [number, message] : table) EXPECT_EQ(error_message(number), message) << number;
    // Numbers with no entry, the critical ones among them, get the fallback text.
    for (std::uint32_t n : {0u, 6u, 51u, 56u, 62u, 77u, 11u, 257u, 0xFFFFFFFFu})
        EXPECT_EQ(error_message(n), "Unprintable error") << n;
}

TEST_F(ControlTest, DialogTextCaptionAndTypeForAFailedRead) {
    p.raise_error(52);
    // The argument is the line shown; the caption carries the error number, and the box asks yes
    // or no.
    p.report_error(20);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Line: 20 (in main module)\nBad file name or number\nContinue?");
    EXPECT_EQ(host.boxes[0].caption, "Unhandled Error #52");
    EXPECT_EQ(host.boxes[0].type, BoxType::yes_no);
}

TEST_F(ControlTest, DialogForANumberWithoutText) {
    p.raise_error(6);
    p.report_error(811);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Line: 811 (in main module)\nUnprintable error\nContinue?");
    EXPECT_EQ(host.boxes[0].caption, "Unhandled Error #6");
}

TEST_F(ControlTest, YesClearsTheErrorAndReturns) {
    // answers scripts the box's replies in order.
    host.answers = {BoxAnswer::yes};
    p.raise_error(53);
    p.report_error(19);
    EXPECT_EQ(p.control.pending_error.load(), 0u);
    EXPECT_EQ(p.control.program_ended_flag.load(), 0);
    // A new error can be raised and is the one shown next.
    p.raise_error(52);
    EXPECT_EQ(p.control.pending_error.load(), 52u);
}

TEST_F(ControlTest, NoEndsTheProgramAndHalts) {
    host.answers = {BoxAnswer::no};
    p.raise_error(53);
    // The No reply ends the program and halts the game thread by throwing, but it leaves the
    // process running.
    EXPECT_THROW(p.report_error(19), GameThreadHalted);
    EXPECT_EQ(p.control.program_ended_flag.load(), 1);
    EXPECT_TRUE(host.exits.empty());  // the shutdown ends the process, not the dialog
}

// ---- The event check ----

TEST_F(ControlTest, EventCheckClearsTheFlagAndReportsThePendingError) {
    p.raise_error(64);
    // The event flag is cleared, and the pending error goes to the dialog with this call's line
    // number.
    p.check_events(26);
    EXPECT_FALSE(p.event_flag_set());
    EXPECT_FALSE(p.error_pending());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Line: 26 (in main module)\nBad file name\nContinue?");
}

TEST_F(ControlTest, EventCheckWithoutAnythingPendingReturns) {
    // A set flag with no error, pause or stop is cleared, and nothing is shown or slept.
    p.control.event_flag = 1;
    p.check_events(5);
    EXPECT_FALSE(p.event_flag_set());
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(host.slept_ms, 0);
}

TEST_F(ControlTest, StopHaltsAtTheEventCheckBeforeAnyDialog) {
    p.raise_error(52);
    // The stop is checked first, so the pending 52 never reaches a dialog.
    p.control.stop_flag = 1;
    EXPECT_THROW(p.check_events(20), GameThreadHalted);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ControlTest, PauseHoldsInTenMillisecondSleepsUntilAKeyEndsIt) {
    EXPECT_TRUE(p.handle_control_key(key_code::pause));
    EXPECT_TRUE(p.event_flag_set());
    int sleeps = 0;
    bool key_taken = false;
    host.on_sleep = [&](std::int64_t ms) {
        EXPECT_EQ(ms, 10);
        // The key on the third sleep ends the pause and is taken, so the wait lasts 30 ms.
        if (++sleeps == 3) key_taken = p.handle_control_key('a');
    };
    p.check_events(553);
    EXPECT_EQ(sleeps, 3);
    EXPECT_EQ(host.slept_ms, 30);
    EXPECT_TRUE(key_taken);  // the key is dropped
    EXPECT_EQ(p.control.pause_flag.load(), 0);
}

TEST_F(ControlTest, PauseThenPauseStaysPaused) {
    p.handle_control_key(key_code::pause);
    int sleeps = 0;
    host.on_sleep = [&](std::int64_t) {
        ++sleeps;
        if (sleeps == 2) {
            // A second pause key while paused is taken but keeps the pause; only the space on
            // sleep 4 ends it.
            EXPECT_TRUE(p.handle_control_key(key_code::pause));
        }
        if (sleeps == 4) p.handle_control_key(' ');
    };
    p.check_events(12);
    EXPECT_EQ(sleeps, 4);
}

TEST_F(ControlTest, StopWhilePausedHalts) {
    p.handle_control_key(key_code::pause);
    int sleeps = 0;
    host.on_sleep = [&](std::int64_t) {
        // A stop set during the pause wait halts the thread without any key.
        if (++sleeps == 5) p.control.stop_flag = 1;
    };
    EXPECT_THROW(p.check_events(424), GameThreadHalted);
    EXPECT_EQ(sleeps, 5);
}

TEST_F(ControlTest, PendingErrorIsReportedAfterThePauseEnds) {
    p.handle_control_key(key_code::pause);
    p.raise_error(55);
    host.on_sleep = [&](std::int64_t) {
        // No box appears while paused; the error is shown only after the key has ended the pause.
        EXPECT_TRUE(host.boxes.empty());
        p.handle_control_key('x');
    };
    p.check_events(19);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Unhandled Error #55");
}

// ---- Control keys ----

struct KeyCase {
    const char* name;
    int code;
    bool alt, ctrl, paused;
    bool taken;          // handle_control_key's result
    bool program_ended;  // program_ended_flag afterwards
    int pause_after;     // pause_flag afterwards
    int toggles;         // full-screen switches
};

class ControlKeyTest : public ControlTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ControlKeyTest, Handles) {
    const KeyCase& c = GetParam();
    p.modifiers.alt = c.alt;
    p.modifiers.ctrl = c.ctrl;
    p.control.pause_flag = c.paused ? 1 : 0;
    EXPECT_EQ(p.handle_control_key(c.code), c.taken);
    EXPECT_EQ(p.control.program_ended_flag.load() != 0, c.program_ended);
    EXPECT_EQ(p.control.pause_flag.load(), c.pause_after);
    EXPECT_EQ(host.full_screen_toggles, c.toggles);
    if (c.pause_after && !c.paused) {
        EXPECT_TRUE(p.event_flag_set());
    }
}

constexpr int f4 = key_code::extended(0x3E);

// Break ends the program with or without ctrl and keeps a running pause; Alt+F4 ends it, but F4
// alone or with ctrl does not. Pause and Ctrl+NumLock start a pause. While paused any key ends it,
// though shift and caps lock return false, and Alt+Enter then switches nothing; only an unpaused
// Alt+Enter switches full screen.
INSTANTIATE_TEST_SUITE_P(
    Keys, ControlKeyTest,
    ::testing::Values(
        KeyCase{"Break", key_code::break_key, false, true, false, true, true, 0, 0},
        KeyCase{"BreakWhilePaused", key_code::break_key, false, false, true, true, true, 1, 0},
        KeyCase{"AltF4", f4, true, false, false, true, true, 0, 0},
        KeyCase{"F4", f4, false, false, false, false, false, 0, 0},
        KeyCase{"CtrlF4", f4, false, true, false, false, false, 0, 0},
        KeyCase{"Pause", key_code::pause, false, false, false, true, false, 1, 0},
        KeyCase{"CtrlNumLock", key_code::num_lock, false, true, false, true, false, 1, 0},
        KeyCase{"NumLock", key_code::num_lock, false, false, false, false, false, 0, 0},
        KeyCase{"LetterEndsPause", 'a', false, false, true, true, false, 0, 0},
        KeyCase{"ExtendedEndsPause", key_code::extended(0x48), false, false, true, true, false, 0, 0},
        KeyCase{"AltEnterEndsPauseOnly", 13, true, false, true, true, false, 0, 0},
        KeyCase{"ShiftEndsPauseAndIsRecorded", key_code::shift, false, false, true, false, false, 0, 0},
        KeyCase{"CapsLockEndsPauseAndIsRecorded", key_code::caps_lock, false, false, true, false, false, 0,
                0},
        KeyCase{"AltEnter", 13, true, false, false, true, false, 0, 1},
        KeyCase{"Enter", 13, false, false, false, false, false, 0, 0},
        KeyCase{"AltLetter", 'x', true, false, false, false, false, 0, 0},
        KeyCase{"Letter", 'q', false, false, false, false, false, 0, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& key) { return std::string(key.param.name); });

// While a message box waits: only the keys that end the program act, and a
// modifier or lock key has its state recorded and nothing else, so neither
// pause key pauses and no key reaches the ring.
struct BoxKeyCase {
    const char* name;
    int code;
    bool alt, ctrl;
    bool program_ended;
    // A pointer to member, so each row names the KeyModifiers flag that must be on afterwards.
    std::atomic<bool> KeyModifiers::*recorded;  // the state that turns on, or none
};

class BoxKeyTest : public ControlTest, public ::testing::WithParamInterface<BoxKeyCase> {};

TEST_P(BoxKeyTest, OnlyEndsOrRecords) {
    const BoxKeyCase& c = GetParam();
    p.modifiers.alt = c.alt;
    p.modifiers.ctrl = c.ctrl;
    p.on_key_press_while_box_shown(c.code);
    EXPECT_EQ(p.control.program_ended_flag.load() != 0, c.program_ended);
    EXPECT_EQ(p.control.pause_flag.load(), 0);
    EXPECT_FALSE(p.event_flag_set());
    EXPECT_EQ(host.full_screen_toggles, 0);
    EXPECT_EQ(p.read_key(), "");
    if (c.recorded != nullptr) {
        EXPECT_TRUE((p.modifiers.*c.recorded).load());
    }
}

// Break and Alt+F4 still end the program; F4, Pause, Alt+Enter and a digit do nothing;
// Ctrl+NumLock, caps lock and alt only turn on their own state.
INSTANTIATE_TEST_SUITE_P(
    Keys, BoxKeyTest,
    ::testing::Values(BoxKeyCase{"Break", key_code::break_key, false, true, true, nullptr},
                      BoxKeyCase{"AltF4", f4, true, false, true, nullptr},
                      BoxKeyCase{"F4", f4, false, false, false, nullptr},
                      BoxKeyCase{"Pause", key_code::pause, false, false, false, nullptr},
                      BoxKeyCase{"CtrlNumLock", key_code::num_lock, false, true, false, &KeyModifiers::num_lock},
                      BoxKeyCase{"CapsLock", key_code::caps_lock, false, false, false, &KeyModifiers::caps_lock},
                      BoxKeyCase{"Alt", key_code::alt, false, false, false, &KeyModifiers::alt},
                      BoxKeyCase{"AltEnter", 13, true, false, false, nullptr},
                      BoxKeyCase{"Letter", '1', false, false, false, nullptr}),
    [](const ::testing::TestParamInfo<BoxKeyCase>& key) { return std::string(key.param.name); });

// What a waiting message box asks: the close button, the program's end
// and the stop each count; a pause or a pending error do not.
TEST_F(ControlTest, StopIsRequestedByTheCloseTheEndOrTheStop) {
    // A pause and a pending error are set first, to show that they alone do not count.
    p.control.pause_flag = 1;
    p.raise_error(52);
    EXPECT_FALSE(p.stop_requested());
    p.request_close();
    EXPECT_TRUE(p.stop_requested());

    // Separate Platforms on the same host, so that each of the other two flags is checked alone.
    Platform ended{host};
    ended.control.program_ended_flag = 1;
    EXPECT_TRUE(ended.stop_requested());
    Platform stopping{host};
    stopping.control.stop_flag = 1;
    EXPECT_TRUE(stopping.stop_requested());
}

// ---- Threads' bodies, one at a time ----

TEST_F(ControlTest, TimerPollsEveryMillisecondAndSetsItsBitAtTheStop) {
    int sleeps = 0;
    host.on_sleep = [&](std::int64_t ms) {
        // The timer sleeps 1 ms per poll and sets exit bit 2 only after it sees the stop.
        EXPECT_EQ(ms, 1);
        EXPECT_EQ(p.control.exit_bits.load(), 0);
        if (++sleeps == 4) p.control.stop_flag = 1;
    };
    p.timer_thread_main();
    EXPECT_EQ(sleeps, 4);
    EXPECT_EQ(p.control.exit_bits.load(), 2);
}

// Stands in for the game and timer threads: both bits once the stop is set.
class HousekeepingTest : public ControlTest {
protected:
    std::vector<std::int64_t> sleeps;
    std::function<void(int)> at_sleep;  // by the count of sleeps so far

    void SetUp() override {
        // Sets both exit bits as soon as the stop is set, so the shutdown's wait ends at its first
        // check; at_sleep then gets the sleep count.
        host.on_sleep = [this](std::int64_t ms) {
            sleeps.push_back(ms);
            if (p.control.stop_flag.load()) p.control.exit_bits = 3;
            if (at_sleep) at_sleep(static_cast<int>(sleeps.size()));
        };
    }
    void run() {
        try {
            p.housekeeping_thread_main();
        } catch (const ProcessExited&) {
        }
    }
};

TEST_F(HousekeepingTest, CloseRequestShutsDownAtTheNextPass) {
    p.file_number_table[1] = std::make_unique<FileSlot>();
    // A close already requested skips the pass's sleeps: the thread id is recorded, the stop and
    // event flags are set, files are closed, and after one 16 ms wait the process exits with 0.
    p.request_close();
    run();
    EXPECT_EQ(p.control.housekeeping_thread.load(), std::this_thread::get_id());
    EXPECT_EQ(p.control.stop_flag.load(), 1);
    EXPECT_TRUE(p.event_flag_set());
    EXPECT_TRUE(p.file_number_table.empty());
    EXPECT_EQ(host.exits, std::vector<int>{0});
    EXPECT_EQ(sleeps, (std::vector<std::int64_t>{16}));  // the wait for the halted threads
}

TEST_F(HousekeepingTest, ProgramEndIsSeenAfterThePassSleeps) {
    // The end flag set during the third sleep, pass 2's 15 ms, is acted on only after that pass's
    // 1 ms sleep.
    at_sleep = [this](int n) {
        if (n == 3) p.control.program_ended_flag = 1;
    };
    run();
    // Pass 1: 15, 1 then its work; pass 2: 15, 1; then the shutdown's wait.
    EXPECT_EQ(sleeps, (std::vector<std::int64_t>{15, 1, 15, 1, 16}));
    EXPECT_EQ(host.exits, std::vector<int>{0});
}

TEST_F(HousekeepingTest, ShutdownWaitsForBothExitBits) {
    // This replaces the fixture's hook: bit 1 comes at sleep 2 and bit 2 at sleep 4, so the
    // shutdown waits four times 16 ms with the files still open.
    host.on_sleep = [this](std::int64_t ms) {
        sleeps.push_back(ms);
        if (sleeps.size() == 2) p.control.exit_bits.fetch_or(1);
        if (sleeps.size() == 4) p.control.exit_bits.fetch_or(2);
        if (ms == 16 && sleeps.size() < 4) {
            EXPECT_FALSE(p.file_number_table.empty());
        }
    };
    p.file_number_table[2] = std::make_unique<FileSlot>();
    p.request_close();
    run();
    EXPECT_EQ(sleeps, (std::vector<std::int64_t>{16, 16, 16, 16}));
    EXPECT_TRUE(p.file_number_table.empty());
    EXPECT_EQ(host.exits, std::vector<int>{0});
}

TEST_F(HousekeepingTest, ModeSwitchHandshakeComesBeforeTheCloseCheck) {
    // Request 1 is answered with 2, then the pass waits in 1 ms sleeps until it reads 0, and only
    // after that does it look at the close request.
    p.control.mode_switch_request = 1;
    p.request_close();
    at_sleep = [this](int n) {
        if (n == 1) {
            EXPECT_EQ(p.control.mode_switch_request.load(), 2);  // the frame builder has paused
            EXPECT_EQ(p.control.stop_flag.load(), 0);
        }
        if (n == 3) p.control.mode_switch_request = 0;  // the game thread has its new page
    };
    run();
    EXPECT_EQ(sleeps, (std::vector<std::int64_t>{1, 1, 1, 16}));
    EXPECT_EQ(host.exits, std::vector<int>{0});
}

// ---- The game thread's entry ----

struct LeaveThread {};

TEST_F(ControlTest, GameThreadEntryMarksTheHaltAndSleepsUntilAndAfterTheStop) {
    std::vector<std::int64_t> sleeps;
    host.on_sleep = [&](std::int64_t ms) {
        // The game thread's bit 1 is set before any sleep, and halt_game_thread never returns to
        // the body.
        EXPECT_EQ(p.control.exit_bits.load(), 1);
        sleeps.push_back(ms);
        if (sleeps.size() == 3) p.control.stop_flag = 1;
        // Sleeps stay at 16 ms before and after the stop at sleep 3; the thread never leaves on
        // its own, so the hook throws to end the test.
        if (sleeps.size() == 6) throw LeaveThread{};
    };
    bool after_halt = false;
    EXPECT_THROW(p.game_thread_entry([&] {
        p.halt_game_thread();
        after_halt = true;
    }),
                 LeaveThread);
    EXPECT_FALSE(after_halt);
    EXPECT_EQ(sleeps, std::vector<std::int64_t>(6, 16));
}

TEST_F(ControlTest, GameThreadEntryKeepsTheTimerBit) {
    // The timer's bit 2 is already set, and the entry adds bit 1 without clearing it, which gives
    // 3.
    p.control.exit_bits = 2;
    p.control.stop_flag = 1;
    host.on_sleep = [&](std::int64_t) { throw LeaveThread{}; };
    EXPECT_THROW(p.game_thread_entry([&] {
        p.control.program_ended_flag = 1;
        p.halt_game_thread();
    }),
                 LeaveThread);
    EXPECT_EQ(p.control.exit_bits.load(), 3);
}

TEST_F(ControlTest, RunningOutOfMemoryInTheGameShowsTheCriticalBoxAndExits) {
    // A std::bad_alloc escaping the body gives the same box as error 257 and exits with 0.
    EXPECT_THROW(p.game_thread_entry([] { throw std::bad_alloc(); }), test::ProcessExited);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "Critical Error #1");
    EXPECT_EQ(host.boxes[0].text, "Out of memory");
    EXPECT_EQ(host.exits, std::vector<int>{0});
}

}  // namespace
}  // namespace morvane
