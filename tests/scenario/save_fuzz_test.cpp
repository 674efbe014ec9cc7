// Save files of arbitrary bytes: NaNs, infinities, negative zero, subnormal
// and huge values, cut anywhere. Every one loads and plays on without a
// crash, a dialog or undefined behaviour (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/save_file.h"
#include "tests/support/save_bytes.h"
#include "tests/support/scenario.h"

namespace morvane {
namespace {

using test::bits_at;
using test::bits_of;
using test::Bytes;
using test::Outcome;
using test::Scenario;

constexpr std::uint32_t special_patterns[] = {
    0x7FC00000u,  // quiet NaN
    0xFFC00000u,  // negative quiet NaN
    0x7F800001u,  // signalling NaN
    0x7FFFFFFFu,  // NaN with every payload bit
    0x7F800000u,  // +infinity
    0xFF800000u,  // -infinity
    0x80000000u,  // -0
    0x00000001u,  // the smallest subnormal
    0x807FFFFFu,  // the largest negative subnormal
    0x7F7FFFFFu,  // the largest float
    0xFF7FFFFFu,  // the lowest float
    0x5F000000u,  // 2^63
    0xDF000000u,  // -2^63
    0x4B800000u,  // 2^24: adding 1 changes nothing
    0x3F000000u,  // 0.5
    0xBF800000u,  // -1
    0x40400000u,  // 3
    0x43610000u,  // 225
};

Bytes random_file(std::mt19937& rng) {
    std::uniform_int_distribution<int> length(0, 19 + 32 * 3 + 7);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(special_patterns) - 1);
    std::bernoulli_distribution special(0.6);
    Bytes file(static_cast<std::size_t>(length(rng)));
    for (auto& b : file) b = static_cast<std::uint8_t>(byte(rng));
    // Special values in the four values and in the spell records' fields.
    for (std::size_t pos = 4; pos + 3 <= file.size(); pos += 4) {
        if (!special(rng)) continue;
        const std::uint32_t bits = special_patterns[pick(rng)];
        std::memcpy(file.data() + pos - 1, &bits, 4);
    }
    return file;
}

TEST(SaveFuzz, AnyBytesLoadAndPlayOn) {
    std::mt19937 rng(20240611);
    constexpr int cases = 150;
    int spell_books_read = 0;
    for (int n = 0; n < cases; ++n) {
        const Bytes file = random_file(rng);
        SCOPED_TRACE(testing::Message() << "case " << n << ", " << file.size() << " bytes");
        Scenario sc;
        sc.trace_steps();
        test::write_file(sc.folder / "fuzz.sav", file);
        sc.press("1");
        sc.press("fuzz.sav\r");
        // The first world tick runs; then, on every third case, the spell
        // book reads records of these bytes, browses and leaves.
        if (n % 3 == 0) sc.press("1xxz ");
        const Outcome outcome = sc.run();
        ASSERT_FALSE(outcome.exited) << "exit code " << outcome.exit_code;
        EXPECT_TRUE(outcome.halted);
        EXPECT_TRUE(outcome.script_ran_out);
        EXPECT_TRUE(sc.host.boxes.empty()) << sc.host.boxes.front().caption << ": " << sc.host.boxes.front().text;
        // Taken bit for bit, NaN payloads and the sign of zero included.
        EXPECT_EQ(bits_of(sc.state.lives), bits_at(file, save_file::lives_position));
        if (n % 3 != 0) {  // a battle's keys could change it
            EXPECT_EQ(bits_of(sc.state.mp), bits_at(file, save_file::mp_position));
        }
        if (std::find(sc.steps.begin(), sc.steps.end(), 669) != sc.steps.end()) ++spell_books_read;
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_GT(spell_books_read, cases / 6);  // the records were read, not only the four values
}

}  // namespace
}  // namespace morvane
