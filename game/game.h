#pragma once
// The game routine's context and the helpers that every step uses: the
// event check after an action, the test that makes the check only when it
// holds, the print statement, the two-step random draw and the save-file
// accesses of one Number.

#include <cstdint>
#include <initializer_list>

#include "game/state.h"
#include "platform/platform.h"

namespace morvane {

// The sections of the routine; each section function returns the next one.
enum class Section {
    title_menu,
    load_game,
    new_game,
    world_tick,
    battle_setup,
    battle_round,
    battle_status,
    battle_keys,
    map_loop,
    spell_screen,
    game_over,
    victory,
};

struct Game {
    Platform& p;
    GameState& s;

    // The event check that follows every action of step `step`.
    void check(int step) {
        if (p.event_flag_set()) p.check_events(step);
    }

    // A test step: when the condition holds (or an error is pending, which
    // counts as true) the step makes its event check and the test holds.
    bool test(int step, bool condition) {
        if (!condition && !p.error_pending()) return false;
        check(step);
        return true;
    }

    // A print statement: every item fitted and printed without a line end,
    // then the line end; a pending error skips what is left. One action.
    void print(int step, std::initializer_list<Text> items) {
        for (const Text& item : items) {
            if (p.error_pending()) break;
            p.fit_on_line(item);
            p.print_text(item, false);
        }
        p.print_text("", true);
        check(step);
    }

    // A number item: the number's text followed by one blank.
    static Text num(Number v) { return Platform::number_to_text(v) + " "; }

    // random_draw of n over steps `step` (reseed from the clock) and
    // step + 1 (the floor of a unit value times n, stored in `target`).
    void random_draw(int step, float n, Number& target) {
        p.seed_random(static_cast<double>(p.seconds_since_midnight()));
        check(step);
        const float product = p.random_unit() * n;  // exact product rounded to a float
        target = Platform::floor_single(product);
        check(step + 1);
    }

    // One Number of save file number 1 at a 1-based byte position.
    void read(int step, std::int64_t position, Number& target) {
        p.get_bytes(save_file_number, position, byte_view(target));
        check(step);
    }
    void write(int step, std::int64_t position, Number& source) {
        p.put_bytes(save_file_number, position, byte_view(source));
        check(step);
    }
    // At the spell-book position, which goes through round_to_integer.
    void read_at_book_pos(int step, Number& target) {
        read(step, Platform::round_to_integer(s.book_pos), target);
    }
    void write_at_book_pos(int step, Number& source) {
        write(step, Platform::round_to_integer(s.book_pos), source);
    }

    // The line input of steps 18 and 26: the prompt, "? ", the typed line
    // into `variable`, and the halt when the program was stopped meanwhile.
    void line_input(int step, const Text& prompt, Text& variable) {
        p.print_text(prompt, false);
        check(step);
        p.print_text("? ", false);
        check(step);
        p.input_line(variable);
        check(step);
        if (p.stop_flag_set()) p.halt_game_thread();
    }

    static constexpr std::int64_t save_file_number = 1;
};

// The routine: steps 1 to 811. Runs until the game thread halts (an
// ending, a No in an error dialog, a stop, a lost display in its message
// box) or the process ends; never returns.
[[noreturn]] void game_main(Platform& p, GameState& s);

// Runs the sections from `next` on, each returning the one after it.
[[noreturn]] void run_sections(Game& g, Section next);

// One function per section (game/*.cpp).
Section opening(Game& g);  // steps 1-8, falls into the title menu
Section title_menu(Game& g);
Section load_game(Game& g);
Section new_game(Game& g);
Section world_tick(Game& g);
Section battle_setup(Game& g);
Section battle_round(Game& g);
Section battle_status(Game& g);
Section battle_keys(Game& g);
Section dark_magic_cast(Game& g);  // steps 458-537, entered from battle_keys
Section map_loop(Game& g);
Section spell_screen(Game& g);
[[noreturn]] void game_over(Game& g);
[[noreturn]] void victory(Game& g);

}  // namespace morvane
