#pragma once
// The game's window: FreeGLUT, its callbacks, the redraw timer and the
// display of the latest frame. Main thread only.

namespace morvane {
class Platform;
}

namespace morvane::app {

class LinuxHost;

// Opens the 640 x 400 window "Untitled" and runs its event loop; never
// returns. Ends the process with exit code 1 when the display mode is not
// available.
[[noreturn]] void run_window(int argc, char** argv, Platform& platform, LinuxHost& host);

// Key callback rules, apart from FreeGLUT so that they can be tested.
namespace keys {

// The code for on_key_press of a character press, steps 1 and 2 of the key
// path: `character` is what the key gives without Ctrl (Shift and the locks
// applied), or with Ctrl what a PC keyboard gives, computed by
// ctrl_character. 127 is the extended Delete.
int character_code(int character, bool ctrl, bool shift);

// What a PC keyboard layout gives for a key pressed with Ctrl: a letter its
// control byte 1 to 26, Enter 10, Backspace 127, any other key its own
// character.
int ctrl_character(unsigned char plain, bool enter, bool backspace);

// The code for a FreeGLUT special key, or 0 for none.
int special_code(int glut_key);

}  // namespace keys

}  // namespace morvane::app
