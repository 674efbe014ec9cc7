#include "platform/platform.h"

#include <cmath>

namespace morvane {

void Platform::start_clock() {}
std::int64_t Platform::elapsed_ms() { return host.elapsed_ms(); }
float Platform::seconds_since_midnight() { return 0; }
void Platform::seed_random(double) {}
float Platform::random_unit() { return 0; }
float Platform::floor_single(float x) { return static_cast<float>(std::floor(static_cast<double>(x))); }

}  // namespace morvane
