#include "tests/support/draws.h"

#include <gtest/gtest.h>

#include <cmath>

namespace morvane::test {

void Draws::reset(std::int64_t time_of_day_ms, std::uint32_t state) {
    p_.clock.clock_start_ms = 0;
    p_.clock.start_time_of_day_ms = static_cast<std::uint32_t>(time_of_day_ms);
    clock_ = p_.seconds_since_midnight();
    p_.clock.random_state = state;
}

float Draws::draw(float n) {
    p_.seed_random(static_cast<double>(clock_));
    const float unit = p_.random_unit();
    return Platform::floor_single(unit * n);
}

std::int64_t find_clock(const std::function<bool(Draws&)>& wanted) {
    Draws d;
    for (std::int64_t k = 0; k < 1'572'480; ++k) {
        const auto ms = static_cast<std::int64_t>(std::llround(static_cast<double>(k) * 1000.0 / 18.2));
        d.reset(ms);
        if (wanted(d)) return ms;
    }
    ADD_FAILURE() << "no clock value gives the wanted draws";
    return 0;
}

}  // namespace morvane::test
