#pragma once
// The message box: a small X11 window of our own, on its own connection,
// with the text in the game's font and Yes and No (or OK) buttons.

#include <functional>
#include <string>

#include "platform/host.h"

namespace morvane::app {

// Shows the box and blocks the calling thread until it is answered. `owner`
// is the X window the box belongs to (0 for none). While it waits the box
// polls `cancelled`; once that holds the box closes as No (or OK). With no
// X display the box is written to stderr and answered No (or OK).
BoxAnswer run_message_box(const std::string& text, const std::string& caption, BoxType type,
                          unsigned long owner, const std::function<bool()>& cancelled);

}  // namespace morvane::app
