#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/scenario.h"
#include "tests/support/scripted_host.h"

// Large allocations on this thread can be made to fail, so that the page
// copies of the line editor meet an exhausted memory.
namespace {
thread_local int large_allocations_before_failure = -1;  // -1: never fail
constexpr std::size_t large_allocation = 640 * 350;

void* allocate(std::size_t size) {
    if (size >= large_allocation && large_allocations_before_failure >= 0 &&
        large_allocations_before_failure-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace morvane {
namespace {

using test::page_row_text;
using test::ProcessExited;
using test::ScriptedHost;

constexpr int up_arrow = key_code::extended(0x48);
const std::string enter = "\r";

// The editor on a mode-9 page. Keys are pressed one at a time whenever the
// editor polls an empty ring; a script that runs out stops the program.
class LineInput : public ::testing::Test {
protected:
    ScriptedHost host;
    Platform p{host};
    std::deque<int> keys;
    std::function<void()> at_poll;  // runs at every poll, before a key is fed
    int polls = 0;

    void SetUp() override {
        p.empty_keyboard_ring();
        p.set_screen_mode(9);
        host.on_yield = [this] {
            ++polls;
            if (at_poll) at_poll();
            if (p.keyboard_ring.head.load() != p.keyboard_ring.tail.load()) return;
            if (keys.empty()) {
                p.control.stop_flag.store(1);
                return;
            }
            const int code = keys.front();
            keys.pop_front();
            if (code >= 0) p.on_key_press(code);  // -1 is a poll that finds nothing
        };
    }

    void press(const std::string& typed) {
        for (unsigned char c : typed) keys.push_back(c);
    }

    std::string type(const std::string& typed) {
        press(typed);
        std::string variable = "untouched";
        p.input_line(variable);
        return variable;
    }

    std::string row(int r) const { return page_row_text(p.screen_page, r); }
};

// A page with `text` printed at the cursor, the way the echo leaves it.
std::vector<std::uint8_t> page_with(const std::function<void(Platform&)>& before, const std::string& text,
                                    bool newline) {
    ScriptedHost host;
    Platform q{host};
    q.set_screen_mode(9);
    before(q);
    for (char c : text) q.print_text(std::string(1, c), false);
    if (newline) q.print_text("", true);
    return q.screen_page.pixels;
}

struct LineCase {
    const char* name;
    std::string typed;  // ends with Enter
    std::string value;
    std::string echo;   // what row 1 shows after Enter
};

TEST_F(LineInput, CheckRules) {
    const std::vector<LineCase> cases = {
        {"plain text", "save1" + enter, "save1", "save1"},
        {"Enter at once", enter, "", ""},
        {"quoted value keeps spaces and commas", "\"a, b\"" + enter, "a, b", "\"a, b\""},
        {"bytes after the closing quote are taken back", "\"ab\"cd," + enter, "ab", "\"ab\""},
        {"an open quote need not be closed", "\"ab c" + enter, "ab c", "\"ab c"},
        {"empty quotes", "\"\"x" + enter, "", "\"\""},
        {"comma outside quotes is taken back", "a,b," + enter, "ab", "ab"},
        {"a later quote is an ordinary byte", "a\"b\"c" + enter, "a\"b\"c", "a\"b\"c"},
        {"leading and trailing spaces stay", "  x  " + enter, "  x  ", "  x"},
        {"backspace on an empty text", "\b\bab\b\bcd" + enter, "cd", "cd"},
        {"backspace over the closing quote reopens it", "\"ab\"\b,c" + enter, "ab,c", "\"ab,c"},
        {"ignored control bytes", "a\n\x0b\x0c\x1c\x1d\x1e\x1f" "b" + enter, "ab", "ab"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        p.set_screen_mode(9);
        p.empty_keyboard_ring();
        p.control.stop_flag.store(0);
        keys.clear();
        EXPECT_EQ(type(c.typed), c.value);
        EXPECT_EQ(row(1), c.echo);
        EXPECT_EQ(p.screen_page.cursor_row, 2);
        EXPECT_EQ(p.screen_page.cursor_column, 1);
        EXPECT_EQ(p.control.stop_flag.load(), 0) << "the script ran out before Enter";
    }
}

TEST_F(LineInput, TakenBackKeysLeaveThePageAsIfNeverTyped) {
    p.print_text("enter a save file name", false);
    p.print_text("? ", false);
    EXPECT_EQ(type("ab,c\"d\bx" + enter), "abc\"x");
    const auto prompt = [](Platform& q) {
        q.print_text("enter a save file name", false);
        q.print_text("? ", false);
    };
    EXPECT_TRUE(p.screen_page.pixels == page_with(prompt, "abc\"x", true));
}

TEST_F(LineInput, TheRebuildUndoesAScrollAndKeepsAPendingWrap) {
    // The line starts at row 24 with the prompt ending exactly in column 80.
    const auto prompt = [](Platform& q) {
        q.print_text("top row", true);
        q.locate_cursor(24, 1);
        q.print_text(std::string(78, '-'), false);
        q.print_text("? ", false);
    };
    prompt(p);
    ASSERT_TRUE(p.screen_page.pending_wrap);
    const std::vector<std::uint8_t> start = p.screen_page.pixels;

    // Typing scrolls the screen; a taken-back comma rebuilds it the same,
    // and taking every key back returns the page to its start.
    press("abcdef,");
    int phase = 0;
    at_poll = [&] {
        if (!keys.empty()) return;
        if (phase == 0) {
            EXPECT_EQ(row(23), std::string(78, '-') + "?");
            EXPECT_EQ(row(24).substr(0, 7), "abcdef?");  // the cursor after the text
            EXPECT_EQ(row(1), "");                       // "top row" scrolled away
            for (int i = 0; i < 6; ++i) keys.push_back('\b');
        } else if (phase == 1) {
            EXPECT_EQ(p.screen_page.cursor_row, 24);
            EXPECT_EQ(p.screen_page.cursor_column, 80);
            EXPECT_TRUE(p.screen_page.pending_wrap);
            std::vector<std::uint8_t> page = p.screen_page.pixels;
            // Without the drawn cursor in row 24, column 80.
            for (int y = 23 * 14; y < 24 * 14; ++y)
                for (int x = 79 * 8; x < 80 * 8; ++x) page[static_cast<std::size_t>(y) * 640 + x] ^= 15;
            EXPECT_TRUE(page == start);
            EXPECT_EQ(row(1), "top row");
            keys.push_back('\r');
        }
        ++phase;
    };
    std::string name;
    p.input_line(name);
    EXPECT_EQ(name, "");
    EXPECT_EQ(phase, 2);
    // The line end after a pending wrap is one line break.
    EXPECT_TRUE(p.screen_page.pixels == page_with(prompt, "", true));
}

TEST_F(LineInput, TabPadsTheAcceptedTextToAMultipleOfEight) {
    EXPECT_EQ(type("abc\tx" + enter), "abc     x");
    p.set_screen_mode(9);
    EXPECT_EQ(type("abcdefgh\tx" + enter), "abcdefgh        x");
}

TEST_F(LineInput, TheTextStopsAt255Bytes) {
    const std::string a252(252, 'a');
    EXPECT_EQ(type(a252 + "\t" + "z" + enter), a252 + "   ");
    p.set_screen_mode(9);
    // At the limit Backspace, Tab and byte 7 still act.
    const std::string a255(255, 'a');
    EXPECT_EQ(type(a255 + "bcd\b" + "e\t\x07" + enter), std::string(254, 'a') + "e");
    EXPECT_EQ(host.slept_ms, 10 * (polls) + 250);
}

TEST_F(LineInput, ByteSevenPausesAndAddsNothing) {
    EXPECT_EQ(type("a\x07" "b" + enter), "ab");
    // Every poll sleeps 10 ms; the bell adds its 250 ms.
    EXPECT_EQ(host.slept_ms, 10 * polls + 250);
    EXPECT_EQ(row(1), "ab");
}

TEST_F(LineInput, ExtendedKeysAndEmptyPollsArePassedOver) {
    keys = {'a', -1, up_arrow, -1, -1, key_code::extended(0x3B), 'b', '\r'};
    std::string name;
    p.input_line(name);
    EXPECT_EQ(name, "ab");
    EXPECT_EQ(row(1), "ab");
    EXPECT_EQ(host.slept_ms, 10 * polls);
}

TEST_F(LineInput, TheCursorIsTheXoredCellAndDoesNotBlink) {
    p.set_color(4);
    p.print_text(">", false);  // a red glyph where the cursor will not be
    press("ab");
    int checked = 0;
    at_poll = [&] {
        if (!keys.empty()) return;
        // Poll after poll the cursor stays drawn at row 1, column 4.
        for (int y = 0; y < 14; ++y)
            for (int x = 24; x < 32; ++x) EXPECT_EQ(p.screen_page.pixel(x, y), 4);
        EXPECT_EQ(row(1), ">ab?");
        keys.push_back(++checked == 4 ? '\r' : -1);
    };
    std::string name;
    p.input_line(name);
    EXPECT_EQ(checked, 4);
    EXPECT_EQ(row(1), ">ab");
    for (int y = 0; y < 14; ++y)
        for (int x = 24; x < 32; ++x) EXPECT_EQ(p.screen_page.pixel(x, y), 0);
}

TEST_F(LineInput, AStopEndsTheCallAtOnce) {
    press("ab");
    at_poll = [&] {
        if (keys.empty()) p.control.stop_flag.store(1);
    };
    std::string name = "x";
    p.input_line(name);
    EXPECT_EQ(name, "ab");
    // No line end: the cursor stays after the text.
    EXPECT_EQ(p.screen_page.cursor_row, 1);
    EXPECT_EQ(p.screen_page.cursor_column, 3);
}

TEST_F(LineInput, APendingErrorReturnsAtOnce) {
    p.raise_error(52);
    press("ab" + enter);
    std::string name = "kept";
    p.input_line(name);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(host.yields, 0);
    EXPECT_EQ(host.slept_ms, 0);
}

TEST_F(LineInput, NoMemoryForAPageCopyIsCritical) {
    struct Case {
        int large_allocations_that_succeed;
        const char* caption;
    };
    for (const Case c : {Case{0, "Critical Error #16"}, Case{1, "Critical Error #17"}}) {
        SCOPED_TRACE(c.caption);
        press("ab" + enter);
        std::string name;
        large_allocations_before_failure = c.large_allocations_that_succeed;
        EXPECT_THROW(p.input_line(name), ProcessExited);
        large_allocations_before_failure = -1;
        ASSERT_FALSE(host.boxes.empty());
        EXPECT_EQ(host.boxes.back().caption, c.caption);
        EXPECT_EQ(host.boxes.back().text, "Out of memory");
        EXPECT_EQ(host.boxes.back().type, BoxType::ok);
        EXPECT_EQ(host.exits.back(), 0);
        keys.clear();
    }
}

}  // namespace
}  // namespace morvane
