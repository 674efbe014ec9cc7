// play_music on the game thread, and the audio output that plays the tune
// stream through one OpenAL Soft source on the housekeeping thread.
#include "platform/tune.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace morvane {

namespace {

TuneStream& tune_stream(TuneState& t) {
    TuneStream* stream = t.stream.load(std::memory_order_acquire);
    if (stream == nullptr) {
        t.stream_storage = std::make_unique<TuneStream>();
        stream = t.stream_storage.get();
        t.stream.store(stream, std::memory_order_release);
    }
    return *stream;
}

// trunc(trunc(ms) x 0.95) - 250: the wait stops a little short of the sound.
std::int64_t shortened_ms(std::int64_t ms) {
    return static_cast<std::int64_t>(std::trunc(static_cast<double>(ms) * 0.95)) - 250;
}

// Sleeps of 9 ms with an event check after each, so that a stop or a pause
// takes effect during the tune; one last sleep for the rest.
void wait_ms(Platform& p, std::int64_t total) {
    if (total < 0 || total > 2'147'483'647) {
        p.raise_error(error::illegal_function_call);
        return;
    }
    std::int64_t last = p.elapsed_ms();
    std::int64_t waited = 0;
    for (;;) {
        // A clock that steps back adds nothing: the wait goes on from what
        // was already waited.
        const std::int64_t now = p.elapsed_ms();
        if (now > last) waited += now - last;
        last = now;
        const std::int64_t remaining = total - waited;
        if (remaining <= 9) {
            p.host.sleep_ms(std::max<std::int64_t>(remaining, 1));
            return;
        }
        p.host.sleep_ms(9);
        if (p.event_flag_set()) p.check_events(0);
    }
}

void hand_over(Platform& p, const TuneFrames& frames, bool foreground) {
    TuneState& t = *p.tune;
    TuneStream& stream = tune_stream(t);
    std::int64_t w0 = 0;
    if (foreground) {
        const auto queued = static_cast<double>(stream.waiting_blocks()) +
                            static_cast<double>(t.source_queued.load(std::memory_order_relaxed));
        double q = queued * static_cast<double>(tune_block_frames) / tune_sample_rate;
        if (q < 0.375) q = 0;
        w0 = std::max<std::int64_t>(shortened_ms(static_cast<std::int64_t>(std::trunc(q * 1000))), 0);
    }
    stream.take(frames, p.elapsed_ms());
    if (!foreground) return;
    const auto f = static_cast<std::int64_t>(frames.size());
    const std::int64_t w1 = shortened_ms(f * 1000 / tune_sample_rate);
    if (w1 > 0) wait_ms(p, w0 + w1);
}

}  // namespace

void Platform::play_music(const Text& text) {
    if (error_pending()) return;
    const bool ok = render_tune(text, tune->settings,
                                [this](const TuneFrames& frames, bool foreground) { hand_over(*this, frames, foreground); });
    if (!ok) raise_error(error::illegal_function_call);
}

void Platform::audio_output_step() {
    TuneState& t = *tune;
    TuneStream* stream = t.stream.load(std::memory_order_acquire);
    if (stream == nullptr) return;
    stream->flush_if_idle(elapsed_ms());
    if (alcGetCurrentContext() == nullptr) {
        // Nowhere to play: let the blocks go rather than pile up.
        while (stream->front() != nullptr) stream->pop();
        return;
    }
    if (!t.audio_ready) {
        alGetError();
        alGenSources(1, &t.source);
        if (alGetError() != AL_NO_ERROR) return;
        alGenBuffers(tune_source_buffers, t.buffers.data());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteSources(1, &t.source);
            return;
        }
        // The frames go to the speakers as they are, without panning.
        if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(t.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        t.free_buffers.assign(t.buffers.begin(), t.buffers.end());
        t.audio_ready = true;
    }
    ALint processed = 0;
    alGetSourcei(t.source, AL_BUFFERS_PROCESSED, &processed);
    for (; processed > 0; --processed) {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(t.source, 1, &buffer);
        t.free_buffers.push_back(buffer);
    }
    while (!t.free_buffers.empty()) {
        const TuneBlock* block = stream->front();
        if (block == nullptr) break;
        const ALuint buffer = t.free_buffers.back();
        t.free_buffers.pop_back();
        alBufferData(buffer, AL_FORMAT_STEREO16, block->samples.data(),
                     static_cast<ALsizei>(block->samples.size() * sizeof(std::int16_t)), tune_sample_rate);
        alSourceQueueBuffers(t.source, 1, &buffer);
        stream->pop();
    }
    ALint queued = 0;
    alGetSourcei(t.source, AL_BUFFERS_QUEUED, &queued);
    t.source_queued.store(queued, std::memory_order_relaxed);
    ALint state = AL_STOPPED;
    alGetSourcei(t.source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING && queued > 0) alSourcePlay(t.source);
}

void Platform::close_audio() {
    TuneState& t = *tune;
    ALCcontext* context = alcGetCurrentContext();
    if (t.audio_ready && context != nullptr) {
        alSourceStop(t.source);
        alSourcei(t.source, AL_BUFFER, 0);
        alDeleteSources(1, &t.source);
        alDeleteBuffers(tune_source_buffers, t.buffers.data());
    }
    t.audio_ready = false;
    t.free_buffers.clear();
    t.source_queued.store(0, std::memory_order_relaxed);
    if (context == nullptr) return;
    ALCdevice* device = alcGetContextsDevice(context);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    if (device != nullptr) alcCloseDevice(device);
}

}  // namespace morvane
