#include "platform/platform.h"

namespace morvane {

void Platform::build_frame() {}
Frame Platform::latest_frame() { return {}; }

}  // namespace morvane
