#pragma once
// The control words shared by the game, timer, housekeeping and main threads.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <thread>

namespace morvane {

// Each word: who writes it -> who reads it.
struct ControlWords {
    // The error that waits for its dialog. Any thread's raise_error sets it
    // (the first wins); the game thread's report_error clears it -> the
    // game thread, before each operation.
    std::atomic<std::uint32_t> pending_error{0};
    // raise_error, the Pause key (main), the stop (housekeeping) set it; the
    // game thread's check_events clears it -> the game thread, after each step.
    std::atomic<std::int32_t> event_flag{0};
    // Bit 0 while paused: the key-press path (main) -> check_events.
    std::atomic<std::uint8_t> pause_flag{0};
    // Set once by the housekeeping thread, never cleared -> every wait of
    // the game thread, the timer thread, the mode switch, and
    // stop_requested (any thread).
    std::atomic<std::uint8_t> stop_flag{0};
    // end_program and a No in the dialog (game), Alt+F4 and Break (main)
    // -> the housekeeping thread, which turns it into the stop, and
    // stop_requested (any thread).
    std::atomic<std::uint8_t> program_ended_flag{0};
    // Bit 0: request_close, from the close button and the end of the event
    // loop (main) and from display_lost (main, game or housekeeping) -> the
    // housekeeping thread, likewise, and stop_requested (any thread).
    std::atomic<std::int32_t> close_requested{0};
    // The game thread ORs in 1 as it halts, the timer thread 2 -> the
    // shutdown, which waits for 3.
    std::atomic<std::int32_t> exit_bits{0};
    // set_screen_mode's handshake with the frame builder: the game thread
    // asks (1) and ends it (0); the housekeeping thread pauses (2) and waits.
    std::atomic<std::int32_t> mode_switch_request{0};
    // Each of these threads stores its own id as it starts -> display_lost,
    // which must know whether it runs on one of them; set_screen_mode waits
    // for the frame builder only once there is a housekeeping thread.
    std::atomic<std::thread::id> game_thread{};
    std::atomic<std::thread::id> housekeeping_thread{};
};

// The error numbers that the platform raises. A plain enum in a namespace of
// its own: a number that arrives as an int (the pending word, a test's
// script) compares with it without a cast.
namespace error {
enum Number : int {
    illegal_function_call = 5,
    bad_file_name_or_number = 52,
    file_not_found = 53,
    bad_file_mode = 54,
    file_already_open = 55,
    bad_record_number = 63,
    bad_file_name = 64,
    device_unavailable = 68,
    permission_denied = 70,
    path_file_access_error = 75,
    path_not_found = 76,
    // Critical: their box, then the exit. 502 to 518 are all out of memory.
    division_by_zero = 11,
    out_of_memory = 257,
    first_out_of_memory_copy = 502,
    line_input_start_copy = 516,  // the line editor's two copies of the page
    line_input_work_copy = 517,
    last_out_of_memory_copy = 518,
};
}  // namespace error

// The message that the error dialog shows for a number, or "Unprintable error".
std::string_view error_message(std::uint32_t number);

// Thrown by halt_game_thread; only the game thread's entry (or a test
// harness standing in for it) catches it.
struct GameThreadHalted {};

}  // namespace morvane
