/*
 * Checks Platform::draw_line on a mode-9 page of 640 by 350 pixels by comparing its set of
 * non-zero pixels with an expected set. The parameterised cases cover clipping at each edge,
 * rounding of fractional ends and of midpoints, ends beyond the 32-bit range, infinities and NaNs.
 * Each case also checks that the graphics cursor ends exactly at the second point. For straight or
 * 45-degree lines, each case also checks that drawing in the reverse direction gives the same set.
 * Separate tests cover the colour mask, the error raised on a text-only screen, a pending error,
 * and a long slanted line clipped at both ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// The ends are floats so that cases can give fractional, huge, infinite or NaN coordinates; drawn
// lists every pixel expected to be lit, as (x, y).
struct LineCase {
    const char* name;
    float x1, y1, x2, y2;
    Pixels drawn;
};

// Both ends are inclusive, so run_x(0, 10, 5) holds 11 pixels.
Pixels run_x(int x1, int x2, int y) {
    Pixels p;
    for (int x = x1; x <= x2; ++x) p.insert({x, y});
    return p;
}
Pixels run_y(int x, int y1, int y2) {
    Pixels p;
    for (int y = y1; y <= y2; ++y) p.insert({x, y});
    return p;
}

// Compares raw bytes, so a NaN end matches itself and -0 differs from 0, where == would call NaN
// unequal and -0 equal to 0.
bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Pixels diagonal(int from, int to) {
    Pixels p;
    for (int i = from; i <= to; ++i) p.insert({i, i});
    return p;
}

class DrawLine : public ::testing::TestWithParam<LineCase> {
protected:
    void SetUp() override { p.set_screen_mode(9); }
    // Scans the whole page and collects every pixel with a non-zero colour, so a stray pixel
    // anywhere fails the comparison.
    Pixels lit() const {
        Pixels out;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x)
                if (p.screen_page.pixel(x, y) != 0) out.insert({x, y});
        return out;
    }
    test::ScriptedHost host;
    Platform p{host};
};

TEST_P(DrawLine, DrawsExactlyThesePixels) {
    const LineCase& c = GetParam();
    p.draw_line(c.x1, c.y1, c.x2, c.y2, 14);
    EXPECT_EQ(lit(), c.drawn);
    EXPECT_FALSE(p.error_pending());
    // The second point exactly as passed, also when clipped away.
    EXPECT_TRUE(same_bits(p.screen_page.graphics_cursor.x, c.x2));
    EXPECT_TRUE(same_bits(p.screen_page.graphics_cursor.y, c.y2));
    // Drawn the other way round, a straight or diagonal line is the same set.
    if (c.x1 == c.x2 || c.y1 == c.y2 || std::fabs(c.x2 - c.x1) == std::fabs(c.y2 - c.y1)) {
        // The page is reset by setting the mode again before the line is drawn from the second
        // point back to the first.
        p.set_screen_mode(9);
        p.draw_line(c.x2, c.y2, c.x1, c.y1, 14);
        EXPECT_EQ(lit(), c.drawn) << "reversed";
    }
}

// 3e9 exceeds 2^31 - 1, the largest signed 32-bit integer.
const float big = 3e9f;  // beyond a 32-bit integer
const float inf = std::numeric_limits<float>::infinity();

// Ends round to the nearest even value: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0 and lands on the
// page, and -1.5 gives -2 and falls off it. A midpoint halfway between rows rounds up: from (0,0)
// to (4,1), column 2 sits at y = 0.5 and is drawn in row 1. corner_miss runs along x + y = -5 and
// never enters the page.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, DrawLine,
    ::testing::Values(
        LineCase{"left_clip", -10, 5, 10, 5, run_x(0, 10, 5)},
        LineCase{"right_clip", 630, 349, 650, 349, run_x(630, 639, 349)},
        LineCase{"below_page", 5, 350, 9, 350, {}},
        LineCase{"right_of_page", 700, 10, 700, 20, {}},
        LineCase{"one_point", 4, 4, 4, 4, {{4, 4}}},
        LineCase{"one_point_outside", -1, 4, -1, 4, {}},
        LineCase{"ends_round_to_even", 2.5f, 3, 3.5f, 3, run_x(2, 4, 3)},
        LineCase{"minus_half_rounds_to_zero", -0.5f, 7, -1.5f, 7, {{0, 7}}},
        LineCase{"minus_half_on_page", -0.5f, 7, 1.5f, 7, run_x(0, 2, 7)},
        LineCase{"diagonal_steps_along_y", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        LineCase{"shallow_half_rounds_away", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        LineCase{"clipped_slanted", -2, 0, 2, 4, {{0, 2}, {1, 3}, {2, 4}}},
        LineCase{"vertical_clipped_both_ends", 320, -50, 320, 400, run_y(320, 0, 349)},
        LineCase{"vertical_last_column_top_to_bottom", 639, 0, 639, 349, run_y(639, 0, 349)},
        LineCase{"vertical_first_column_from_below_the_page", 0, 360, 0, 0, run_y(0, 0, 349)},
        LineCase{"whole_width", 0, 0, 639, 0, run_x(0, 639, 0)},
        LineCase{"second_point_clipped", 630, 100, 700, 100, run_x(630, 639, 100)},
        LineCase{"steep_up_left", 3, 4, 1, 0, {{3, 4}, {3, 3}, {2, 2}, {2, 1}, {1, 0}}},
        LineCase{"corner_miss", -10, 5, 5, -10, {}},
        // Ends beyond a 32-bit integer saturate, so the line still crosses the page.
        LineCase{"far_off_page", -big, 5, big, 5, run_x(0, 639, 5)},
        LineCase{"far_off_page_slanted", -big, -big, big, big, diagonal(0, 349)},
        LineCase{"not_finite", -inf, 5, 10, 5, run_x(0, 10, 5)},
        LineCase{"not_a_number", std::nanf(""), 5, 10, 5, {}},
        LineCase{"not_a_number_second", 5, 5, 10, std::nanf(""), {}}),
    [](const ::testing::TestParamInfo<LineCase>& param) { return std::string(param.param.name); });

// Only the low four bits of the colour are stored: 20 gives 4 and -1 gives 15.
TEST(DrawLineColour, StoresTheLowFourBits) {
    test::ScriptedHost host;
    Platform p{host};
    p.set_screen_mode(9);
    p.draw_line(0, 0, 0, 0, 20);
    EXPECT_EQ(p.screen_page.pixel(0, 0), 4);
    p.draw_line(1, 0, 9, 0, -1);
    EXPECT_EQ(p.screen_page.pixel(5, 0), 15);
}

TEST(DrawLineFailure, TextOnlyPageRaisesFive) {
    test::ScriptedHost host;
    Platform p{host};
    // A text-only screen cannot be drawn on: draw_line raises error 5 and leaves every pixel as it
    // was.
    p.make_text_screen();
    const auto before = p.screen_page.pixels;
    p.draw_line(0, 0, 10, 10, 15);
    EXPECT_EQ(p.control.pending_error.load(), 5u);
    EXPECT_EQ(p.screen_page.pixels, before);
}

TEST(DrawLineFailure, PendingErrorDrawsNothingAndKeepsTheCursor) {
    test::ScriptedHost host;
    Platform p{host};
    p.set_screen_mode(9);
    // With error 53 pending, draw_line draws nothing and keeps the error code. It also leaves the
    // graphics cursor at 320, 175, half the page width and height, as set_screen_mode left it.
    p.raise_error(53);
    p.draw_line(0, 0, 10, 0, 15);
    EXPECT_EQ(p.screen_page.pixel(5, 0), 0);
    EXPECT_EQ(p.screen_page.graphics_cursor.x, 320.0f);
    EXPECT_EQ(p.screen_page.graphics_cursor.y, 175.0f);
    EXPECT_EQ(p.control.pending_error.load(), 53u);
}

// A long slanted line clipped at both ends: its pixels stay on one
// 1-pixel-wide path between the clipped ends, each column drawn once.
TEST(DrawLineClip, SlantedLineAcrossThePage) {
    test::ScriptedHost host;
    Platform p{host};
    p.set_screen_mode(9);
    // The slope 430/900 is under one, so the line steps along x. At x = 0 the true y is -30 + 100
    // * 430 / 900, about 17.8.
    p.draw_line(-100, -30, 800, 400, 9);
    std::vector<int> per_column(640, 0);
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (p.screen_page.pixel(x, y) == 9) {
                ++per_column[x];
                // Within a pixel of the true line.
                const double ideal = -30 + (x + 100) * 430.0 / 900.0;
                EXPECT_LE(std::fabs(y - ideal), 1.0) << x << "," << y;
            }
    for (int x = 0; x < 640; ++x) {
        const double ideal = -30 + (x + 100) * 430.0 / 900.0;
        // Near row 0 or row 349, rounding plus clipping can remove a column's pixel. So only
        // columns whose true y lies strictly between 1 and 348 must hold exactly one pixel.
        if (ideal > 1 && ideal < 348) {
            EXPECT_EQ(per_column[x], 1) << x;
        }
    }
}

}  // namespace
}  // namespace morvane
