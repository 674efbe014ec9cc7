#pragma once
// A Text: the byte string that the game's text variables hold and that the
// platform's text operations take and give.

#include <string>

namespace morvane {

using Text = std::string;

}  // namespace morvane
