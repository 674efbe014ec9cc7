#include "platform/platform.h"

namespace morvane {

void Platform::draw_line(float, float, float, float, int) {}

}  // namespace morvane
