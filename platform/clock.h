#pragma once
// Clock and random-number state.

#include <cstdint>

namespace morvane {

struct ClockState {
    std::uint32_t random_state = 0x50000;
    std::uint32_t clock_start_ms = 0;
    std::uint32_t start_time_of_day_ms = 0;
};

}  // namespace morvane
