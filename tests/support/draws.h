#pragma once
// The random draws of one world tick, made ahead of the game: the scripted
// clock moves only at a sleep or where a test moves it, and a world tick
// never sleeps, so every draw reseeds from the same clock value and only the
// low byte carried over in the state tells them apart.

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

// A scroll's spell as the dark or the light segment rolls it, with the
// scroll's place first when it is not placed yet (-1 otherwise).
struct RolledSpell {
    float x = -1, y = -1;
    float ap = 0, first_ap = 0;
    int ap_draws = 0;
    float extra = 0, type = 0;
    float w[3] = {};
};
RolledSpell roll_spell(Draws& d, bool light, bool place);

// The first time of day, in ms on the clock's 1/18.2 s grid, whose draws meet
// `wanted`; a test failure when there is none.
std::int64_t find_clock(const std::function<bool(Draws&)>& wanted);

}  // namespace morvane::test
