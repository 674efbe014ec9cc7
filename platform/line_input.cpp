// The line editor behind the prompt for the save file's name: echo,
// take-back of keys that break the value, Tab, Backspace, Enter.
#include "platform/platform.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace morvane {

namespace {

constexpr std::size_t longest_text = 255;

// The value of the typed text for one text variable, or nothing when the
// text cannot be one value.
std::optional<Text> text_value(const Text& text) {
    if (!text.empty() && text[0] == '"') {
        const std::size_t close = text.find('"', 1);
        if (close == Text::npos) return text.substr(1);  // an open quote need not be closed
        if (close + 1 != text.size()) return std::nullopt;
        return text.substr(1, close - 1);
    }
    if (text.find(',') != Text::npos) return std::nullopt;  // would start a second value
    return text;
}

// A copy of the whole page, or null when memory runs out.
std::unique_ptr<ScreenPage> copy_of(const ScreenPage& page) {
    try {
        return std::make_unique<ScreenPage>(page);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

void Platform::input_line(Text& variable) {
    if (error_pending()) return;

    const std::unique_ptr<ScreenPage> start = copy_of(screen_page);
    if (!start) {
        raise_error(error::line_input_start_copy);
        return;
    }
    const std::unique_ptr<ScreenPage> work = copy_of(screen_page);
    if (!work) {
        raise_error(error::line_input_work_copy);
        return;
    }
    const int noted_row = screen_page.cursor_row;
    const int noted_column = screen_page.cursor_column;
    const bool noted_wrap = screen_page.pending_wrap;
    variable.clear();
    Text text, accepted;
    std::size_t pending_spaces = 0;

    // The screen as at the start with `text` printed again byte by byte.
    // The work page takes the start page and is swapped in whole, so the
    // lock is held only for the swap.
    auto rebuild = [&] {
        std::copy(start->pixels.begin(), start->pixels.end(), work->pixels.begin());
        {
            std::lock_guard<std::mutex> lock(page_lock);
            std::swap(screen_page.pixels, work->pixels);
        }
        screen_page.cursor_row = noted_row;
        screen_page.cursor_column = noted_column;
        screen_page.pending_wrap = noted_wrap;
        for (char b : text) print_text(Text(1, b), false);
    };

    // The cursor: the cell at the text cursor XOR-ed with the foreground.
    bool cursor_drawn = false;
    int cursor_x = 0, cursor_y = 0, cursor_colour = 0;
    auto xor_cursor_cell = [&] {
        ScreenPage& page = screen_page;
        if (cursor_x < 0 || cursor_y < 0 || cursor_x + page.cell_width > page.width ||
            cursor_y + page.cell_height > page.height)
            return;
        std::lock_guard<std::mutex> lock(page_lock);
        for (int y = cursor_y; y < cursor_y + page.cell_height; ++y) {
            std::uint8_t* row = page.pixels.data() + static_cast<std::size_t>(y) * page.width + cursor_x;
            for (int x = 0; x < page.cell_width; ++x) row[x] = static_cast<std::uint8_t>((row[x] ^ cursor_colour) & 15);
        }
    };
    auto draw_cursor = [&] {
        const ScreenPage& page = screen_page;
        cursor_x = (page.cursor_column - 1) * page.cell_width;
        cursor_y = (page.cursor_row - 1) * page.cell_height;
        cursor_colour = page.foreground & 15;
        xor_cursor_cell();
        cursor_drawn = true;
    };
    auto remove_cursor = [&] {
        if (!cursor_drawn) return;
        xor_cursor_cell();
        cursor_drawn = false;
    };

    for (;;) {
        // Check the text; a byte that breaks the value is taken back.
        for (;;) {
            std::optional<Text> value = text_value(text);
            if (value) {
                accepted = text;
                variable = std::move(*value);
                break;
            }
            text.pop_back();  // the empty text always keeps the rules
            rebuild();
        }

        // Wait for a one-byte key; a stop ends the call wherever it is.
        Text key;
        for (;;) {
            if (!cursor_drawn) draw_cursor();
            if (pending_spaces > 0) {
                --pending_spaces;
                key = " ";
            } else {
                host.sleep_ms(10);
                key = read_key();
            }
            if (control.stop_flag.load() != 0) return;
            if (key.size() == 1) break;
        }

        remove_cursor();
        const auto b = static_cast<std::uint8_t>(key[0]);
        switch (b) {
        case 7:
            print_text(key, false);  // its pause; nothing is added
            break;
        case 10: case 11: case 12: case 28: case 29: case 30: case 31:
            break;
        case 9:
            pending_spaces = 8 - accepted.size() % 8;
            break;
        case 13:
            print_text("", true);
            return;
        case 8:
            if (!text.empty()) {
                text.pop_back();
                rebuild();
            }
            break;
        default:
            if (accepted.size() >= longest_text) break;
            accepted += key;
            print_text(key, false);
            text = accepted;
            break;
        }
    }
}

}  // namespace morvane
