/*
 * Checks Platform's clock and random generator against a test::ScriptedHost whose elapsed time,
 * time of day and wall-clock calls each test sets or overrides. The generator keeps a 24-bit
 * random_state: seed_random folds a clock value into it while keeping the old low byte, and
 * random_unit steps it and returns the new state divided by 2^24. floor_single turns a scaled draw
 * into a whole number. start_clock records an elapsed and a time-of-day starting point, and
 * seconds_since_midnight derives the current value from both in 1/18.2-second steps. A pending
 * error makes these calls return 0 and leaves the state untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

class ClockTest : public ::testing::Test {
protected:
    test::ScriptedHost host;
    Platform p{host};

    // One random_draw as the game makes it: reseed from a clock value, then
    // the floor of the unit value times n with the product rounded to a float.
    float draw(float clock_value, float n) {
        p.seed_random(static_cast<double>(clock_value));
        const float product = p.random_unit() * n;
        return Platform::floor_single(product);
    }
};

TEST_F(ClockTest, TwoDrawsOf300AtNoonGive165Then140) {
    // A fresh Platform starts at 0x50000, and the first seed keeps its low byte 00, which gives
    // 0x58E500.
    ASSERT_EQ(p.clock.random_state, 0x50000u);
    p.seed_random(43200.0);
    EXPECT_EQ(p.clock.random_state, 0x58E500u);
    const float u = p.random_unit();
    EXPECT_EQ(p.clock.random_state, 0x8CEFC3u);
    // 9236419 is 0x8CEFC3, the new state itself, and 9236419 / 2^24 ≈ 0.5505; times 300 that is ≈
    // 165.2, which floors to 165.
    EXPECT_EQ(u, 9236419.0f / 16777216.0f);
    EXPECT_EQ(Platform::floor_single(u * 300.0f), 165.0f);

    // Reseeding at the same clock value keeps C3, the low byte of the last state, so this seed
    // gives 0x58E5C3 rather than 0x58E500 and the draw becomes 140.
    p.seed_random(43200.0);
    EXPECT_EQ(p.clock.random_state, 0x58E5C3u);
    const float u2 = p.random_unit();
    EXPECT_EQ(p.clock.random_state, 0x77B97Au);
    EXPECT_EQ(Platform::floor_single(u2 * 300.0f), 140.0f);
}

TEST_F(ClockTest, TheDrawHelperAtNoonGives165Then140) {
    EXPECT_EQ(draw(43200.0f, 300.0f), 165.0f);
    EXPECT_EQ(draw(43200.0f, 300.0f), 140.0f);
}

TEST_F(ClockTest, SeedKeepsOnlyTheHighWordAndTheOldLowByte) {
    // The expected value keeps 0xEF, the low byte of this 0xABCDEF, below the folded bits, so only
    // the double's upper 32 bits reach the state.
    p.clock.random_state = 0xABCDEF;
    // Same high word, different low word: the same state.
    p.seed_random(0x1.0000000000001p+0);
    const std::uint32_t a = p.clock.random_state;
    p.clock.random_state = 0xABCDEF;
    p.seed_random(1.0);
    EXPECT_EQ(p.clock.random_state, a);
    // 1.0 is 0x3FF00000: XOR with its upper half gives 0x3FF03FF0.
    EXPECT_EQ(a, (0x3FF0u << 8) | 0xEFu);
}

TEST_F(ClockTest, PeriodOf256DrawsAtOneClockValue) {
    // A reseed at one clock value takes in the previous state only through its low byte, so at
    // most 256 states can follow; the test checks that all 256 occur before the cycle closes.
    std::vector<std::uint32_t> states;
    for (int i = 0; i < 257; ++i) {
        p.seed_random(43200.0);
        p.random_unit();
        states.push_back(p.clock.random_state);
    }
    EXPECT_EQ(states[256], states[0]);
    for (int i = 1; i < 256; ++i) EXPECT_NE(states[i], states[0]) << "draw " << i;
}

TEST_F(ClockTest, StateStaysWithin24Bits) {
    p.clock.random_state = 0xFFFFFF;
    for (int i = 0; i < 1000; ++i) {
        const float u = p.random_unit();
        ASSERT_LE(p.clock.random_state, 0xFFFFFFu);
        ASSERT_GE(u, 0.0f);
        ASSERT_LT(u, 1.0f);
    }
}

TEST_F(ClockTest, LargestUnitValueGivesNMinusOneForEveryGameN) {
    // In float, the largest unit value times n could round up to n, and for each n listed the
    // floor must still give n - 1.
    const float largest = 16777215.0f / 16777216.0f;
    for (float n : {300.0f, 400.0f, 600.0f, 200.0f, 2500.0f, 7.0f, 12.0f, 1000.0f, 100.0f, 16.0f,
                    725.0f, 6500.0f, 9000.0f, 8500.0f, 1500.0f, 5500.0f, 3000.0f}) {
        const float product = largest * n;
        EXPECT_EQ(Platform::floor_single(product), n - 1.0f) << "n = " << n;
    }
}

TEST_F(ClockTest, LargestStateThroughRandomUnit) {
    // The state that steps to 0xFFFFFF, through the inverse of the odd
    // multiplier modulo 2^24.
    std::uint32_t inv = 1;
    // Newton's step for an inverse modulo a power of two doubles the number of correct low bits
    // each time, so 24 steps are more than enough; unsigned wrap modulo 2^32 keeps the low 24 bits
    // exact.
    for (int i = 0; i < 24; ++i) inv *= 2 - 16598013u * inv;
    // Solves state * 16598013 + 12820163 = 0xFFFFFF modulo 2^24 for state.
    const std::uint32_t before = ((0xFFFFFFu - 12820163u) * inv) & 0xFFFFFFu;
    p.clock.random_state = before;
    EXPECT_EQ(p.random_unit(), 16777215.0f / 16777216.0f);
    EXPECT_EQ(p.clock.random_state, 0xFFFFFFu);
}

struct ClockCase {
    std::int64_t ms_after_midnight;
    float expected;
};

class ClockValueTest : public ClockTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockValueTest, SecondsSinceMidnight) {
    host.time_of_day_ms = 0;
    host.now_ms = 5000;
    p.start_clock();
    host.now_ms = 5000 + GetParam().ms_after_midnight;
    EXPECT_EQ(p.seconds_since_midnight(), GetParam().expected);
}

// Steps are 1/18.2 s: 1000 ms gives round(18.2) = 18, and 18 / 18.2 ≈ 0.98901099; 86,399,999 ms
// rounds up to a full 86400, while exactly 86,400,000 ms wraps back to 0.
INSTANTIATE_TEST_SUITE_P(Values, ClockValueTest,
                         ::testing::Values(ClockCase{0, 0.0f}, ClockCase{1000, 0.98901099f},
                                           ClockCase{86'399'999, 86400.0f},
                                           ClockCase{86'400'000, 0.0f},
                                           ClockCase{86'400'000 + 1000, 0.98901099f}));

TEST_F(ClockTest, ClockIsTimeOfDayPlusElapsedAndWrapsIn32Bits) {
    host.time_of_day_ms = 43'200'000;  // noon
    host.now_ms = 0xFFFFFF00LL;        // elapsed near the 32-bit wrap
    p.start_clock();
    EXPECT_EQ(p.clock.clock_start_ms, 0xFFFFFF00u);
    EXPECT_EQ(p.seconds_since_midnight(), 43200.0f);
    // 0xFFFFFF00 + 0x200 crosses 2^32, yet the elapsed time must come out as 512 ms; then
    // 43200.512 × 18.2 ≈ 786249.32, which rounds to 786249 steps.
    host.now_ms += 0x200;  // past the wrap of the low 32 bits
    const double s = (43'200'000.0 + 512.0) / 1000.0;
    EXPECT_EQ(p.seconds_since_midnight(), static_cast<float>(std::nearbyint(s * 18.2) / 18.2));
}

// A host whose wall clock changes second only after some reads, counting them
// and recording the elapsed time at which the change was seen.
class SteppingHost : public test::ScriptedHost {
public:
    int reads = 0;
    int change_after = 5;
    std::int64_t wall_clock_second() override {
        ++reads;
        now_ms += 7;  // time passes while polling
        return reads > change_after ? 101 : 100;
    }
    std::int64_t asked_second = -2;
    std::int64_t local_time_of_day_ms(std::int64_t second) override {
        asked_second = second;
        return 1000 * 3600;
    }
};

TEST(StartClock, AlignsWithTheChangeOfTheWallClockSecond) {
    SteppingHost host;
    Platform p{host};
    p.start_clock();
    EXPECT_EQ(host.reads, 6);
    EXPECT_EQ(host.asked_second, 101);  // the new second, not the first reading
    // Each of the six reads adds 7 ms, so the start is taken at the read that saw the new second,
    // at 42.
    EXPECT_EQ(p.clock.clock_start_ms, 42u);
    EXPECT_EQ(p.clock.start_time_of_day_ms, 3'600'000u);
    EXPECT_EQ(p.seconds_since_midnight(), 3600.0f);
}

class FailingWallClock : public test::ScriptedHost {
public:
    int reads = 0;
    std::int64_t asked_second = -2;
    std::int64_t wall_clock_second() override {
        ++reads;
        return -1;
    }
    std::int64_t local_time_of_day_ms(std::int64_t second) override {
        asked_second = second;
        return -1;
    }
};

// A -1 second skips the poll and converts second 0; a -1 conversion then gives 0, which replaces
// the 99 set before.
TEST(StartClock, UnreadableWallClockAndFailedConversionGiveZero) {
    FailingWallClock host;
    host.now_ms = 1234;
    Platform p{host};
    p.clock.start_time_of_day_ms = 99;
    p.start_clock();
    EXPECT_EQ(host.reads, 1);  // no poll
    EXPECT_EQ(host.asked_second, 0);
    EXPECT_EQ(p.clock.clock_start_ms, 1234u);
    EXPECT_EQ(p.clock.start_time_of_day_ms, 0u);
}

// With pending_error nonzero the clock reads 0, seeding and stepping leave the initial 0x50000,
// and a draw is 0; clearing it brings back the noon value.
TEST_F(ClockTest, PendingErrorFreezesTheGenerator) {
    host.time_of_day_ms = 43'200'000;
    p.start_clock();
    p.control.pending_error = 7;
    EXPECT_EQ(p.seconds_since_midnight(), 0.0f);
    p.seed_random(43200.0);
    EXPECT_EQ(p.clock.random_state, 0x50000u);
    EXPECT_EQ(p.random_unit(), 0.0f);
    EXPECT_EQ(p.clock.random_state, 0x50000u);
    p.control.pending_error = 0;
    EXPECT_EQ(p.seconds_since_midnight(), 43200.0f);
}

TEST(FloorSingle, TowardMinusInfinity) {
    EXPECT_EQ(Platform::floor_single(2.5f), 2.0f);
    EXPECT_EQ(Platform::floor_single(-0.5f), -1.0f);
    EXPECT_EQ(Platform::floor_single(299.99997f), 299.0f);
    EXPECT_EQ(Platform::floor_single(3.0f), 3.0f);
}

}  // namespace
}  // namespace morvane
