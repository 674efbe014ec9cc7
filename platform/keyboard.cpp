#include "platform/platform.h"

namespace morvane {

const std::array<KeyRecord, 512> key_table{};

void Platform::on_key_press(int) {}
void Platform::on_key_release(int) {}
void Platform::sync_lock_keys() {}
Text Platform::read_key() { host.yield(); return {}; }
void Platform::empty_keyboard_ring() {}

}  // namespace morvane
