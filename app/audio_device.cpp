/*
 * Opens the default playback device, makes a new context on it current, and sets the listener and
 * distance model, reporting which step failed.
 */
#include "app/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace morvane::app {

AudioOpen open_audio_output() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return AudioOpen::no_device;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) return AudioOpen::no_context;
    // The listener and distance-model calls below act on the current context, so this must come
    // first.
    alcMakeContextCurrent(context);
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    return AudioOpen::ok;
}

}  // namespace morvane::app
