/*
 * Tests Platform::number_to_text, which turns a float into text with a leading blank or minus
 * sign, no zero before the point and at most seven significant digits, and switches to the
 * "d.ddddddE±dd" form once the plain form would need more than seven digits. Each parameterized
 * case narrows a double to float and compares the exact text. Further tests cover infinities and
 * NaNs, and bound the length of the text over a sweep of bit patterns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/platform.h"

namespace morvane {
namespace {

// One case: the input value and the exact text expected for it.
struct NumberCase {
    double x;  // rounded to a float before the conversion
    const char* text;
};

class NumberToText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberToText, GivesTheStandardText) {
    const NumberCase c = GetParam();
    // The cast rounds the input first, so 999999.94 becomes the float 999999.9375, which to seven
    // digits reads " 999999.9".
    EXPECT_EQ(Platform::number_to_text(static_cast<float>(c.x)), c.text) << "x = " << c.x;
}

// Example: 12345678 would need eight digits as plain text, so it takes the exponent form rounded
// to seven digits, " 1.234568E+07". 10000000 also needs eight and becomes " 1E+07" with its
// trailing zeros dropped. ".0000001" fits in seven places, but .00000012 would need eight and
// becomes " 1.2E-07".
INSTANTIATE_TEST_SUITE_P(SignsFractionsAndExponents, NumberToText,
                         ::testing::Values(NumberCase{0, " 0"}, NumberCase{-0.0, " 0"}, NumberCase{7, " 7"},
                                           NumberCase{-1, "-1"}, NumberCase{0.5, " .5"}, NumberCase{-0.25, "-.25"},
                                           NumberCase{10000, " 10000"}, NumberCase{9999999, " 9999999"},
                                           NumberCase{10000000, " 1E+07"}, NumberCase{12345678, " 1.234568E+07"},
                                           NumberCase{16777218, " 1.677722E+07"}, NumberCase{0.1, " .1"},
                                           NumberCase{1.0 / 3, " .3333333"}, NumberCase{2.0 / 3, " .6666667"},
                                           NumberCase{3.14159265, " 3.141593"}, NumberCase{0.0125, " .0125"},
                                           NumberCase{0.01234567, " 1.234567E-02"},
                                           NumberCase{0.0000001, " .0000001"}, NumberCase{0.00000012, " 1.2E-07"},
                                           NumberCase{0.00000001, " 1E-08"}, NumberCase{999999.94, " 999999.9"}));

// The game's whole numbers and the borders of the two forms.
INSTANTIATE_TEST_SUITE_P(Borders, NumberToText,
                         ::testing::Values(NumberCase{25, " 25"}, NumberCase{-9999999, "-9999999"},
                                           NumberCase{-10000000, "-1E+07"}, NumberCase{123456.7, " 123456.7"},
                                           NumberCase{0.001234567, " 1.234567E-03"},
                                           // 9.99999975E-06: seven digits that round up across a power of ten
                                           NumberCase{0.00001, " .00001"}, NumberCase{1e30, " 1E+30"},
                                           NumberCase{3.4028234663852886e38, " 3.402823E+38"},
                                           // the smallest subnormal float
                                           NumberCase{1.401298464324817e-45, " 1.401298E-45"},
                                           NumberCase{-1e-30, "-1E-30"}));

// Infinities keep their sign. Every NaN gets the blank, whatever its sign bit or kind.
TEST(NumberToTextNotFinite, KeepsTheSignConvention) {
    EXPECT_EQ(Platform::number_to_text(std::numeric_limits<float>::infinity()), " INF");
    EXPECT_EQ(Platform::number_to_text(-std::numeric_limits<float>::infinity()), "-INF");
    EXPECT_EQ(Platform::number_to_text(std::numeric_limits<float>::quiet_NaN()), " NAN");
    EXPECT_EQ(Platform::number_to_text(-std::numeric_limits<float>::quiet_NaN()), " NAN");
    EXPECT_EQ(Platform::number_to_text(std::numeric_limits<float>::signaling_NaN()), " NAN");
}

// Thirteen bytes is the longest form, for example "-1.234568E+38": sign, seven digits, point and a
// four-byte exponent.
TEST(NumberToTextLength, NeverLongerThanThirteenBytes) {
    // A sweep over bit patterns of every exponent.
    for (std::uint32_t bits = 0; bits < 0xFF000000u; bits += 0x00F0F0F1u) {
        float x;
        // Copying the bytes reinterprets the pattern as a float, including NaNs, infinities and
        // subnormals.
        std::memcpy(&x, &bits, sizeof x);
        EXPECT_LE(Platform::number_to_text(x).size(), 13u) << bits;
    }
}

}  // namespace
}  // namespace morvane
