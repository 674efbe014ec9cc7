#pragma once
// The scenario harness: the whole game routine on the test thread with a
// scripted host. Keys are fed when the game polls an empty ring; when the
// script has run out the harness stops the game the way the housekeeping
// thread would, and run() returns.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/scripted_host.h"

namespace morvane::test {

struct Outcome {
    bool halted = false;          // the game thread halted (stop, No, end_program)
    bool exited = false;          // the process was ended (critical error)
    int exit_code = -1;
    bool program_ended = false;   // program_ended_flag was set (end_program or No)
    bool script_ran_out = false;  // the harness stopped the game
};

class Scenario {
public:
    Scenario();
    ~Scenario();

    // Script. Events run in order, each when the game polls an empty ring.
    void press(const std::string& characters);  // one key press per character
    void press_code(int code);                  // a key code of on_key_press
    void press_after_wait(const std::string& characters);  // only after the game has slept
    void idle(int polls);                       // polls that find no key
    void then(std::function<void()> action);    // runs at that point of the script

    // Record the step number of every event check.
    void trace_steps();

    // Runs game_main until the game thread halts, the process exits or the
    // script has run out.
    Outcome run();

    // Runs the sections from `first` on with the state as the test left it,
    // on the page of screen mode 9 (as after step 1): for testing a section
    // without playing up to it.
    Outcome run_from(Section first);

    // Runs a test's own steps on the page of screen mode 9, as run_from does:
    // for steps that raise errors or meet a pause on purpose.
    Outcome run_steps(const std::function<void(Game&)>& body);

    // What the game left.
    std::string row_text(int row) const;        // the characters of text row 1 to 25
    int cell_foreground(int row, int column) const;  // the colour of the ink in a cell, -1 none
    std::vector<std::uint8_t> save_bytes(const std::string& name) const;
    void write_png(const std::string& path);

    ScriptedHost host;
    Platform platform{host};
    GameState state;
    std::vector<int> steps;                      // with trace_steps()
    std::filesystem::path folder;                // a temporary current directory

private:
    struct Event {
        enum Kind { key, idle, action } kind;
        int code = 0;
        int count = 0;
        bool after_wait = false;
        std::function<void()> run;
    };
    void feed();
    Outcome run_game(const std::function<void()>& body);
    bool ring_empty() const;

    std::deque<Event> script_;
    bool slept_since_feed_ = false;
    std::filesystem::path previous_folder_;
};

// The characters of a text row of any page, read back through the font.
std::string page_row_text(const ScreenPage& page, int row);

// What printing a Number puts on the page: its text and one space.
inline std::string printed_number(float v) { return Platform::number_to_text(v) + " "; }

}  // namespace morvane::test
