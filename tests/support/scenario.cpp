/*
 * Runs the game against a scripted host. Whenever the game yields with the keyboard ring empty, a
 * queue of key, idle and action events feeds it at most one key. When the script is spent, the
 * stop flag halts the game. Each scenario works in a fresh temporary folder made the current
 * directory, which its destructor restores and removes. Helpers read back the page as text,
 * colours or PNG, and save files from that folder.
 */
#include "tests/support/scenario.h"

#include <random>

#include "tests/support/png_writer.h"
#include "tests/support/save_bytes.h"

namespace morvane::test {

namespace fs = std::filesystem;

Scenario::Scenario() {
    std::random_device entropy;
    // The random suffix keeps scenarios that run at once from sharing a folder.
    folder = fs::temp_directory_path() / ("morvane-scenario-" + std::to_string(entropy()));
    fs::create_directories(folder);
    previous_folder_ = fs::current_path();
    fs::current_path(folder);
    // Yields drive the script. A sleep only marks that the game has waited, which keys pressed
    // after a wait need.
    host.on_yield = [this] { feed(); };
    host.on_sleep = [this](std::int64_t) { slept_since_feed_ = true; };
}

Scenario::~Scenario() {
    // Files are closed before the folder is removed. The error_code overloads keep a failed
    // restore or removal from throwing here.
    platform.close_all_files();
    std::error_code ignored;
    fs::current_path(previous_folder_, ignored);
    fs::remove_all(folder, ignored);
}

void Scenario::press(const std::string& characters) {
    for (unsigned char c : characters) press_code(c);
}

void Scenario::press_code(int code) { script_.push_back(Event{Event::key, code, 0, false, {}}); }

void Scenario::press_after_wait(const std::string& characters) {
    for (unsigned char c : characters) script_.push_back(Event{Event::key, c, 0, true, {}});
}

void Scenario::idle(int polls) { script_.push_back(Event{Event::idle, 0, polls, false, {}}); }

void Scenario::then(std::function<void()> action) {
    script_.push_back(Event{Event::action, 0, 0, false, std::move(action)});
}

void Scenario::trace_steps() {
    platform.observe_event_checks([this](int step) { steps.push_back(step); });
}

bool Scenario::ring_empty() const {
    return platform.keyboard_ring.head.load() == platform.keyboard_ring.tail.load();
}

void Scenario::feed() {
    // Only an empty ring is refilled, and idle and action events are used up within the same call.
    while (ring_empty()) {
        if (script_.empty()) {
            // The housekeeping thread's stop: the game halts at its next check.
            platform.control.stop_flag.store(1);
            platform.control.event_flag.store(1);
            return;
        }
        Event& e = script_.front();
        if (e.kind == Event::idle) {
            // An idle event with count n returns n times, leaving the ring empty for n polls, and
            // is dropped on the call after those.
            if (e.count-- > 0) return;
            script_.pop_front();
            continue;
        }
        if (e.kind == Event::action) {
            auto action = std::move(e.run);
            // The action is moved out before the pop destroys the event, so it can still run and
            // append further events.
            script_.pop_front();
            action();
            continue;
        }
        // A key marked after_wait stays queued until the game has slept since the last key was
        // fed.
        if (e.after_wait && !slept_since_feed_) return;
        const int code = e.code;
        script_.pop_front();
        slept_since_feed_ = false;
        platform.on_key_press(code);
        return;
    }
}

Outcome Scenario::run() {
    return run_game([this] { game_main(platform, state); });
}

Outcome Scenario::run_from(Section first) {
    return run_game([this, first] {
        platform.set_screen_mode(9);
        Game g{platform, state};
        run_sections(g, first);
    });
}

Outcome Scenario::run_steps(const std::function<void(Game&)>& body) {
    return run_game([this, &body] {
        platform.set_screen_mode(9);
        Game g{platform, state};
        body(g);
    });
}

Outcome Scenario::run_game(const std::function<void()>& body) {
    Outcome outcome;
    platform.start_clock();
    platform.empty_keyboard_ring();
    platform.make_text_screen();
    try {
        body();
    } catch (const GameThreadHalted&) {
        outcome.halted = true;
    } catch (const ProcessExited& e) {
        outcome.exited = true;
        outcome.exit_code = e.code;
    }
    outcome.program_ended = platform.control.program_ended_flag.load() != 0;
    outcome.script_ran_out = script_.empty() && platform.control.stop_flag.load() != 0;
    if (outcome.halted) outcome.exit_code = 0;
    return outcome;
}

std::string Scenario::row_text(int row) const { return page_row_text(platform.screen_page, row); }

int Scenario::cell_foreground(int row, int column) const {
    const ScreenPage& page = platform.screen_page;
    for (int y = 0; y < page.cell_height; ++y)
        for (int x = 0; x < page.cell_width; ++x) {
            // Rows and columns are 1-based. The first pixel in the cell that differs from the
            // background gives the colour, and a blank cell gives -1.
            const int colour = page.pixel((column - 1) * page.cell_width + x, (row - 1) * page.cell_height + y);
            if (colour != page.background) return colour;
        }
    return -1;
}

std::vector<std::uint8_t> Scenario::save_bytes(const std::string& name) const { return file_bytes(folder / name); }

void Scenario::write_png(const std::string& path) { write_page_png(platform, path); }

std::string page_row_text(const ScreenPage& page, int row) {
    std::string text;
    // With 14-pixel cells, comparison starts at the font's second glyph row, so an 8x14 cell is
    // matched against the 8x16 font.
    const int first_glyph_row = page.cell_height == 14 ? 1 : 0;
    for (int column = 1; column <= page.text_columns; ++column) {
        std::uint8_t cell[16] = {};
        for (int y = 0; y < page.cell_height; ++y)
            for (int x = 0; x < page.cell_width; ++x)
                if (page.pixel((column - 1) * page.cell_width + x, (row - 1) * page.cell_height + y) != page.background)
                    cell[y] |= static_cast<std::uint8_t>(0x80 >> x);
        char found = '?';
        // The first printable character from 32 to 126 whose glyph matches names the cell, and no
        // match gives '?'.
        for (int b = 32; b < 127 && found == '?'; ++b) {
            bool same = true;
            for (int y = 0; y < page.cell_height && same; ++y) same = vga_font_8x16[b][y + first_glyph_row] == cell[y];
            if (same) found = static_cast<char>(b);
        }
        text += found;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace morvane::test
