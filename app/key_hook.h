#pragma once
// The key hook: a second X connection that sees every key press on the
// game's window. It reports Pause and Break, which FreeGLUT never does, and
// tells which key a Ctrl combination was, where X gives several keys one
// character (13 for Ctrl+Enter and Ctrl+M, 0 for Ctrl+Space and Ctrl+2).
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

struct _XDisplay;

namespace morvane::app {

// A key pressed with Ctrl, as the hook saw it.
struct CtrlPress {
    unsigned char plain;  // the key's character with Ctrl taken away (Shift and locks kept)
    bool enter;           // Return or the keypad's Enter
    bool backspace;
};

class KeyHook {
public:
    using Report = std::function<void(int code)>;

    KeyHook() = default;
    ~KeyHook();
    KeyHook(const KeyHook&) = delete;
    KeyHook& operator=(const KeyHook&) = delete;

    // Selects key presses and releases on the game's window.
    bool open(unsigned long game_window);

    // From the redraw timer: Pause and Break pressed since the last call go
    // to `report` as key_code::pause and key_code::break_key, in order.
    // From a key callback (`sync`): first all that the server has sent, so a
    // Pause pressed before that key comes before it.
    void poll(const Report& report, bool sync = false);

    // From FreeGLUT's character callback with Ctrl held, `delivered` being
    // the character it gave: the press that gave it. Pause and Break pressed
    // before it are reported first.
    std::optional<CtrlPress> take_ctrl_press(unsigned char delivered, const Report& report);

private:
    struct Press {
        enum Kind { pause, break_key, ctrl_character } kind;
        unsigned char delivered = 0;  // what X (and so FreeGLUT) made of it
        CtrlPress ctrl{};
        std::int64_t seen_ms = 0;
    };
    void read_events();

    _XDisplay* display_ = nullptr;
    std::deque<Press> presses_;
};

}  // namespace morvane::app
