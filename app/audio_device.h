#pragma once
// The audio output that start-up opens before any thread runs.

namespace morvane::app {

enum class AudioOpen { ok, no_device, no_context };

// The default playback device and a context on it, made current for the
// whole process; the listener at rest and the linear, clamped distance model.
// The shutdown closes them again through the current context.
AudioOpen open_audio_output();

}  // namespace morvane::app
