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

// One call of input_line: the typed text, the screen as the call found it,
// and the cursor cell while the editor waits.
class Platform::LineEditor {
public:
    LineEditor(Platform& p, Text& variable, std::unique_ptr<ScreenPage> start, std::unique_ptr<ScreenPage> work)
        : p_(p), variable_(variable), start_(std::move(start)), work_(std::move(work)), noted_(p.text_cursor()) {
        variable_.clear();
    }

    // Until Enter, or a stop, which ends the call wherever it is.
    void run() {
        for (;;) {
            accept_or_take_back();
            const std::optional<Text> key = wait_for_key();
            if (!key) return;
            remove_cursor();
            if (!handle(*key)) return;
        }
    }

private:
    // A byte that breaks the value is taken back until the text keeps the
    // rules; the empty text always does.
    void accept_or_take_back() {
        for (;;) {
            std::optional<Text> value = text_value(text_);
            if (value) {
                accepted_ = text_;
                variable_ = std::move(*value);
                return;
            }
            take_back();
        }
    }

    void take_back() {
        text_.pop_back();
        rebuild();
    }

    // The screen as at the start with the text printed again byte by byte.
    // The work page takes the start page and is swapped in whole, so the
    // page lock is held only for the swap.
    void rebuild() {
        std::copy(start_->pixels.begin(), start_->pixels.end(), work_->pixels.begin());
        p_.swap_page_pixels(work_->pixels);
        p_.put_text_cursor(noted_);
        for (char b : text_) p_.print_text(Text(1, b), false);
    }

    // The next one-byte key: a pending Tab space, else a poll every 10 ms.
    // Nothing once the program is stopping.
    std::optional<Text> wait_for_key() {
        for (;;) {
            if (!cursor_drawn_) draw_cursor();
            Text key;
            if (pending_spaces_ > 0) {
                --pending_spaces_;
                key = " ";
            } else {
                p_.host.sleep_ms(10);
                key = p_.read_key();
            }
            if (p_.stop_flag_set()) return std::nullopt;
            if (key.size() == 1) return key;
        }
    }

    // False when the line is done.
    bool handle(const Text& key) {
        switch (static_cast<std::uint8_t>(key[0])) {
        case 7:
            p_.print_text(key, false);  // its pause; nothing is added
            break;
        case 10: case 11: case 12: case 28: case 29: case 30: case 31:
            break;
        case 9:
            pending_spaces_ = 8 - accepted_.size() % 8;
            break;
        case 13:
            p_.print_text("", true);
            return false;
        case 8:
            if (!text_.empty()) take_back();
            break;
        default:
            echo(key);
            break;
        }
        return true;
    }

    void echo(const Text& key) {
        if (accepted_.size() >= longest_text) return;
        accepted_ += key;
        p_.print_text(key, false);
        text_ = accepted_;
    }

    // The cursor is the cell at the text cursor XOR-ed with the foreground;
    // removing it XORs the same cell again.
    void draw_cursor() {
        cursor_ = p_.text_cursor();
        cursor_colour_ = p_.screen_page.foreground & 15;
        p_.xor_text_cell(cursor_.row, cursor_.column, cursor_colour_);
        cursor_drawn_ = true;
    }

    void remove_cursor() {
        if (!cursor_drawn_) return;
        p_.xor_text_cell(cursor_.row, cursor_.column, cursor_colour_);
        cursor_drawn_ = false;
    }

    Platform& p_;
    Text& variable_;
    const std::unique_ptr<ScreenPage> start_, work_;
    const TextCursor noted_;
    Text text_, accepted_;
    std::size_t pending_spaces_ = 0;
    bool cursor_drawn_ = false;
    TextCursor cursor_{};
    int cursor_colour_ = 0;
};

void Platform::input_line(Text& variable) {
    if (error_pending()) return;
    std::unique_ptr<ScreenPage> start = copy_of(screen_page);
    if (!start) {
        raise_error(error::line_input_start_copy);
        return;
    }
    std::unique_ptr<ScreenPage> work = copy_of(screen_page);
    if (!work) {
        raise_error(error::line_input_work_copy);
        return;
    }
    LineEditor(*this, variable, std::move(start), std::move(work)).run();
}

}  // namespace morvane
