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

}  // namespace morvane::app
