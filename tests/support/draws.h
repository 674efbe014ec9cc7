#pragma once
// The random draws of one world tick, made ahead of the game: the clock does
// not move within a scripted run, so every draw reseeds from the same clock
// value and only the low byte carried over in the state tells them apart.

#include <cstdint>
#include <functional>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane::test {

class Draws {
public:
    // As start_clock leaves the clock for a run that starts at elapsed time 0.
    void reset(std::int64_t time_of_day_ms, std::uint32_t state = 0x50000);
    float draw(float n);

private:
    ScriptedHost host_;
    Platform p_{host_};
    float clock_ = 0;
};

// The first time of day, in ms on the clock's 1/18.2 s grid, whose draws meet
// `wanted`; a test failure when there is none.
std::int64_t find_clock(const std::function<bool(Draws&)>& wanted);

}  // namespace morvane::test
