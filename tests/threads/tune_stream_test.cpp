// The tune stream between a producer thread (the game thread's part) and a
// consumer thread (the housekeeping pass's part), with a shared virtual
// clock: blocks arrive in order and whole, and idle partial blocks flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "platform/tune.h"

namespace morvane {
namespace {

// Sample n of the produced sound: never 0, so the stream's own silence
// (before a new stream's short sound, after a flush) stands out.
std::int16_t sample_of(std::uint64_t n) { return static_cast<std::int16_t>(n % 32000 + 1); }

struct Received {
    std::vector<std::int16_t> frames;  // every frame, in block order
    std::size_t blocks = 0;
    std::size_t flushes = 0;
    bool channels_equal = true;
};

// The consumer: takes blocks as they come and flushes idle partial blocks,
// until told to stop and nothing is left.
void consume(TuneStream& stream, const std::atomic<std::int64_t>& clock, const std::atomic<bool>& producer_done,
             Received& out) {
    for (;;) {
        // Read first: once the producer is done, everything it took is visible.
        const bool done = producer_done.load();
        const bool flushed = stream.flush_if_idle(clock.load());
        if (flushed) ++out.flushes;
        bool took = false;
        while (const TuneBlock* b = stream.front()) {
            for (std::size_t i = 0; i < tune_block_frames; ++i) {
                out.channels_equal = out.channels_equal && b->samples[2 * i] == b->samples[2 * i + 1];
                out.frames.push_back(b->samples[2 * i]);
            }
            ++out.blocks;
            stream.pop();
            took = true;
        }
        if (done && !took && !flushed) return;
        std::this_thread::yield();
    }
}

// Checks that the non-silent frames are 1, 2, 3, ... in order and that each
// block's silence is only a lead-in or a padding.
void expect_in_order(const Received& r, std::uint64_t produced) {
    EXPECT_TRUE(r.channels_equal);
    ASSERT_EQ(r.frames.size(), r.blocks * tune_block_frames);
    std::uint64_t next = 0;
    for (std::size_t b = 0; b < r.blocks; ++b) {
        const std::int16_t* f = r.frames.data() + b * tune_block_frames;
        std::size_t i = 0;
        while (i < tune_block_frames && f[i] == 0) ++i;  // a new stream's lead-in
        const bool lead = i > 0;
        for (; i < tune_block_frames && f[i] != 0; ++i, ++next) ASSERT_EQ(f[i], sample_of(next)) << "frame " << next;
        const bool padded = i < tune_block_frames;
        for (; i < tune_block_frames; ++i) ASSERT_EQ(f[i], 0) << "block " << b << " has a hole";
        ASSERT_FALSE(lead && padded) << "block " << b;
    }
    EXPECT_EQ(next, produced);
}

TEST(TuneStreamThreads, BlocksArriveInOrderAndWholeWhileTheProducerRuns) {
    TuneStream stream;
    std::atomic<std::int64_t> clock{0};
    std::atomic<bool> producer_done{false};
    Received received;
    std::uint64_t produced = 0;

    std::thread consumer([&] { consume(stream, clock, producer_done, received); });
    std::thread producer([&] {
        std::mt19937 random(7);
        std::uniform_int_distribution<std::size_t> size(1, 3 * tune_block_frames);
        for (int take = 0; take < 400; ++take) {
            TuneFrames frames(size(random));
            for (std::int16_t& s : frames) s = sample_of(produced++);
            stream.take(frames, clock.load());
            // Now and then a pause long enough for a flush.
            clock.fetch_add(take % 7 == 0 ? 21 : 1);
        }
        clock.fetch_add(100);
        producer_done.store(true);
    });
    producer.join();
    consumer.join();

    expect_in_order(received, produced);
    EXPECT_EQ(stream.dropped_blocks(), 0u);
    EXPECT_GE(received.flushes, 1u);  // at least the last partial block
}

TEST(TuneStreamThreads, FlushComesOnlyAfterTwentyMillisecondsWithoutFrames) {
    TuneStream stream;
    std::atomic<std::int64_t> clock{1000};
    std::atomic<int> phase{0};

    std::thread producer([&] {
        TuneFrames frames(tune_block_frames + 100);
        for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = sample_of(i);
        stream.take(frames, clock.load());  // one full block, 100 frames left over
        phase.store(1);
        while (phase.load() != 2) std::this_thread::yield();
        clock.store(1021);
        phase.store(3);
    });
    // The consumer side, on this thread.
    while (phase.load() != 1) std::this_thread::yield();
    clock.store(1020);
    ASSERT_NE(stream.front(), nullptr);
    stream.pop();
    EXPECT_FALSE(stream.flush_if_idle(clock.load()));  // 20 ms: not yet
    EXPECT_EQ(stream.front(), nullptr);
    phase.store(2);
    while (phase.load() != 3) std::this_thread::yield();
    ASSERT_TRUE(stream.flush_if_idle(clock.load()));
    const TuneBlock* b = stream.front();
    ASSERT_NE(b, nullptr);
    for (std::size_t i = 0; i < tune_block_frames; ++i)
        ASSERT_EQ(b->samples[2 * i], i < 100 ? sample_of(tune_block_frames + i) : 0) << i;
    stream.pop();
    producer.join();
    EXPECT_EQ(stream.waiting_blocks(), 0u);
}

TEST(TuneStreamThreads, WaitingCountIsReadableFromAThirdThread) {
    TuneStream stream;
    std::atomic<std::int64_t> clock{0};
    std::atomic<bool> producer_done{false};
    std::atomic<bool> watching{true};
    Received received;
    std::uint64_t most = 0;

    std::thread watcher([&] {
        while (watching.load()) most = std::max(most, stream.waiting_blocks());
    });
    std::thread consumer([&] { consume(stream, clock, producer_done, received); });
    std::uint64_t produced = 0;
    for (int take = 0; take < 50; ++take) {
        TuneFrames frames(5 * tune_block_frames);
        for (std::int16_t& s : frames) s = sample_of(produced++);
        stream.take(frames, clock.load());
    }
    clock.fetch_add(100);
    producer_done.store(true);
    consumer.join();
    watching.store(false);
    watcher.join();

    expect_in_order(received, produced);
    EXPECT_LE(most, 250u);
}

}  // namespace
}  // namespace morvane
