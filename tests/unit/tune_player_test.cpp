// play_music on the platform: the hand-over to the tune stream, the wait in
// the scripted host's time, errors, and the stream's blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/tune.h"
#include "tests/support/scripted_host.h"

namespace morvane {
namespace {

using test::ScriptedHost;

class TunePlayer : public ::testing::Test {
protected:
    TunePlayer() {
        host.on_sleep = [this](std::int64_t ms) { sleeps.push_back(ms); };
    }

    TuneStream* stream() { return platform.tune->stream.load(); }

    // Everything the stream holds, as mono frames: the waiting blocks, then
    // the current block (which must hold frames) flushed with its padding.
    std::vector<std::int16_t> drain() {
        std::vector<std::int16_t> out;
        TuneStream* s = stream();
        if (s == nullptr) return out;
        for (int pass = 0; pass < 2; ++pass) {
            while (const TuneBlock* b = s->front()) {
                for (std::size_t i = 0; i < tune_block_frames; ++i) {
                    EXPECT_EQ(b->samples[2 * i], b->samples[2 * i + 1]);
                    out.push_back(b->samples[2 * i]);
                }
                s->pop();
            }
            // Only once no full block waits.
            if (pass == 0) {
                EXPECT_TRUE(s->flush_if_idle(host.now_ms + 21));
            }
        }
        return out;
    }

    // Lets the waiting blocks go, as if played.
    void let_go() {
        while (stream()->front() != nullptr) stream()->pop();
    }

    TuneFrames rendered(const std::string& text) {
        TuneSettings settings;
        return render_tune_text(text, settings).hand_overs.at(0);
    }

    ScriptedHost host;
    Platform platform{host};
    std::vector<std::int64_t> sleeps;
};

TEST_F(TunePlayer, GameTuneIsQueuedWholeAndTheCallWaitsAboutFourAndAHalfSeconds) {
    platform.play_music("acaddegccc");
    EXPECT_EQ(platform.control.pending_error.load(), 0u);
    const TuneFrames tune = rendered("acaddegccc");
    // trunc(trunc(F x 1000 / 44100) x 0.95) - 250 ms, nothing queued before.
    const std::int64_t expected_wait =
        static_cast<std::int64_t>(static_cast<double>(static_cast<std::int64_t>(tune.size()) * 1000 / 44100) * 0.95) - 250;
    EXPECT_NEAR(static_cast<double>(expected_wait), 4492, 1);
    EXPECT_EQ(host.slept_ms, expected_wait);
    EXPECT_EQ(host.now_ms, expected_wait);
    ASSERT_FALSE(sleeps.empty());
    for (std::size_t i = 0; i + 1 < sleeps.size(); ++i) ASSERT_EQ(sleeps[i], 9) << i;
    EXPECT_GE(sleeps.back(), 1);
    EXPECT_LE(sleeps.back(), 9);

    // Over one block: no leading silence; full blocks wait, the rest is current.
    ASSERT_NE(stream(), nullptr);
    EXPECT_EQ(stream()->waiting_blocks(), tune.size() / tune_block_frames);
    const std::vector<std::int16_t> played = drain();
    ASSERT_EQ(played.size(), (tune.size() / tune_block_frames + 1) * tune_block_frames);
    for (std::size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], i < tune.size() ? tune[i] : 0) << i;
}

TEST_F(TunePlayer, WaitChecksEventsWithStepZeroAfterEachNineMillisecondSleep) {
    std::vector<int> steps;
    platform.observe_event_checks([&](int step) { steps.push_back(step); });
    platform.play_music("acaddegccc");
    ASSERT_EQ(steps.size(), sleeps.size() - 1);  // not after the last, short sleep
    for (int step : steps) EXPECT_EQ(step, 0);
}

TEST_F(TunePlayer, StopDuringTheWaitHaltsTheGameThreadWithTheTuneHandedOver) {
    host.on_sleep = [this](std::int64_t) {
        if (host.now_ms >= 1000) {
            platform.control.stop_flag.store(1);
            platform.control.event_flag.store(1);
        }
    };
    EXPECT_THROW(platform.play_music("acaddegccc"), GameThreadHalted);
    EXPECT_LT(host.slept_ms, 1010);
    ASSERT_NE(stream(), nullptr);
    EXPECT_EQ(stream()->waiting_blocks(), 53u);
}

TEST_F(TunePlayer, ClockSteppingBackDoesNotLengthenTheWait) {
    bool stepped = false;
    host.on_sleep = [&](std::int64_t) {
        if (!stepped && host.now_ms > 2000) {
            stepped = true;
            host.now_ms -= 1500;
        }
    };
    platform.play_music("acaddegccc");
    EXPECT_TRUE(stepped);
    EXPECT_NEAR(static_cast<double>(host.slept_ms), 4492, 9);
}

TEST_F(TunePlayer, WaitThresholdIsElevenThousandSixHundredEightySevenFrames) {
    // Two rests that make 11686 frames, then two that make 11687.
    platform.play_music("T250P64T32P30");
    EXPECT_EQ(host.slept_ms, 0);
    ASSERT_NE(stream(), nullptr);
    EXPECT_EQ(stream()->waiting_blocks(), 2u);
    platform.play_music("T254P64T137P7");
    EXPECT_EQ(host.slept_ms, 1);  // trunc(265 x 0.95) - 250
}

TEST_F(TunePlayer, TimeAlreadyQueuedLengthensTheWait) {
    platform.play_music("acaddegccc");
    const std::int64_t first = host.slept_ms;
    // 53 blocks still wait (nothing took them): Q = 53 x 4096 / 44100 s.
    platform.play_music("acaddegccc");
    const double q_ms = std::trunc(53.0 * 4096 / 44100 * 1000);
    const auto w0 = static_cast<std::int64_t>(std::trunc(q_ms * 0.95)) - 250;
    EXPECT_EQ(host.slept_ms - first, w0 + first);
}

TEST_F(TunePlayer, TimeQueuedCountsFromThreeEighthsOfASecond) {
    platform.play_music("MB T255 L2 V0 C");  // 20752 frames: 5 full blocks, no wait
    EXPECT_EQ(host.slept_ms, 0);
    ASSERT_EQ(stream()->waiting_blocks(), 5u);
    // 5 blocks are 0.4644 s: w0 = trunc(464 x 0.95) - 250 = 190, and the
    // 22049 frames of "C" give w1 = trunc(499 x 0.95) - 250 = 224.
    platform.play_music("MF T120 L4 V0 C");
    EXPECT_EQ(host.slept_ms, 190 + 224);
    // 4 blocks are 0.3715 s, under 0.375 s: they count as nothing.
    let_go();
    platform.play_music("MB C");
    while (stream()->waiting_blocks() > 4) stream()->pop();
    const std::int64_t before = host.slept_ms;
    platform.play_music("MF C");
    EXPECT_EQ(host.slept_ms - before, 224);
}

TEST_F(TunePlayer, ShortFirstTuneIsPrecededBySilenceToFillItsBlock) {
    platform.play_music("L64 C");
    EXPECT_EQ(host.slept_ms, 0);  // well under 11687 frames
    const TuneFrames note = rendered("L64 C");
    ASSERT_LT(note.size(), tune_block_frames);
    ASSERT_NE(stream(), nullptr);
    ASSERT_EQ(stream()->waiting_blocks(), 1u);
    const TuneBlock* b = stream()->front();
    const std::size_t lead = tune_block_frames - note.size();
    for (std::size_t i = 0; i < tune_block_frames; ++i)
        ASSERT_EQ(b->samples[2 * i], i < lead ? 0 : note[i - lead]) << i;
    stream()->pop();

    // Not new any more: the next short tune starts the current block.
    platform.play_music("L64 C");
    EXPECT_EQ(stream()->waiting_blocks(), 0u);
    // Flushed after 20 ms without frames: the stream counts as new again.
    EXPECT_FALSE(stream()->flush_if_idle(host.now_ms + 20));
    EXPECT_TRUE(stream()->flush_if_idle(host.now_ms + 21));
    const TuneBlock* flushed = stream()->front();
    ASSERT_NE(flushed, nullptr);
    for (std::size_t i = 0; i < tune_block_frames; ++i)
        ASSERT_EQ(flushed->samples[2 * i], i < note.size() ? note[i] : 0) << i;
    stream()->pop();
    platform.play_music("L64 C");
    EXPECT_EQ(stream()->waiting_blocks(), 1u);
    EXPECT_EQ(stream()->front()->samples[0], 0);
}

TEST_F(TunePlayer, MalformedTextRaisesFiveAndPlaysNothing) {
    for (const char* text : {"X", "CDE X", "L0", "O7", "V101", "N85", "C4#", "MZ"}) {
        SCOPED_TRACE(text);
        Platform p{host};
        p.play_music(text);
        EXPECT_EQ(p.control.pending_error.load(), 5u);
        EXPECT_NE(p.control.event_flag.load(), 0);
        EXPECT_EQ(p.tune->stream.load(), nullptr);
    }
    EXPECT_EQ(host.slept_ms, 0);
}

TEST_F(TunePlayer, ErrorAfterBackgroundSwitchKeepsWhatWasHandedOver) {
    platform.play_music("V0 C MB D X");
    EXPECT_EQ(platform.control.pending_error.load(), 5u);
    EXPECT_EQ(host.slept_ms, 224);  // C, in the foreground
    const std::vector<std::int16_t> played = drain();
    EXPECT_EQ(played.size(), 6 * tune_block_frames);  // C alone: 22049 frames padded
}

TEST_F(TunePlayer, NothingHappensWhileAnErrorIsPending) {
    platform.raise_error(52);
    platform.play_music("T200 acaddegccc");
    platform.play_music("X");
    EXPECT_EQ(platform.control.pending_error.load(), 52u);
    EXPECT_EQ(platform.tune->settings.tempo, 120);
    EXPECT_EQ(platform.tune->stream.load(), nullptr);
    EXPECT_EQ(host.slept_ms, 0);
}

TEST_F(TunePlayer, SettingsOnlyTextPlaysNothingButTheSettingsStay) {
    platform.play_music("T200 MB ML");
    EXPECT_EQ(platform.tune->stream.load(), nullptr);
    EXPECT_EQ(platform.tune->settings.tempo, 200);
    platform.play_music("V0 C");  // background now: no wait
    EXPECT_EQ(host.slept_ms, 0);
    let_go();
    platform.play_music("MF V0 C");  // 0.3 s at tempo 200: trunc(300 x 0.95) - 250
    EXPECT_EQ(host.slept_ms, 35);
    let_go();
    platform.play_music("V0 C2");  // 0.6 s: trunc(600 x 0.95) - 250
    EXPECT_EQ(host.slept_ms, 35 + 320);
}

TEST_F(TunePlayer, AudioOutputWithoutAContextLetsTheBlocksGo) {
    platform.audio_output_step();  // no stream yet
    platform.play_music("MB acaddegccc");
    ASSERT_NE(stream(), nullptr);
    EXPECT_GT(stream()->waiting_blocks(), 0u);
    platform.audio_output_step();
    EXPECT_EQ(stream()->waiting_blocks(), 0u);
    host.now_ms += 21;
    platform.audio_output_step();  // the current block is flushed and let go
    EXPECT_EQ(stream()->waiting_blocks(), 0u);
    EXPECT_FALSE(stream()->flush_if_idle(host.now_ms + 100));
    platform.close_audio();  // no context: nothing to close
}

TEST(TuneStreamQueue, FullQueueDropsFurtherBlocksAndKeepsTheOrder) {
    TuneStream s(3);
    TuneFrames frames(5 * tune_block_frames);
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<std::int16_t>(i / tune_block_frames + 1);
    s.take(frames, 0);
    EXPECT_EQ(s.waiting_blocks(), 3u);
    EXPECT_EQ(s.dropped_blocks(), 2u);
    for (std::int16_t n = 1; n <= 3; ++n) {
        ASSERT_NE(s.front(), nullptr);
        EXPECT_EQ(s.front()->samples.front(), n);
        EXPECT_EQ(s.front()->samples.back(), n);
        s.pop();
    }
    EXPECT_EQ(s.front(), nullptr);
    // Room again: the next block is taken.
    s.take(TuneFrames(tune_block_frames, 9), 0);
    EXPECT_EQ(s.waiting_blocks(), 1u);
    EXPECT_EQ(s.dropped_blocks(), 2u);
}

TEST(TuneStreamQueue, NoFlushWhileAFullBlockWaits) {
    TuneStream s;
    s.take(TuneFrames(tune_block_frames + 10, 7), 100);
    EXPECT_EQ(s.waiting_blocks(), 1u);
    EXPECT_FALSE(s.flush_if_idle(1000));
    s.pop();
    EXPECT_TRUE(s.flush_if_idle(1000));
    EXPECT_EQ(s.waiting_blocks(), 1u);  // the flushed block waits until taken
    EXPECT_EQ(s.front()->samples[19], 7);
    EXPECT_EQ(s.front()->samples[20], 0);
}

}  // namespace
}  // namespace morvane
