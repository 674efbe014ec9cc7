#include "platform/platform.h"

namespace morvane {

void Platform::input_line(Text& variable) { variable.clear(); }

}  // namespace morvane
