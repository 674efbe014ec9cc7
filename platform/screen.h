#pragma once
// The screen page: one graphics page of screen mode 9 (or the start-up text
// screen), its palette, font, text cursor and colours.

#include <array>
#include <cstdint>
#include <vector>

namespace morvane {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The EGA 64-colour table: entry n has 0xAA for each primary bit and 0x55
// for each secondary bit (primary: 0 blue, 1 green, 2 red; secondary: 3
// blue, 4 green, 5 red).
constexpr Rgb ega_colour(int n) {
    auto channel = [n](int primary, int secondary) {
        return static_cast<std::uint8_t>(((n >> primary) & 1) * 0xAA + ((n >> secondary) & 1) * 0x55);
    };
    return Rgb{channel(2, 5), channel(1, 4), channel(0, 3)};
}

// Mode 9's sixteen colours as entries of the 64-colour table.
constexpr std::array<int, 16> mode9_palette_entries = {0,  1,  2,  3,  4,  5,  20, 7,
                                                       56, 57, 58, 59, 60, 61, 62, 63};

// Where the next character goes: its row and column, and whether a wrap is
// still owed by a last byte printed in column 80.
struct TextCursor {
    int row = 1, column = 1;
    bool pending_wrap = false;
};

struct GraphicsCursor {
    float x = 0, y = 0;
};

struct ScreenPage {
    int mode = 0;             // 9 after the game's step 1; 0 is the start-up text screen
    bool text_only = true;    // the start-up text screen has no graphics
    int width = 640, height = 400;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(640 * 400, 0);
    std::array<Rgb, 16> palette{};
    int cell_width = 8, cell_height = 16;
    int text_columns = 80, text_rows = 25;
    int foreground = 7, background = 0;
    int cursor_row = 1, cursor_column = 1;
    int view_top = 1, view_bottom = 24;
    bool pending_wrap = false;
    GraphicsCursor graphics_cursor{320, 200};
    int clip_left = 0, clip_top = 0, clip_right = 639, clip_bottom = 399;

    std::uint8_t pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The VGA 8 x 16 font for code page 437, 256 glyphs of 16 rows (generated).
extern const std::uint8_t vga_font_8x16[256][16];

}  // namespace morvane
