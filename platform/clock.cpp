/*
 * Keeps the game's clock and random numbers in ClockState. start_clock ties an elapsed-ms reading
 * to a local time of day, and seconds_since_midnight advances from that pair. seed_random sets
 * bits 8-23 of the 24-bit random state, and random_unit steps it. Both readers return 0 while an
 * error is pending.
 */
#include "platform/platform.h"

#include <cmath>
#include <cstring>

namespace morvane {

namespace {
constexpr std::uint32_t ms_per_day = 86'400'000;  // 0x5265C00
constexpr std::uint32_t multiplier = 16'598'013;  // 0xFD43FD
constexpr std::uint32_t increment = 12'820'163;   // 0xC39EC3
constexpr std::uint32_t state_mask = 0xFFFFFF;
}  // namespace

void Platform::start_clock() {
    std::int64_t second = host.wall_clock_second();
    if (second < 0) {
        second = 0;
    } else {
        // Busy poll until the second changes, so the clock's fraction of a
        // second lines up with the wall clock's.
        const std::int64_t first = second;
        // Polling until the second changes puts clock_start_ms on a whole-second boundary, so the
        // time of day is whole at that instant.
        do {
            second = host.wall_clock_second();
        } while (second == first);
        if (second < 0) second = 0;
    }
    clock.clock_start_ms = static_cast<std::uint32_t>(elapsed_ms());
    const std::int64_t day_ms = host.local_time_of_day_ms(second);
    clock.start_time_of_day_ms = day_ms < 0 ? 0u : static_cast<std::uint32_t>(day_ms);
}

std::int64_t Platform::elapsed_ms() { return host.elapsed_ms(); }

float Platform::seconds_since_midnight() {
    if (error_pending()) return 0.0f;
    std::uint32_t ms = static_cast<std::uint32_t>(elapsed_ms()) - clock.clock_start_ms +
                       clock.start_time_of_day_ms;
    // Example: 45,000,123 ms gives 45000.123 s; times 18.2 that rounds to 819002, which divides
    // back to about 45000.11 s.
    ms %= ms_per_day;
    const double s = static_cast<double>(ms) / 1000.0;
    const double k = std::nearbyint(s * 18.2);
    return static_cast<float>(k / 18.2);
}

void Platform::seed_random(double x) {
    if (error_pending()) return;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    std::uint32_t h = static_cast<std::uint32_t>(bits >> 32);
    h ^= h >> 16;
    // For x = 1.0 the top word 0x3FF00000 folds to 0x3FF03FF0. Its low half, 0x3FF0, becomes bits
    // 8-23, and the state's low byte stays.
    clock.random_state = ((h & 0xFFFFu) << 8) | (clock.random_state & 0xFFu);
}

float Platform::random_unit() {
    if (error_pending()) return 0.0f;
    clock.random_state = (clock.random_state * multiplier + increment) & state_mask;
    return static_cast<float>(clock.random_state) / 16'777'216.0f;
}

float Platform::floor_single(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }

}  // namespace morvane
