/*
 * Replays one world tick's draws outside the game. reset fixes a clock value and a random state,
 * and each draw reseeds from that fixed value and floors a unit value times n. roll_spell makes
 * the draws in the order a scroll's spell is rolled, and find_clock searches times of day for
 * draws that a test accepts.
 */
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

RolledSpell roll_spell(Draws& d, bool light, bool place) {
    RolledSpell s;
    if (place) {
        s.x = d.draw(600);
        s.y = d.draw(300);
    }
    do {
        s.ap = d.draw(light ? 1000 : 2500);
        if (++s.ap_draws == 1) s.first_ap = s.ap;
    } while (s.ap < 250);
    if (light) s.extra = d.draw(100);
    s.type = d.draw(light ? 16 : 7);
    for (float& w : s.w) w = d.draw(12);
    return s;
}

std::int64_t find_clock(const std::function<bool(Draws&)>& wanted) {
    Draws d;
    for (std::int64_t k = 0; k < 1'572'480; ++k) {
        // k counts steps of 1/18.2 s: k = 1 gives 55 ms and k = 2 gives 110 ms, and 1,572,480
        // steps cover all 86,400 s of a day.
        const auto ms = static_cast<std::int64_t>(std::llround(static_cast<double>(k) * 1000.0 / 18.2));
        d.reset(ms);
        if (wanted(d)) return ms;
    }
    ADD_FAILURE() << "no clock value gives the wanted draws";
    return 0;
}

}  // namespace morvane::test
