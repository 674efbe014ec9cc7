#pragma once
// The control words shared by the game, timer, housekeeping and main threads.

#include <atomic>
#include <cstdint>
#include <string>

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

// The message of an error number, or "Unprintable error".
std::string error_message(std::uint32_t number);

// Thrown by halt_game_thread; only the game thread's entry (or a test
// harness standing in for it) catches it.
struct GameThreadHalted {};

}  // namespace morvane
