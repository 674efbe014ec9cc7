// The tune stream: blocks of 4096 stereo frames on their way from the game
// thread to the audio output.
#include <algorithm>
#include <utility>

#include "platform/tune.h"

namespace morvane {

// A capacity of at least 1 keeps every "% capacity_" defined. current_ starts allocated so that
// the first take can write at once.
TuneStream::TuneStream(std::uint32_t capacity)
    : capacity_(std::max<std::uint32_t>(capacity, 1)),
      slots_(std::make_unique<TuneBlock*[]>(capacity_)),
      current_(std::make_unique<TuneBlock>()) {}

TuneStream::~TuneStream() {
    // head_ and tail_ only ever count up; the slot is the count modulo capacity. Blocks still
    // queued are owned here, while flushed_ and current_ free themselves.
    for (std::uint64_t i = tail_.load(); i != head_.load(); ++i) delete slots_[i % capacity_];
}

void TuneStream::push(std::unique_ptr<TuneBlock> block) {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    // head - tail is the number of blocks waiting. When the queue is full, the block is freed when
    // its unique_ptr goes out of scope.
    if (head - tail_.load(std::memory_order_acquire) >= capacity_) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    slots_[head % capacity_] = block.release();
    // The release store makes the slot write visible to the consumer's acquire load of head_.
    head_.store(head + 1, std::memory_order_release);
}

void TuneStream::take(const TuneFrames& frames, std::int64_t now_ms) {
    std::lock_guard<std::mutex> lock(current_lock_);
    // A short first sound ends at the end of its block.
    std::size_t silence = 0;
    // Example: a new stream given 1000 frames first gets 3096 silent frames, so the sound fills
    // exactly one block, which is pushed at once.
    if (is_new_ && frames.size() < tune_block_frames) silence = tune_block_frames - frames.size();
    is_new_ = false;
    std::size_t next = 0;
    while (silence > 0 || next < frames.size()) {
        std::int16_t* out = current_->samples.data() + 2 * current_frames_;
        const std::size_t room = tune_block_frames - current_frames_;
        if (silence > 0) {
            const std::size_t n = std::min(room, silence);
            std::fill(out, out + 2 * n, std::int16_t{0});
            current_frames_ += n;
            silence -= n;
        } else {
            const std::size_t n = std::min(room, frames.size() - next);
            for (std::size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = frames[next + i];
            current_frames_ += n;
            next += n;
        }
        if (current_frames_ == tune_block_frames) {
            // A fresh block replaces the full one even when push drops it.
            push(std::exchange(current_, std::make_unique<TuneBlock>()));
            current_frames_ = 0;
        }
    }
    last_take_ms_ = now_ms;
}

std::uint64_t TuneStream::waiting_blocks() const {
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    // flushed_waiting_ adds 0 or 1 for the flushed block.
    return head_.load(std::memory_order_acquire) - tail + flushed_waiting_.load(std::memory_order_acquire);
}

const TuneBlock* TuneStream::front() {
    // A flushed block can only exist while the queue was empty, so serving it first keeps blocks
    // in order.
    if (flushed_) return flushed_.get();
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return nullptr;
    return slots_[tail % capacity_];
}

void TuneStream::pop() {
    if (flushed_) {
        flushed_.reset();
        flushed_waiting_.store(0, std::memory_order_release);
        return;
    }
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    // Popping an empty stream does nothing.
    if (tail == head_.load(std::memory_order_acquire)) return;
    delete slots_[tail % capacity_];
    tail_.store(tail + 1, std::memory_order_release);
}

bool TuneStream::flush_if_idle(std::int64_t now_ms) {
    // The lock is tried rather than awaited, so the consumer never blocks on take().
    std::unique_lock<std::mutex> lock(current_lock_, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    if (flushed_ || tail_.load(std::memory_order_relaxed) != head_.load(std::memory_order_acquire)) return false;
    // Example: with the last take at 1025, a call at 1045 (20 ms) does nothing, while one at 1046
    // flushes.
    if (current_frames_ == 0 || now_ms - last_take_ms_ <= 20) return false;
    std::fill(current_->samples.begin() + static_cast<std::ptrdiff_t>(2 * current_frames_), current_->samples.end(),
              std::int16_t{0});
    flushed_ = std::exchange(current_, std::make_unique<TuneBlock>());
    flushed_waiting_.store(1, std::memory_order_release);
    current_frames_ = 0;
    // The next take then pads its front with silence again.
    is_new_ = true;
    return true;
}

}  // namespace morvane
