/*
 * Checks the font table vga_font_8x16 and how set_screen_mode(9) draws it: a cell shows glyph rows
 * 1 to 14 of the 16. cell_rows reads the cell at row 1, column 1 back from screen_page as 14 bit
 * rows. glyph_rows_1_to_14 cuts the same rows from the table, so after print_text the two compare
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/platform.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

// The rows of ink of the cell at row 1, column 1.
std::array<std::uint8_t, 14> cell_rows(const ScreenPage& page) {
    std::array<std::uint8_t, 14> rows{};
    // Pixel x of a row goes to bit 0x80 >> x, so the leftmost pixel is the top bit, as in the
    // font's row bytes. Only the foreground colour counts as ink.
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 8; ++x)
            if (page.pixel(x, y) == page.foreground) rows[y] |= static_cast<std::uint8_t>(0x80 >> x);
    return rows;
}

std::array<std::uint8_t, 14> glyph_rows_1_to_14(int byte) {
    std::array<std::uint8_t, 14> rows{};
    // Cell row y is glyph row y + 1, so glyph rows 0 and 15 never appear in a cell.
    for (int y = 0; y < 14; ++y) rows[y] = vga_font_8x16[byte][y + 1];
    return rows;
}

TEST(Font, IsTheVgaFontOfCodePage437) {
    const std::uint8_t letter_a[16] = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                       0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    for (int r = 0; r < 16; ++r) EXPECT_EQ(vga_font_8x16['A'][r], letter_a[r]) << r;
    for (int r = 0; r < 16; ++r) EXPECT_EQ(vga_font_8x16[0xDB][r], 0xFF) << r;  // full block
    for (int r = 0; r < 16; ++r) EXPECT_EQ(vga_font_8x16[' '][r], 0x00) << r;
}

// The parameter is one byte of the font.
class FontCell : public ::testing::TestWithParam<int> {};

// A mode-9 cell is rows 1 to 14 of the 16-row glyph, for every byte.
TEST(FontCells, EveryByteShowsRowsOneToFourteen) {
    test::ScriptedHost host;
    Platform p{host};
    p.set_screen_mode(9);
    for (int b = 0; b < 256; ++b) {
        if (b == 7 || (b >= 9 && b <= 13) || (b >= 28 && b <= 31)) continue;  // control bytes
        // Each byte is printed into the same cell that cell_rows reads.
        p.locate_cursor(1, 1);
        p.print_text(std::string(1, static_cast<char>(b)), false);
        EXPECT_EQ(cell_rows(p.screen_page), glyph_rows_1_to_14(b)) << b;
    }
}

TEST_P(FontCell, LosesTheRowWithInk) {
    const int b = GetParam();
    // For these three bytes the dropped ink lies in glyph row 0; for the others it lies in row 15.
    const bool top = b == '$' || b == '^' || b == 96;
    // The 16-row glyph has ink in the row that the cell drops.
    EXPECT_NE(vga_font_8x16[b][top ? 0 : 15], 0) << b;
    test::ScriptedHost host;
    Platform p{host};
    p.set_screen_mode(9);
    p.print_text(std::string(1, static_cast<char>(b)), false);
    const auto rows = cell_rows(p.screen_page);
    EXPECT_EQ(rows, glyph_rows_1_to_14(b));
    // The cell's first row is glyph row 1, and its last is glyph row 14.
    if (top) EXPECT_EQ(rows[0], vga_font_8x16[b][1]);
    else EXPECT_EQ(rows[13], vga_font_8x16[b][14]);
}

// The test itself checks that the first three bytes have ink in glyph row 0 and the last three
// have ink in row 15.
INSTANTIATE_TEST_SUITE_P(TopAndBottom, FontCell, ::testing::Values('$', '^', 96, 0xB3, 0xC5, 0xBA));

}  // namespace
}  // namespace morvane
