// The screen page and text output: mode switch, clear, colours, cursor,
// character cells, line ends and scrolling, and the text of a number.
#include "platform/platform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

namespace morvane {

namespace {

// Byte k of entry g is 0xFF where bit 7 - k of g is set: a glyph row as a
// mask of eight pixel bytes, leftmost pixel first in memory.
constexpr std::array<std::uint64_t, 256> make_row_masks() {
    std::array<std::uint64_t, 256> masks{};
    for (int g = 0; g < 256; ++g)
        for (int k = 0; k < 8; ++k)
            if (g & (0x80 >> k)) masks[g] |= std::uint64_t{0xFF} << (8 * k);
    return masks;
}
// Built once at compile time; draw_char looks up each glyph row byte here.
constexpr std::array<std::uint64_t, 256> row_masks = make_row_masks();

constexpr std::uint64_t repeat_byte(int colour) {
    // The colour in every byte of a 64-bit word, one byte per pixel of a cell row: colour 12 gives
    // 0x0C0C0C0C0C0C0C0C. Only the low four bits count, so 28 gives the same word as 12.
    return static_cast<std::uint64_t>(colour & 15) * 0x0101010101010101ull;
}

std::array<Rgb, 16> mode9_palette() {
    // The same 16 colours serve the text screen made by make_text_screen and the mode 9 page.
    std::array<Rgb, 16> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = ega_colour(mode9_palette_entries[i]);
    return palette;
}

ScreenPage mode9_page() {
    ScreenPage page;
    page.mode = 9;
    page.text_only = false;
    page.width = 640;
    page.height = 350;
    page.pixels.assign(static_cast<std::size_t>(page.width) * page.height, 0);
    page.palette = mode9_palette();
    page.cell_width = 8;
    page.cell_height = 14;
    // 640 / 8 gives 80 columns and 350 / 14 gives 25 rows.
    page.text_columns = page.width / page.cell_width;
    page.text_rows = page.height / page.cell_height;
    page.foreground = 15;
    page.background = 0;
    page.cursor_row = 1;
    page.cursor_column = 1;
    page.view_top = 1;
    // The scrolling view is rows 1 to 24, so row 25 lies below it.
    page.view_bottom = page.text_rows - 1;
    page.pending_wrap = false;
    page.clip_left = 0;
    page.clip_top = 0;
    page.clip_right = page.width - 1;
    page.clip_bottom = page.height - 1;
    // The middle of the clip rectangle: (639 - 0 + 1) / 2 = 320 and (349 - 0 + 1) / 2 = 175.
    page.graphics_cursor = {static_cast<float>((page.clip_right - page.clip_left + 1) / 2),
                            static_cast<float>((page.clip_bottom - page.clip_top + 1) / 2)};
    return page;
}

}  // namespace

void Platform::make_text_screen() {
    ScreenPage page;  // its defaults are the 80 x 25 text screen of 8 x 16 cells
    page.palette = mode9_palette();
    // The page is moved in under page_lock, so the frame builder never copies a page that is half
    // replaced.
    std::lock_guard<std::mutex> lock(page_lock);
    screen_page = std::move(page);
}

void Platform::set_screen_mode(int mode) {
    if (error_pending()) return;
    if (mode != 9) {
        raise_error(error::illegal_function_call);
        return;
    }
    // The new page is built before the handshake, so the frame builder waits only for the move
    // below.
    ScreenPage page = mode9_page();
    // The frame builder pauses while the page is replaced. Once a stop has
    // begun it builds no more frames and may be waiting for this thread, so
    // the wait ends there as well.
    const bool handshake = control.housekeeping_thread.load() != std::thread::id{};
    // With no housekeeping thread id recorded there is no frame builder to pause, and the page is
    // replaced directly.
    if (handshake) {
        std::int32_t idle = 0;
        // The request goes from 0 to 1 only when it is idle; the loop then yields until it reads 2
        // or the stop flag is set.
        control.mode_switch_request.compare_exchange_strong(idle, 1);
        while (control.mode_switch_request.load() != 2 && control.stop_flag.load() == 0) host.yield();
    }
    {
        std::lock_guard<std::mutex> lock(page_lock);
        screen_page = std::move(page);
    }
    // Back to 0 only once the new page is in place, so the frame builder resumes on the mode 9
    // page; the host then learns the 640 x 350 size.
    if (handshake) control.mode_switch_request.store(0);
    host.page_size_changed(screen_page.width, screen_page.height);
}

void Platform::clear_screen() {
    if (error_pending()) return;
    ScreenPage& page = screen_page;
    {
        std::lock_guard<std::mutex> lock(page_lock);
        // Only the pixel fill takes page_lock; the cursors are set after it, the graphics cursor
        // to the clip rectangle's middle, (320, 175) for the full mode 9 page.
        std::memset(page.pixels.data(), page.background & 15, page.pixels.size());
    }
    page.cursor_row = page.view_top;
    page.cursor_column = 1;
    page.graphics_cursor = {static_cast<float>((page.clip_right - page.clip_left + 1) / 2),
                            static_cast<float>((page.clip_bottom - page.clip_top + 1) / 2)};
}

void Platform::set_color(std::int64_t foreground) {
    if (error_pending()) return;
    // An out-of-range colour leaves the foreground as it was.
    if (foreground < 0 || foreground > 15) {
        raise_error(error::illegal_function_call);
        return;
    }
    screen_page.foreground = static_cast<int>(foreground);
}

void Platform::locate_cursor(std::int64_t row, std::int64_t column) {
    if (error_pending()) return;
    ScreenPage& page = screen_page;
    // With mode 9's view of rows 1 to 24, rows 1 to 25 pass (25 being text_rows) and 0 or 26 raise
    // 5; columns run from 1 to text_columns.
    if (row < page.view_top || (row > page.view_bottom && row != page.text_rows) || column < 1 ||
        column > page.text_columns) {
        raise_error(error::illegal_function_call);
        return;
    }
    page.cursor_row = static_cast<int>(row);
    page.cursor_column = static_cast<int>(column);
    // A pending wrap is dropped, so the next byte prints at the located cell instead of breaking
    // the line first.
    page.pending_wrap = false;
}

void Platform::fit_on_line(const Text& item) {
    const ScreenPage& page = screen_page;
    // At column 1, or with a wrap already pending, the item starts a fresh line anyway, so nothing
    // is done.
    if (page.pending_wrap || page.cursor_column == 1) return;
    // The item's right end in pixels, in 64 bits for long items: at column 75 with 8-pixel cells a
    // 10-byte item ends at 74 * 8 + 80 = 672 > 640 and breaks the line, while a 6-byte item ends
    // at exactly 640 and fits.
    const std::uint64_t end = static_cast<std::uint64_t>(page.cursor_column - 1) * page.cell_width +
                              static_cast<std::uint64_t>(page.cell_width) * item.size();
    if (end > static_cast<std::uint64_t>(page.width)) new_line();
}

TextCursor Platform::text_cursor() const {
    // pending_wrap travels with the position, so put_text_cursor restores the cursor exactly as it
    // was read.
    return TextCursor{screen_page.cursor_row, screen_page.cursor_column, screen_page.pending_wrap};
}

void Platform::put_text_cursor(const TextCursor& cursor) {
    screen_page.cursor_row = cursor.row;
    screen_page.cursor_column = cursor.column;
    screen_page.pending_wrap = cursor.pending_wrap;
}

void Platform::swap_page_pixels(std::vector<std::uint8_t>& pixels) {
    std::lock_guard<std::mutex> lock(page_lock);
    // The buffers are exchanged, not copied: the caller's vector comes back holding the old
    // pixels, and the lock is held only for the exchange.
    std::swap(screen_page.pixels, pixels);
}

void Platform::xor_text_cell(int row, int column, int colour) {
    ScreenPage& page = screen_page;
    const int x0 = (column - 1) * page.cell_width;
    const int y0 = (row - 1) * page.cell_height;
    // A cell that would reach past the page is left untouched.
    if (x0 < 0 || y0 < 0 || x0 + page.cell_width > page.width || y0 + page.cell_height > page.height) return;
    std::lock_guard<std::mutex> lock(page_lock);
    for (int y = y0; y < y0 + page.cell_height; ++y) {
        std::uint8_t* cells = page.pixels.data() + static_cast<std::size_t>(y) * page.width + x0;
        // XOR-ing the same colour twice restores the cell: pixel 0 with colour 15 becomes 15, then
        // 0 again. The mask keeps each pixel within 0 to 15.
        for (int x = 0; x < page.cell_width; ++x) cells[x] = static_cast<std::uint8_t>((cells[x] ^ colour) & 15);
    }
}

void Platform::narrow_view_to_last_row() {
    std::lock_guard<std::mutex> lock(page_lock);
    // Both view bounds become text_rows, and the cursor goes to that row's column 1 with no wrap
    // pending.
    screen_page.view_top = screen_page.view_bottom = screen_page.text_rows;
    put_text_cursor(TextCursor{screen_page.text_rows, 1, false});
}

void Platform::draw_char(std::uint8_t byte) {
    ScreenPage& page = screen_page;
    const int x0 = (page.cursor_column - 1) * page.cell_width;
    const int y0 = (page.cursor_row - 1) * page.cell_height;
    // Only 8-pixel-wide cells are drawn, as each glyph row is written as one 64-bit word; a cell
    // off the page is skipped.
    if (page.cell_width != 8 || x0 < 0 || y0 < 0 || x0 + 8 > page.width || y0 + page.cell_height > page.height) return;
    // A 14-row cell shows rows 1 to 14 of the 16-row glyph.
    const int first_row = (16 - page.cell_height) / 2;
    // Each row takes ink where the mask byte is 0xFF and paper elsewhere, so the cell's background
    // is painted as well as the glyph.
    const std::uint64_t ink = repeat_byte(page.foreground);
    const std::uint64_t paper = repeat_byte(page.background);
    std::lock_guard<std::mutex> lock(page_lock);
    // Each row's address is formed from its index, so no pointer ever points
    // past the page (the cell of row 25's last column ends on its last byte).
    for (int i = 0; i < page.cell_height; ++i) {
        std::uint8_t* p = page.pixels.data() + static_cast<std::size_t>(y0 + i) * page.width + x0;
        const std::uint64_t mask = row_masks[vga_font_8x16[byte][first_row + i]];
        const std::uint64_t row = (ink & mask) | (paper & ~mask);
        std::memcpy(p, &row, sizeof row);
    }
}

void Platform::new_line() {
    ScreenPage& page = screen_page;
    page.cursor_column = 1;
    page.cursor_row += 1;
    // Inside the view the cursor just moves down. Past view_bottom it stays on that row and the
    // view scrolls up one text row; a cursor on row 25, below mode 9's view, also lands on row 24
    // and scrolls.
    if (page.cursor_row <= page.view_bottom) return;
    page.cursor_row = page.view_bottom;
    // A view outside the page's rows is not scrolled; only the cursor moves.
    if (page.view_top < 1 || page.view_bottom < page.view_top || page.view_bottom * page.cell_height > page.height)
        return;
    // For mode 9 a text row is 14 * 640 = 8960 bytes; with view 1 to 24, 23 rows move up by one
    // (memmove, as they overlap) and the freed bottom row takes the background.
    const std::size_t row_bytes = static_cast<std::size_t>(page.cell_height) * page.width;
    std::uint8_t* top = page.pixels.data() + static_cast<std::size_t>(page.view_top - 1) * row_bytes;
    const std::size_t moved = static_cast<std::size_t>(page.view_bottom - page.view_top) * row_bytes;
    std::lock_guard<std::mutex> lock(page_lock);
    std::memmove(top, top + row_bytes, moved);
    std::memset(top + moved, page.background & 15, row_bytes);
}

void Platform::print_text(const Text& text, bool newline) {
    if (error_pending()) return;
    ScreenPage& page = screen_page;
    // A wrap left pending by an earlier print is carried out only when more text follows; an empty
    // text with a line end just drops it, so the closing line end gives one line break, not two.
    if (page.pending_wrap) {
        if (!text.empty()) {
            page.pending_wrap = false;
            new_line();
        } else if (newline) {
            page.pending_wrap = false;
        }
    }
    // Set when the last byte's wrap already began a new line, so the closing line end is not
    // doubled; reset for each byte, so only the last byte's wrap counts.
    bool wrapped = false;
    // An ordinary byte: its cell, then the cursor one column on, wrapping
    // after column 80 unless it is the last byte of a text without line end.
    auto print_byte = [&](std::uint8_t b, bool last) {
        draw_char(b);
        page.cursor_column += 1;
        if (page.cursor_column > page.text_columns) {
            // Without a line end, a last byte that fills the last column leaves the cursor there
            // with a wrap pending, so a print that exactly fills a row does not scroll early.
            if (newline || !last) {
                new_line();
                wrapped = true;
            } else {
                page.cursor_column = page.text_columns;
                page.pending_wrap = true;
            }
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(text[i]);
        const bool last = i + 1 == text.size();
        wrapped = false;
        switch (b) {
        case 7:
            // Bell: a 250 ms pause, nothing drawn.
            host.sleep_ms(250);
            break;
        case 9:
            // Spaces up to and including the next column that is a multiple of 8: from column 3
            // they go in columns 3 to 8 and the cursor ends on 9; from column 8 one space.
            for (;;) {
                const int column = page.cursor_column;
                print_byte(' ', last);
                if (column % 8 == 0) break;
            }
            break;
        case 10:
        case 13:
            new_line();
            break;
        case 11:
            page.cursor_row = page.view_top;
            page.cursor_column = 1;
            break;
        case 12:
            clear_screen();
            break;
        case 28:
            // Cursor right, onto the next row after the last column, but never past the view's
            // last cell.
            if (page.cursor_row < page.view_bottom || page.cursor_column < page.text_columns) {
                page.cursor_column += 1;
                if (page.cursor_column > page.text_columns) {
                    page.cursor_column = 1;
                    page.cursor_row += 1;
                }
            }
            break;
        case 29:
            // Cursor left, back to the previous row's last column, except at column 1 of the
            // view's top row or below the view.
            if (page.cursor_column == 1 && (page.cursor_row == page.view_top || page.cursor_row > page.view_bottom))
                break;
            page.cursor_column -= 1;
            if (page.cursor_column < 1) {
                page.cursor_column = page.text_columns;
                page.cursor_row -= 1;
            }
            break;
        case 30:
            // Cursor up and down stay within the view's rows.
            if (page.cursor_row > page.view_top && page.cursor_row <= page.view_bottom) page.cursor_row -= 1;
            break;
        case 31:
            if (page.cursor_row >= page.view_top && page.cursor_row < page.view_bottom) page.cursor_row += 1;
            break;
        default:
            print_byte(b, last);
            break;
        }
    }
    if (newline && !wrapped) new_line();
}

Text Platform::number_to_text(float x) {
    // Not reachable from the game's own values, but a save file can hold
    // any bits: the sign convention stays, the digits become a word.
    if (std::isnan(x)) return " NAN";
    if (std::isinf(x)) return x < 0 ? "-INF" : " INF";
    const double v = x;
    char e_form[32];
    // "% .6E" gives a space where a positive number has no minus, and seven significant digits:
    // 2.5 gives " 2.500000E+00".
    std::snprintf(e_form, sizeof e_form, "% .6E", v);
    // Positions: 0 sign, 1 digit, 2 ".", 3-8 digits, 9 "E", 10 exponent sign,
    // 11-13 the exponent widened to three digits.
    char buf[16];
    std::memcpy(buf, e_form, 11);
    const std::size_t exponent_digits = std::strlen(e_form + 11);
    std::size_t at = 11;
    // The exponent is padded to three digits, " 2.500000E+00" becoming " 2.500000E+000", so the
    // fixed positions hold whatever exponent width was printed.
    for (std::size_t k = exponent_digits; k < 3; ++k) buf[at++] = '0';
    // The exponent digits with their terminator.
    std::memcpy(buf + at, e_form + 11, exponent_digits + 1);

    int g = 7;
    // g counts the significant digits left once trailing zeros go: 2.5 gives 2, 1E+07 gives 1. It
    // reaches 0 only when every digit is 0, a zero of either sign.
    for (int pos = 8; pos >= 1; --pos) {
        if (pos == 2) continue;
        if (buf[pos] != '0') break;
        --g;
    }
    if (g == 0) return " 0";
    int e = (buf[11] - '0') * 100 + (buf[12] - '0') * 10 + (buf[13] - '0');
    if (buf[10] == '-') e = -e;

    // Fixed form when the exponent is at most 6 and e - g is at least -8: 1E-07 (e - g = -8)
    // prints fixed, 1.5E-07 (-9) does not. The decimals cover just the significant digits: 2.5 has
    // e = 0, g = 2, one decimal, " 2.5".
    if (e <= 6 && e - g >= -8) {
        const int decimals = std::max(0, g - e - 1);
        char fixed[32];
        std::snprintf(fixed, sizeof fixed, "% .*f", decimals, v);
        Text text(fixed);
        // The zero before the point is dropped: " 0.5" becomes " .5", "-0.25" becomes "-.25".
        if (text.size() > 1 && text[1] == '0') text.erase(1, 1);
        return text;
    }
    Text text;
    text += buf[0];
    text += buf[1];
    // The point appears only with more than one significant digit: 1E+07 gives " 1E+07", 1.5E-07
    // gives " 1.5E-07".
    if (g > 1) {
        text += '.';
        for (int k = 0; k < g - 1; ++k) text += buf[3 + k];
    }
    text += 'E';
    text += buf[10];
    // The exponent keeps at least two digits; a hundreds digit appears only when it is not 0.
    if (buf[11] != '0') text += buf[11];
    text += buf[12];
    text += buf[13];
    return text;
}

}  // namespace morvane
