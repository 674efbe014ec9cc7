#pragma once
// The control words shared by the game, timer, housekeeping and main threads.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace morvane {

struct ControlWords {
    std::atomic<std::uint32_t> pending_error{0};
    std::atomic<std::int32_t> event_flag{0};
    std::atomic<std::uint8_t> pause_flag{0};
    std::atomic<std::uint8_t> stop_flag{0};
    std::atomic<std::uint8_t> program_ended_flag{0};
    std::atomic<std::int32_t> close_requested{0};
    std::atomic<std::int32_t> exit_bits{0};
    // set_screen_mode's request word: 1 asked, 2 frame builder paused, 0 idle.
    std::atomic<std::int32_t> mode_switch_request{0};
    std::atomic<bool> housekeeping_started{false};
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
