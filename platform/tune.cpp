#include "platform/platform.h"

#include "platform/tune.h"

namespace morvane {

void Platform::play_music(const Text&) {}
void Platform::audio_output_step() {}
void Platform::close_audio() {}

}  // namespace morvane
