#include "platform/platform.h"

#include <cmath>

namespace morvane {

void Platform::open_file(const Text&, std::int64_t) {}
void Platform::get_bytes(std::int64_t, std::int64_t, ByteView) {}
void Platform::put_bytes(std::int64_t, std::int64_t, ByteView) {}
void Platform::close_file(std::int64_t) {}
void Platform::close_all_files() {}
std::int64_t Platform::round_to_integer(float x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

}  // namespace morvane
