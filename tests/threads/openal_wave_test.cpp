// The victory tune through the real OpenAL Soft, captured by its wave
// backend: every rendered frame must reach the file, in order and without
// gaps, while the audio output runs on a thread of its own.
#include <gtest/gtest.h>

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/tune.h"
#include "tests/support/real_time_host.h"
#include "tests/support/save_bytes.h"

namespace morvane {
namespace {

namespace fs = std::filesystem;

struct Wave {
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<float> samples;  // interleaved
};

std::uint32_t le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24; }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

// A RIFF WAVE file of 32-bit float samples (plain or extensible format).
Wave read_wave(const fs::path& path) {
    const test::Bytes bytes = test::file_bytes(path);
    Wave w;
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return w;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        std::size_t size = le32(chunk + 4);
        const std::size_t body = at + 8;
        if (size > bytes.size() - body) size = bytes.size() - body;  // a header not yet fixed up
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            w.format = le16(bytes.data() + body);
            w.channels = le16(bytes.data() + body + 2);
            w.rate = static_cast<int>(le32(bytes.data() + body + 4));
            w.bits = le16(bytes.data() + body + 14);
            if (w.format == 0xFFFE && size >= 26) w.format = le16(bytes.data() + body + 24);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            w.samples.resize(size / 4);
            std::memcpy(w.samples.data(), bytes.data() + body, w.samples.size() * 4);
        }
        at = body + size + (size & 1);
    }
    return w;
}

class OpenAlWave : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device entropy;
        folder_ = fs::temp_directory_path() / ("morvane-wave-" + std::to_string(entropy()));
        fs::create_directories(folder_);
        wave_path_ = folder_ / "tune.wav";
        const fs::path conf = folder_ / "alsoft.conf";
        std::ofstream(conf) << "[general]\ndrivers = wave\nchannels = stereo\nfrequency = 44100\n"
                               "sample-type = float32\noutput-limiter = false\n[wave]\nfile = "
                            << wave_path_.string() << "\n";
        // Before the library reads its settings; an inherited driver list
        // (CI sets the null backend) would win over the file's.
        setenv("ALSOFT_CONF", conf.string().c_str(), 1);
        unsetenv("ALSOFT_DRIVERS");
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    fs::path folder_;
    fs::path wave_path_;
};

TEST_F(OpenAlWave, VictoryTuneArrivesInOrderWithoutGaps) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) GTEST_SKIP() << "OpenAL Soft opened no wave device";
    // The wave writer opens its file with the device. The library reads its
    // settings once per process, so an earlier use in this process would
    // have chosen another backend.
    if (!fs::exists(wave_path_)) {
        alcCloseDevice(device);
        GTEST_SKIP() << "OpenAL Soft chose another backend than its wave writer";
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));

    test::RealTimeHost host;  // the wave backend consumes the sound at its real rate
    Platform platform{host};
    std::atomic<bool> housekeeping{true};
    std::int64_t longest_pause_ms = 0;
    // Like the housekeeping pass: the audio output step about every 16 ms.
    std::thread pass([&] {
        std::int64_t last = host.elapsed_ms();
        while (housekeeping.load()) {
            host.sleep_ms(15);
            host.sleep_ms(1);
            platform.audio_output_step();
            const std::int64_t now = host.elapsed_ms();
            longest_pause_ms = std::max(longest_pause_ms, now - last);
            last = now;
        }
    });

    const std::int64_t before = host.elapsed_ms();
    platform.play_music("acaddegccc");
    const std::int64_t waited = host.elapsed_ms() - before;
    EXPECT_EQ(platform.control.pending_error.load(), 0u);
    EXPECT_GE(waited, 4492);

    // Until the stream has drained and the source has played everything.
    TuneStream* stream = platform.tune->stream.load();
    ASSERT_NE(stream, nullptr);
    for (int i = 0; i < 1000; ++i) {
        if (stream->waiting_blocks() == 0 && platform.tune->source_queued.load() == 0 && i > 20) break;
        host.sleep_ms(10);
    }
    EXPECT_EQ(stream->waiting_blocks(), 0u);
    EXPECT_EQ(platform.tune->source_queued.load(), 0);
    host.sleep_ms(100);  // a little silence after the tune
    housekeeping.store(false);
    pass.join();
    platform.close_audio();
    EXPECT_EQ(alcGetCurrentContext(), nullptr);

    // Four buffers hold 371 ms: a pass held up longer than that by a loaded
    // machine leaves the source without sound, which is no fault of the output.
    if (longest_pause_ms > 300) GTEST_SKIP() << "the audio pass was held up for " << longest_pause_ms << " ms";

    const Wave w = read_wave(wave_path_);
    ASSERT_EQ(w.format, 3) << "not float samples";
    ASSERT_EQ(w.channels, 2);
    ASSERT_EQ(w.rate, 44100);
    ASSERT_EQ(w.bits, 32);
    const std::size_t frames = w.samples.size() / 2;

    TuneSettings settings;
    const TuneFrames tune = render_tune_text("acaddegccc", settings).hand_overs.at(0);
    // The tune's first frame is the wave's 0; its second the first sound.
    std::size_t first = 0;
    while (first < frames && w.samples[2 * first] == 0.0f) ++first;
    ASSERT_LT(first, frames) << "the file holds only silence";
    ASSERT_GE(first, 1u);
    const std::size_t offset = first - 1;
    ASSERT_GE(frames, offset + tune.size()) << "the tune was cut short";
    const double gain = w.samples[2 * first] / (tune[1] / 32768.0);
    EXPECT_NEAR(gain, 1.0, 0.01);
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < tune.size(); ++i) {
        const double expected = gain * tune[i] / 32768.0;
        for (int c = 0; c < 2; ++c)
            if (std::fabs(w.samples[2 * (offset + i) + static_cast<std::size_t>(c)] - expected) > 2e-4 && mismatches++ < 5)
                ADD_FAILURE() << "frame " << i << " channel " << c << ": " << w.samples[2 * (offset + i) + c]
                              << " for " << expected;
    }
    EXPECT_EQ(mismatches, 0u);
    // The padding of the last block is silence.
    for (std::size_t i = offset + tune.size(); i < frames; ++i) ASSERT_EQ(w.samples[2 * i], 0.0f) << i;
}

}  // namespace
}  // namespace morvane
