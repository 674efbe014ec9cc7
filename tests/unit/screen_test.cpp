/*
 * Tests the platform's screen page: the mode 9 layout (640 x 350 pixels, 8 x 14 cells, 80 x 25
 * text), its palette, and the hand-shake with the frame builder thread when the mode changes. It
 * also covers text printing: the cursor, the pending wrap after column 80, scrolling of view rows
 * 1 to 24, control bytes, colours masked to four bits, and the rule that a pending error makes
 * each operation do nothing. The Screen fixture builds the page in start-up order before each
 * test. Its helpers read rows back as text through page_row_text, paint whole text rows as a
 * figure would, and check the cursor state.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "game/game.h"
#include "platform/platform.h"
#include "tests/support/scenario.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

using test::page_row_text;
using test::ScriptedHost;

// Shared page for the printing tests. Rows and columns are 1-based throughout, as the game uses
// them.
class Screen : public ::testing::Test {
protected:
    // Start-up order: the text screen (mode 0) first, then mode 9, as the ScreenModes tests check
    // it.
    void SetUp() override {
        p.make_text_screen();
        p.set_screen_mode(9);
    }
    ScreenPage& page() { return p.screen_page; }
    // Reads text row r back from the pixels. The scrolling test shows a cell covered by a figure
    // reading as '?'.
    std::string row(int r) { return page_row_text(p.screen_page, r); }
    // A print statement of the game: items fitted and printed, then the line end.
    void statement(std::initializer_list<std::string> items) {
        for (const std::string& item : items) {
            // fit_on_line moves the cursor to column 1 of the next row when the item would run
            // past column 80 from where the cursor stands.
            p.fit_on_line(item);
            p.print_text(item, false);
        }
        // Empty text with the line end flag ends the line without printing anything.
        p.print_text("", true);
    }
    // Fills every pixel of a text row with one colour, as a figure would.
    void paint_row(int r, int colour) {
        // Text row r covers pixel rows (r - 1) x 14 to r x 14 - 1. For example, row 24 covers
        // pixel rows 322 to 335, and each is drawn as a line across x 0 to 639.
        for (int y = (r - 1) * 14; y < r * 14; ++y) p.draw_line(0, y, 639, y, colour);
    }
    bool row_is(int r, int colour) {
        for (int y = (r - 1) * 14; y < r * 14; ++y)
            for (int x = 0; x < 640; ++x)
                if (page().pixel(x, y) != colour) return false;
        return true;
    }
    // pending_wrap is set when a byte lands in column 80. The cursor then stays on column 80 until
    // the next byte moves it to the next row.
    void cursor_is(int r, int c, bool wrap) {
        EXPECT_EQ(page().cursor_row, r);
        EXPECT_EQ(page().cursor_column, c);
        EXPECT_EQ(page().pending_wrap, wrap);
    }

    // host is declared before p, so it is constructed first, since p is built from it; members are
    // initialized in declaration order.
    ScriptedHost host;
    Platform p{host};
};

// The text screen is 640 x 400 with 16-pixel cells. Mode 9 then gives a new page with its own
// size, cells, colours and view.
TEST(ScreenModes, StartUpTextScreenAndModeNine) {
    ScriptedHost host;
    Platform p{host};
    p.make_text_screen();
    const ScreenPage& text = p.screen_page;
    EXPECT_TRUE(text.text_only);
    EXPECT_EQ(text.width, 640);
    EXPECT_EQ(text.height, 400);
    EXPECT_EQ(text.cell_height, 16);
    EXPECT_EQ(text.pixels.size(), 640u * 400u);

    p.set_screen_mode(9);
    const ScreenPage& s = p.screen_page;
    EXPECT_EQ(s.mode, 9);
    EXPECT_FALSE(s.text_only);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 350);
    // A fresh mode 9 page holds colour 0 in every pixel.
    EXPECT_EQ(s.pixels, std::vector<std::uint8_t>(640 * 350, 0));
    EXPECT_EQ(s.cell_width, 8);
    EXPECT_EQ(s.cell_height, 14);
    EXPECT_EQ(s.text_columns, 80);
    EXPECT_EQ(s.text_rows, 25);
    EXPECT_EQ(s.foreground, 15);
    EXPECT_EQ(s.background, 0);
    EXPECT_EQ(s.cursor_row, 1);
    EXPECT_EQ(s.cursor_column, 1);
    EXPECT_EQ(s.view_top, 1);
    // The view stops at row 24. Row 25 lies below it and is never scrolled (see the scrolling
    // tests).
    EXPECT_EQ(s.view_bottom, 24);
    EXPECT_FALSE(s.pending_wrap);
    // The graphics cursor starts at the page centre, half of 640 and half of 350.
    EXPECT_EQ(s.graphics_cursor.x, 320.0f);
    EXPECT_EQ(s.graphics_cursor.y, 175.0f);
    EXPECT_EQ(s.clip_left, 0);
    EXPECT_EQ(s.clip_top, 0);
    EXPECT_EQ(s.clip_right, 639);
    EXPECT_EQ(s.clip_bottom, 349);
    EXPECT_EQ(host.page_width, 640);
    EXPECT_EQ(host.page_height, 350);
    EXPECT_EQ(host.yields, 0);  // no housekeeping thread yet: no wait
}

TEST(ScreenModes, PaletteIsTheModeNineTable) {
    ScriptedHost host;
    Platform p{host};
    p.set_screen_mode(9);
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        const Rgb c = p.screen_page.palette[i];
        // Packs the channels as 0xRRGGBB so each entry compares with the table as one number.
        EXPECT_EQ((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b, expected[i]) << i;
    }
}

// With this thread registered as the housekeeping thread, set_screen_mode posts request 1 and
// yields until the frame builder answers 2. Only then does it replace the page, and it resets the
// request to 0.
TEST(ScreenModes, SwitchWaitsForTheFrameBuilder) {
    ScriptedHost host;
    Platform p{host};
    p.make_text_screen();
    // This thread plays the frame builder.
    p.control.housekeeping_thread.store(std::this_thread::get_id());
    int seen_at_switch = -1;
    // The frame builder answers the request on its next pass.
    host.on_yield = [&] {
        if (host.yields == 3) {
            EXPECT_EQ(p.control.mode_switch_request.load(), 1);
            EXPECT_EQ(p.screen_page.mode, 0);  // not replaced before the answer
            p.control.mode_switch_request.store(2);
        }
    };
    // Chains a second handler after the first through the captured copy. seen_at_switch keeps the
    // request value after the last yield, which is the answer 2.
    host.on_yield = [&, previous = host.on_yield] {
        previous();
        seen_at_switch = p.control.mode_switch_request.load();
    };
    p.set_screen_mode(9);
    EXPECT_EQ(host.yields, 3);
    EXPECT_EQ(seen_at_switch, 2);
    EXPECT_EQ(p.screen_page.mode, 9);
    EXPECT_EQ(p.control.mode_switch_request.load(), 0);
    EXPECT_EQ(host.page_height, 350);
}

// With the stop flag set, the switch does not wait for an answer. The host here never answers, so
// a wait would never end. The mode still changes and the request ends at 0.
TEST(ScreenModes, SwitchDuringAStopDoesNotWaitForever) {
    ScriptedHost host;
    Platform p{host};
    p.make_text_screen();
    p.control.housekeeping_thread.store(std::this_thread::get_id());
    p.control.stop_flag.store(1);
    p.set_screen_mode(9);
    EXPECT_EQ(p.screen_page.mode, 9);
    EXPECT_EQ(p.control.mode_switch_request.load(), 0);
}

// Only mode 9 is accepted. Mode 12 raises error 5, the illegal function call that appears later in
// the dialog text, and the text screen stays.
TEST(ScreenModes, OtherModesAreRefused) {
    ScriptedHost host;
    Platform p{host};
    p.make_text_screen();
    p.set_screen_mode(12);
    EXPECT_EQ(p.control.pending_error.load(), 5u);
    EXPECT_EQ(p.screen_page.mode, 0);
}

TEST_F(Screen, PrintedTextReadsBack) {
    // The blank before 42 is the number's own sign position, so the row reads "world 42".
    statement({"Hello, ", "world", Game::num(42)});
    EXPECT_EQ(row(1), "Hello, world 42");
    cursor_is(2, 1, false);
}

TEST_F(Screen, ItemEndingInColumnEightyGivesOneLineBreak) {
    // 75 + 5 bytes end exactly in column 80. The line end then gives one break, to row 2, and not
    // a second one.
    statement({std::string(75, 'a'), "bcdef"});
    EXPECT_EQ(row(1), std::string(75, 'a') + "bcdef");
    cursor_is(2, 1, false);
    statement({"next"});
    EXPECT_EQ(row(2), "next");
    EXPECT_EQ(row(3), "");
}

TEST_F(Screen, ItemEndingInColumnEightyLeavesPendingWrap) {
    // The 80th byte fills column 80, so the cursor stays there with the wrap pending.
    p.print_text(std::string(80, 'x'), false);
    cursor_is(1, 80, true);
    // The next item fits nowhere on this row: print_text's own wrap moves it.
    p.fit_on_line("y");
    cursor_is(1, 80, true);
    p.print_text("y", false);
    // The pending wrap is done by the first byte: "y" lands on row 2, column 1, and the cursor
    // moves on to column 2.
    EXPECT_EQ(row(2), "y");
    cursor_is(2, 2, false);
}

TEST_F(Screen, EmptyTextAfterPendingWrapWithoutLineEndDoesNothing) {
    p.print_text(std::string(80, 'x'), false);
    // Empty text moves nothing, so the pending wrap is kept for the next byte.
    p.print_text("", false);
    cursor_is(1, 80, true);
}

TEST_F(Screen, EightyOneBytesPutTheLastInColumnOneOfTheNextRow) {
    // 80 bytes fill row 1, and the 81st carries out the pending wrap onto row 2. The line end then
    // moves to row 3.
    statement({std::string(80, 'a') + "b"});
    EXPECT_EQ(row(1), std::string(80, 'a'));
    EXPECT_EQ(row(2), "b");
    cursor_is(3, 1, false);
}

TEST_F(Screen, ItemThatWouldNotFitStartsOnTheNextRow) {
    p.print_text(std::string(70, 'a'), false);
    // 70 bytes leave the cursor in column 71, and 11 more would end in column 81, so the item
    // moves to the next row.
    p.fit_on_line(std::string(11, 'b'));
    cursor_is(2, 1, false);
    p.locate_cursor(5, 70);
    p.fit_on_line(std::string(11, 'b'));  // columns 70 to 80: fits
    cursor_is(5, 70, false);
}

// 79 bytes leave the cursor in column 80 without a pending wrap. An empty item and empty text
// change neither.
TEST_F(Screen, EmptyItemNeverMovesTheCursor) {
    p.print_text(std::string(79, 'a'), false);
    p.fit_on_line("");
    p.print_text("", false);
    cursor_is(1, 80, false);
}

// Traced: "X" goes to row 24, column 1. The line end on row 24 moves rows 2 to 24 up one text row
// (14 pixel rows) and clears row 24. The cursor stays on row 24, and row 25 is left alone.
TEST_F(Screen, LineEndOnRowTwentyFourScrolls) {
    paint_row(24, 9);       // a figure on row 24
    paint_row(25, 14);      // row 25 is below the view
    p.locate_cursor(1, 1);
    statement({"top"});
    p.locate_cursor(2, 1);
    statement({"second"});
    p.locate_cursor(24, 1);
    p.fit_on_line("X");
    p.print_text("X", false);
    p.print_text("", true);
    cursor_is(24, 1, false);
    EXPECT_EQ(row(1), "second");   // row 1's pixels are lost
    EXPECT_EQ(row(23).substr(0, 2), "X?");  // "X" was printed over the figure on 24
    EXPECT_TRUE(row_is(24, 0));    // cleared
    EXPECT_TRUE(row_is(25, 14));   // untouched
    // The figure moved up 14 pixel rows with the text, except the X cell.
    EXPECT_EQ(page().pixel(100, 22 * 14 + 5), 9);
    // x = 3 lies in the X cell, column 1. The cell painted its background over the figure before
    // the scroll.
    EXPECT_EQ(page().pixel(3, 22 * 14 + 0), 0);  // cell background over the figure
}

// With a view of row 25 alone, a line end has nothing to move. It only clears that row, and row
// 24, outside the view, keeps its figure.
TEST_F(Screen, OneRowViewOfRowTwentyFiveOnlyClearsIt) {
    paint_row(24, 9);
    paint_row(25, 14);
    page().view_top = page().view_bottom = 25;
    page().cursor_row = 25;
    page().cursor_column = 1;
    p.print_text("", true);
    EXPECT_TRUE(row_is(24, 9));
    EXPECT_TRUE(row_is(25, 0));
    cursor_is(25, 1, false);
}

TEST_F(Screen, CellsAreOpaque) {
    paint_row(3, 5);
    // Row 3, column 10 is the cell at x 72 to 79, y 28 to 41.
    p.locate_cursor(3, 10);
    p.print_text(" ", false);
    for (int y = 28; y < 42; ++y)
        for (int x = 72; x < 80; ++x) EXPECT_EQ(page().pixel(x, y), 0) << x << "," << y;
    // The neighbouring pixels at x 71 and x 80 keep the figure's colour 5, so the cell painted no
    // wider than its 8 pixels.
    EXPECT_EQ(page().pixel(71, 28), 5);
    EXPECT_EQ(page().pixel(80, 41), 5);
    p.set_color(7);
    // "A" lands in column 11 (x 80 to 87). Its cell holds only background 0 and ink 7, nothing of
    // the figure below.
    p.print_text("A", false);
    int ink = 0;
    for (int y = 28; y < 42; ++y)
        for (int x = 80; x < 88; ++x) {
            const int c = page().pixel(x, y);
            EXPECT_TRUE(c == 0 || c == 7);
            ink += c == 7;
        }
    EXPECT_GT(ink, 0);
}

// The cells at the page's corners: each paints its own 8 x 14 pixels and
// nothing beyond, the last one ending on the page's last byte.
TEST_F(Screen, CornerCellsPaintExactlyTheirPixels) {
    const struct {
        int row, column;
    } corners[] = {{1, 1}, {1, 80}, {25, 1}, {25, 80}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        p.clear_screen();
        p.locate_cursor(c.row, c.column);
        p.print_text("\xDB", false);  // full block: every pixel ink
        int wrong = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                // Cell (row, column) covers x / 8 == column - 1 and y / 14 == row - 1. Corner (25,
                // 80) ends on pixel (639, 349), the page's last byte.
                const bool in_cell = x / 8 == c.column - 1 && y / 14 == c.row - 1;
                wrong += page().pixel(x, y) != (in_cell ? 15 : 0);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(Screen, ColoursAreMaskedToFourBits) {
    // Only the low four bits count: the full block is drawn in 0x1C & 0xF = 0xC, and the line
    // colour 0x3F gives 0xF.
    page().foreground = 0x1C;
    page().background = 0x21;
    p.print_text("\xDB", false);  // full block: every pixel ink
    EXPECT_EQ(page().pixel(0, 5), 0xC);
    // A line from a point to itself sets that single pixel.
    p.draw_line(5, 100, 5, 100, 0x3F);
    EXPECT_EQ(page().pixel(5, 100), 0xF);
}

TEST_F(Screen, ClearScreen) {
    // Clearing takes the whole page, row 25 included, and puts both cursors home: text at 1,1 and
    // graphics at the centre.
    paint_row(25, 4);
    p.locate_cursor(10, 30);
    page().graphics_cursor = {1, 2};
    p.clear_screen();
    EXPECT_EQ(page().pixels, std::vector<std::uint8_t>(640 * 350, 0));
    cursor_is(1, 1, false);
    EXPECT_EQ(page().graphics_cursor.x, 320.0f);
    EXPECT_EQ(page().graphics_cursor.y, 175.0f);
}

// clear_screen homes the cursor but leaves pending_wrap as it was.
TEST_F(Screen, ClearScreenKeepsPendingWrap) {
    p.print_text(std::string(80, 'x'), false);
    p.clear_screen();
    cursor_is(1, 1, true);
}

// Colours 0 to 15 are accepted. Anything else raises error 5 and keeps the previous foreground.
TEST_F(Screen, SetColorRange) {
    p.set_color(15);
    EXPECT_FALSE(p.error_pending());
    EXPECT_EQ(page().foreground, 15);
    p.set_color(0);
    EXPECT_EQ(page().foreground, 0);
    // 1 << 40 checks that the whole 64-bit value is tested: cut to 32 bits it would be 0, a valid
    // colour.
    for (std::int64_t bad : {std::int64_t{16}, std::int64_t{-1}, std::int64_t{1} << 40}) {
        p.set_color(3);
        p.set_color(bad);
        EXPECT_EQ(p.control.pending_error.load(), 5u) << bad;
        EXPECT_EQ(page().foreground, 3) << bad;
        p.control.pending_error.store(0);
    }
}

// Rows 1 to 25 and columns 1 to 80 are accepted. A valid locate clears the pending wrap.
TEST_F(Screen, LocateCursorRange) {
    p.print_text(std::string(80, 'x'), false);  // pending_wrap on
    p.locate_cursor(25, 1);
    EXPECT_FALSE(p.error_pending());
    cursor_is(25, 1, false);
    p.locate_cursor(24, 80);
    EXPECT_FALSE(p.error_pending());
    cursor_is(24, 80, false);
    // Printing in column 80 of row 24 sets the pending wrap without scrolling.
    p.print_text(std::string(1, 'z'), false);
    cursor_is(24, 80, true);
    const std::pair<std::int64_t, std::int64_t> bad[] = {{26, 1}, {0, 1}, {1, 0}, {1, 81}, {-1, 5}, {5, -1}};
    // Each invalid position raises error 5 and leaves the cursor and the pending wrap as they
    // were.
    for (auto [r, c] : bad) {
        p.locate_cursor(r, c);
        EXPECT_EQ(p.control.pending_error.load(), 5u) << r << "," << c;
        cursor_is(24, 80, true);
        p.control.pending_error.store(0);
    }
}

// Once an error is pending, each later operation leaves the page, colours and cursors unchanged.
TEST_F(Screen, PendingErrorMakesTheOperationsDoNothing) {
    statement({"kept"});
    p.locate_cursor(5, 5);
    const ScreenPage before = page();
    p.raise_error(52);
    p.clear_screen();
    p.set_color(3);
    // set_color(99) would raise 5, but the first error stays pending as 52.
    p.set_color(99);
    p.locate_cursor(9, 9);
    p.print_text("lost", true);
    p.draw_line(0, 0, 639, 349, 4);
    p.set_screen_mode(9);
    EXPECT_EQ(p.control.pending_error.load(), 52u);  // the first error stays
    EXPECT_EQ(page().pixels, before.pixels);
    EXPECT_EQ(page().foreground, before.foreground);
    EXPECT_EQ(page().cursor_row, 5);
    EXPECT_EQ(page().cursor_column, 5);
    EXPECT_EQ(page().graphics_cursor.x, before.graphics_cursor.x);
    EXPECT_EQ(page().graphics_cursor.y, before.graphics_cursor.y);
}

// Control bytes: each from a chosen cursor position, with where it ends.
struct ControlCase {
    const char* name;
    int row, column;  // start
    std::string text;
    int end_row, end_column;
    std::string row_text;  // what the start row reads afterwards
};

// Reuses the Screen fixture and its page setup, with one ControlCase per instance.
class ControlBytes : public Screen, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(ControlBytes, MoveTheCursorAsTheTableSays) {
    const ControlCase& c = GetParam();
    p.locate_cursor(c.row, c.column);
    p.print_text(c.text, false);
    EXPECT_EQ(page().cursor_row, c.end_row);
    EXPECT_EQ(page().cursor_column, c.end_column);
    EXPECT_EQ(row(c.row), c.row_text);
    // No byte in the table pauses; only the bell sleeps.
    EXPECT_EQ(host.slept_ms, 0);
}

// Traced: tab stops are columns 9, 17 and so on, and a tab always writes at least one blank. From
// column 8 it writes one blank, from column 9 it goes on to 17, and from column 80 it wraps. Line
// feed and carriage return both go to column 1 of the next row. Right from column 80 goes to the
// next row, except on rows 24 and 25. Left from column 1 goes to column 80 of the row above,
// except on rows 1 and 25. Up and down stay at the view's edges and on row 25.
INSTANTIATE_TEST_SUITE_P(
    Table, ControlBytes,
    ::testing::Values(
        ControlCase{"tab_from_1", 3, 1, "\tx", 3, 10, "        x"},
        ControlCase{"tab_from_8", 3, 8, "\tx", 3, 10, "        x"},  // one blank at least
        ControlCase{"tab_from_9", 3, 9, "\tx", 3, 18, "                x"},
        ControlCase{"tab_from_80_wraps", 3, 80, "\tx", 4, 2, ""},
        ControlCase{"tab_from_75_last_sets_wrap", 3, 75, "\t", 3, 80, ""},
        ControlCase{"line_feed", 3, 5, "a\nb", 4, 2, "    a"},
        ControlCase{"carriage_return", 3, 5, "a\rb", 4, 2, "    a"},
        ControlCase{"home", 7, 5, "\x0b" "h", 1, 2, ""},
        ControlCase{"right", 3, 5, "\x1c" "x", 3, 7, "     x"},
        ControlCase{"right_from_80", 3, 80, "\x1c", 4, 1, ""},
        ControlCase{"right_on_24_80_stays", 24, 80, "\x1c", 24, 80, ""},
        ControlCase{"right_on_25", 25, 3, "\x1c", 25, 4, ""},
        ControlCase{"right_on_25_80_stays", 25, 80, "\x1c", 25, 80, ""},
        ControlCase{"left", 3, 5, "\x1d" "x", 3, 5, "   x"},
        ControlCase{"left_from_1", 3, 1, "\x1d", 2, 80, ""},
        ControlCase{"left_at_top_stays", 1, 1, "\x1d", 1, 1, ""},
        ControlCase{"left_on_25_from_1_stays", 25, 1, "\x1d", 25, 1, ""},
        ControlCase{"left_on_25", 25, 9, "\x1d", 25, 8, ""},
        ControlCase{"up", 3, 5, "\x1e", 2, 5, ""},
        ControlCase{"up_at_top_stays", 1, 5, "\x1e", 1, 5, ""},
        ControlCase{"up_on_25_stays", 25, 5, "\x1e", 25, 5, ""},
        ControlCase{"down", 3, 5, "\x1f", 4, 5, ""},
        ControlCase{"down_at_bottom_stays", 24, 5, "\x1f", 24, 5, ""},
        ControlCase{"down_on_25_stays", 25, 5, "\x1f", 25, 5, ""}),
    [](const ::testing::TestParamInfo<ControlCase>& param) { return std::string(param.param.name); });

TEST_F(Screen, BellPausesWithoutDrawing) {
    p.locate_cursor(3, 5);
    int pixel_writes_during_sleep = -1;
    host.on_sleep = [&](std::int64_t) {
        // The page lock is free while the bell waits.
        std::unique_lock<std::mutex> lock(p.page_lock, std::try_to_lock);
        pixel_writes_during_sleep = lock.owns_lock() ? 0 : 1;
    };
    p.print_text("\x07\x07", false);
    // Two bells sleep 500 ms in total. The cursor does not move and no pixel is drawn.
    EXPECT_EQ(host.slept_ms, 500);
    EXPECT_EQ(pixel_writes_during_sleep, 0);
    EXPECT_EQ(page().pixels, std::vector<std::uint8_t>(640 * 350, 0));
    cursor_is(3, 5, false);
}

TEST_F(Screen, FormFeedClears) {
    statement({"old"});
    p.locate_cursor(9, 9);
    // Form feed clears the page and homes the cursor before "new" is printed.
    p.print_text("\x0cnew", false);
    EXPECT_EQ(row(1), "new");
    EXPECT_EQ(row(2), "");
    cursor_is(1, 4, false);
}

TEST_F(Screen, LineFeedAsLastByteWithLineEndGivesTwoBreaks) {
    // The line feed already moves to row 2, and the line end adds a second break, to row 3.
    p.print_text("a\n", true);
    cursor_is(3, 1, false);
}

TEST_F(Screen, OtherLowBytesAreGlyphs) {
    // Bytes 1, 8 and 27 are drawn as glyphs, each advancing one column. The three cells are x 0 to
    // 23.
    p.print_text(std::string("\x01\x08\x1b", 3), false);
    cursor_is(1, 4, false);
    int ink = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 24; ++x) ink += page().pixel(x, y) != 0;
    EXPECT_GT(ink, 0);
}

TEST_F(Screen, PrintingNeverMovesOntoRowTwentyFive) {
    // Thirty lines scroll on row 24. Rows 1 to 23 keep the last 23 lines, 7 to 29, the cursor
    // waits on the empty row 24, and row 25 is never written.
    for (int i = 0; i < 30; ++i) statement({"line " + std::to_string(i)});
    cursor_is(24, 1, false);
    EXPECT_EQ(row(23), "line 29");
    EXPECT_EQ(row(1), "line 7");
    EXPECT_EQ(row(25), "");
}

TEST_F(Screen, LongItemFromMidRowStartsOnColumnOneAndWraps) {
    p.print_text("ab", false);
    // From column 3, a 100-byte item would not fit, so fit_on_line starts it on row 2. It then
    // wraps 80 + 20 bytes.
    statement({std::string(100, 'c')});
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(row(2), std::string(80, 'c'));
    EXPECT_EQ(row(3), std::string(20, 'c'));
    cursor_is(4, 1, false);
}

// The game's print statement on these operations: an error pending before
// it skips every item and the line end, and its one event check reports it.
TEST_F(Screen, PrintStatementAfterAnErrorPrintsNothing) {
    GameState state;
    Game g{p, state};
    // The first argument is the step reported by the statement's event check, which the dialog
    // shows as "Line: 412".
    g.print(410, {"first"});
    p.raise_error(5);
    g.print(412, {"a", Game::num(3), "b"});
    EXPECT_EQ(row(1), "first");
    EXPECT_EQ(row(2), "");
    cursor_is(2, 1, false);
    ASSERT_EQ(host.boxes.size(), 1u);
    // The dialog belongs to the step of the statement that found the error pending. It is the only
    // dialog, so the statement checks once.
    EXPECT_EQ(host.boxes[0].text, "Line: 412 (in main module)\nIllegal function call\nContinue?");
    // The next statement prints normally, so the dialog's answer cleared the error.
    g.print(413, {"a", Game::num(3), "b"});
    EXPECT_EQ(row(2), "a 3 b");
}

}  // namespace
}  // namespace morvane
