#pragma once
// The tune player: the music-macro renderer, the player's settings, and the
// tune stream that carries rendered frames from the game thread to the
// audio output on the housekeeping thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace morvane {

constexpr int tune_sample_rate = 44100;
constexpr std::size_t tune_block_frames = 4096;
constexpr std::uint32_t tune_queue_capacity = 65535;
constexpr int tune_source_buffers = 4;

// The player's settings; they stay in force from one call to the next.
struct TuneSettings {
    int tempo = 120;          // quarter notes per minute, 32 to 255
    int default_length = 4;   // 1 whole note .. 64
    int octave = 4;           // 0 to 6
    int volume = 50;          // percent
    double gap = 0.125;       // silent share of each note: 0, 1/8 or 1/4
    bool foreground = true;   // the call waits for the tune
};

// Rendered sound, one sample per frame: left and right are always equal.
using TuneFrames = std::vector<std::int16_t>;

// Receives a rendered buffer: at MB in the foreground mode and at the end of
// the text, whenever anything was rendered. `foreground` is the mode at that
// moment (it decides whether the hand-over waits).
using TuneHandOver = std::function<void(const TuneFrames& frames, bool foreground)>;

// Parses and renders a music-macro text with the settings, which it updates
// as the commands go by. False for a malformed text: what was rendered since
// the last hand-over is then dropped.
bool render_tune(std::string_view text, TuneSettings& settings, const TuneHandOver& hand_over);

// Everything the text hands over, in order, and whether the text was well
// formed. For tests and benchmarks.
struct RenderedTune {
    bool ok = true;
    std::vector<TuneFrames> hand_overs;
    std::vector<bool> foreground;
};
RenderedTune render_tune_text(std::string_view text, TuneSettings& settings);

// 440 x 2^((n - 33) / 12) Hz.
double note_frequency(int note_number);

// One block of the stream: 4096 stereo frames, left and right interleaved.
struct TuneBlock {
    std::array<std::int16_t, tune_block_frames * 2> samples{};
};

// The tune stream. take() runs on one producer thread (the game thread);
// front(), pop() and flush_if_idle() on one consumer thread (the
// housekeeping pass). Full blocks wait in a lock-free queue; the partly
// filled current block is guarded by a mutex.
class TuneStream {
public:
    explicit TuneStream(std::uint32_t capacity = tune_queue_capacity);
    ~TuneStream();
    TuneStream(const TuneStream&) = delete;
    TuneStream& operator=(const TuneStream&) = delete;

    // Producer: the frames, after the new-stream silence when the stream
    // counts as new and the buffer is under one block. Full blocks join the
    // queue; when it is full they are dropped.
    void take(const TuneFrames& frames, std::int64_t now_ms);

    // Any thread: full blocks waiting for the audio output.
    std::uint64_t waiting_blocks() const;
    // Any thread: blocks dropped because the queue was full.
    std::uint64_t dropped_blocks() const { return dropped_.load(std::memory_order_relaxed); }

    // Consumer: the oldest waiting block, or null; pop() releases it.
    const TuneBlock* front();
    void pop();

    // Consumer: when no full block waits, the current block holds frames and
    // more than 20 ms have passed since the last take, pad it with silence
    // and make it the next waiting block; the stream counts as new again.
    // Does not wait for the lock: when the producer holds it, nothing
    // happens until the next call. True when a block was flushed.
    bool flush_if_idle(std::int64_t now_ms);

private:
    void push(std::unique_ptr<TuneBlock> block);  // producer side, lock held

    const std::uint32_t capacity_;
    std::unique_ptr<TuneBlock*[]> slots_;
    std::atomic<std::uint64_t> head_{0};  // written by the producer
    std::atomic<std::uint64_t> tail_{0};  // written by the consumer
    std::atomic<std::uint64_t> dropped_{0};

    // The flushed partial block: the consumer's own, played before the
    // queue (the queue is empty when a flush happens).
    std::unique_ptr<TuneBlock> flushed_;
    std::atomic<std::uint32_t> flushed_waiting_{0};

    std::mutex current_lock_;
    std::unique_ptr<TuneBlock> current_;  // guarded by current_lock_
    std::size_t current_frames_ = 0;      // guarded
    bool is_new_ = true;                  // guarded
    std::int64_t last_take_ms_ = 0;       // guarded
};

// The tune player's part of the platform state.
struct TuneState {
    TuneSettings settings;  // game thread

    // Created by the first hand-over (game thread), then read by the
    // housekeeping pass through the published pointer.
    std::unique_ptr<TuneStream> stream_storage;
    std::atomic<TuneStream*> stream{nullptr};

    // Buffers queued at the source, as the last audio output step saw them.
    std::atomic<int> source_queued{0};

    // OpenAL objects, housekeeping thread only.
    bool audio_ready = false;
    unsigned int source = 0;
    std::array<unsigned int, tune_source_buffers> buffers{};
    std::vector<unsigned int> free_buffers;
};

}  // namespace morvane
