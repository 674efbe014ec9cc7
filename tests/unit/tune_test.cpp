// The music-macro renderer: notes, lengths, the wave, the cut, the overlap,
// settings and malformed texts. No audio device is needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/tune.h"

namespace morvane {
namespace {

// One hand-over's frames; fails the test unless the text handed over exactly once.
TuneFrames render_one(const std::string& text, TuneSettings settings = {}) {
    const RenderedTune r = render_tune_text(text, settings);
    EXPECT_TRUE(r.ok) << text;
    EXPECT_EQ(r.hand_overs.size(), 1u) << text;
    return r.hand_overs.empty() ? TuneFrames{} : r.hand_overs.front();
}

// The frequency of a tone from its rising zero crossings, each placed
// between its two samples by linear interpolation.
double measured_frequency(const TuneFrames& f, std::size_t begin, std::size_t end) {
    std::vector<double> crossings;
    for (std::size_t i = begin + 1; i < end; ++i)
        if (f[i - 1] <= 0 && f[i] > 0)
            crossings.push_back(static_cast<double>(i - 1) + -f[i - 1] / static_cast<double>(f[i] - f[i - 1]));
    if (crossings.size() < 2) return 0;
    return tune_sample_rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

struct ToneRun {
    std::size_t begin, end;  // the tone, [begin, end)
};

// Tones separated by silences of at least `min_silence` zero frames.
std::vector<ToneRun> tone_runs(const TuneFrames& f, std::size_t min_silence) {
    std::vector<ToneRun> runs;
    std::size_t i = 0;
    while (i < f.size()) {
        while (i < f.size() && f[i] == 0) ++i;
        if (i == f.size()) break;
        std::size_t begin = i > 0 ? i - 1 : 0;  // a tone starts at the wave's 0
        std::size_t zeros = 0, j = i;
        while (j < f.size() && zeros < min_silence) {
            zeros = f[j] == 0 ? zeros + 1 : 0;
            ++j;
        }
        std::size_t end = zeros >= min_silence ? j - zeros : j;
        runs.push_back({begin, end});
        i = end;
    }
    return runs;
}

TEST(TuneRender, GameTuneIsTenNotesOfSevenEighthsToneAtTheirFrequencies) {
    const TuneFrames f = render_one("acaddegccc");
    EXPECT_NEAR(static_cast<double>(f.size()), 220190, 60);

    const std::vector<ToneRun> runs = tone_runs(f, 200);
    ASSERT_EQ(runs.size(), 10u);
    const double expected[10] = {1760, 1046.50, 1760, 1174.66, 1174.66, 1318.51, 1567.98, 1046.50, 1046.50, 1046.50};
    const std::size_t tone_frames = 19293;  // 44100 x 7/8 x 0.5 s, cut toward zero
    for (std::size_t n = 0; n < 10; ++n) {
        SCOPED_TRACE(n);
        const ToneRun r = runs[n];
        EXPECT_NEAR(measured_frequency(f, r.begin, r.end), expected[n], 0.5);
        // The tone keeps the frames before its last rising zero crossing:
        // at most one period shorter than 7/8 of the note.
        const std::size_t period = static_cast<std::size_t>(tune_sample_rate / expected[n]) + 1;
        const std::size_t kept = (n + 1 < 10 ? runs[n + 1].begin : f.size()) - r.begin;  // tone + silence
        EXPECT_LE(kept, tone_frames + 2756 + 1);
        EXPECT_GE(kept, tone_frames - period + 2756);
        EXPECT_EQ(f[r.begin], 0);
        EXPECT_GT(f[r.begin + 1], 0);  // starts rising
        // 1/8 silence follows (the tone's own last samples may also be 0).
        EXPECT_GE(kept - (r.end - r.begin), 2756u);
        const auto peak = *std::max_element(f.begin() + static_cast<std::ptrdiff_t>(r.begin),
                                            f.begin() + static_cast<std::ptrdiff_t>(r.end));
        EXPECT_GE(peak, 16000);
        EXPECT_LE(peak, 16383);  // 50 % of 32767, cut toward zero
    }
    // The last note's tone is followed by its silence, to the buffer's end.
    for (std::size_t i = f.size() - 2756; i < f.size(); ++i) ASSERT_EQ(f[i], 0) << i;
}

TEST(TuneRender, TriangleStartsAtZeroRisingAndTakesTheValueBeforeEachStep) {
    // N33 is 440 Hz: a step of 4 x 440 / 44100 per frame; V100 is 32767.
    const TuneFrames f = render_one("V100 ML N33");
    const double step = 4.0 * 440 / 44100;
    ASSERT_GT(f.size(), 40u);
    EXPECT_EQ(f[0], 0);
    for (int i = 1; i <= 25; ++i)  // up to the first turn, after frame 25
        EXPECT_NEAR(f[static_cast<std::size_t>(i)], std::trunc(i * step * 32767), 1) << i;
    // Turned at +1: 2 - 26 x step, falling, to -1 and back.
    EXPECT_NEAR(f[26], std::trunc((2 - 26 * step) * 32767), 1);
    EXPECT_LT(f[27], f[26]);
    EXPECT_NEAR(f[76], std::trunc((-2 - (2 - 76 * step)) * 32767), 1);  // turned at -1 after frame 75
    EXPECT_GT(f[77], f[76]);
    EXPECT_LE(*std::max_element(f.begin(), f.end()), 32767);
    EXPECT_GE(*std::min_element(f.begin(), f.end()), -32767);
}

TEST(TuneRender, ToneEndsBeforeItsLastRisingZeroCrossing) {
    const TuneFrames f = render_one("ML V100 N33");
    // 22050 frames of 440 Hz: the cut leaves whole periods of about 100.2 frames.
    ASSERT_LT(f.size(), 22050u);
    EXPECT_GT(f.size(), 22050u - 101);
    EXPECT_LE(f.back(), 0);
    // Continuing the wave by one step would cross zero rising.
    const double step = 4.0 * 440 / 44100;
    EXPECT_GT(f.back() + step * 32767, 0);
}

TEST(TuneRender, VolumeZeroKeepsEveryFrame) {
    const TuneFrames f = render_one("V0 C");
    EXPECT_EQ(f.size(), 19293u + 2756u);
    EXPECT_TRUE(std::all_of(f.begin(), f.end(), [](std::int16_t s) { return s == 0; }));
}

struct LengthCase {
    const char* text;
    std::size_t frames;
};

// Volume 0 keeps the whole tone (no crossing to cut at), so the frame
// counts are the lengths themselves.
class TuneLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(TuneLength, FrameCount) {
    const LengthCase c = GetParam();
    EXPECT_EQ(render_one(std::string("V0 ") + c.text).size(), c.frames) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, TuneLength,
    ::testing::Values(LengthCase{"ML C", 22050},          // 0.5 s
                      LengthCase{"ML C.", 33075},         // one dot: 0.75 s
                      LengthCase{"ML C..", 38587},        // two dots: 0.875 s
                      LengthCase{"ML C...", 41343},       // 0.9375 s
                      LengthCase{"ML C0", 22050},         // 0 is the default length
                      LengthCase{"ML C8", 11025},
                      LengthCase{"ML C1", 88200},
                      LengthCase{"ML C64", 1378},
                      LengthCase{"ML L8 C", 11025},
                      LengthCase{"ML L8 N40", 11025},     // N takes the default length
                      LengthCase{"ML N40.", 33075},
                      LengthCase{"ML T240 C", 11025},
                      LengthCase{"ML T255 C", 10376},
                      LengthCase{"ML T32 C", 82687},
                      LengthCase{"ML T20 C", 22050},      // out of range: 120
                      LengthCase{"ML T31 C", 22050},
                      LengthCase{"ML T256 C", 22050},
                      LengthCase{"ML T0 C", 22050},
                      LengthCase{"ML T99999999999 C", 22050},
                      LengthCase{"MN C", 19293 + 2756},   // 7/8 tone, 1/8 silence
                      LengthCase{"MS C", 16537 + 5512},   // 3/4 tone, 1/4 silence
                      LengthCase{"MS C.", 24806 + 8268},
                      LengthCase{"P", 22050},             // rests take no gap
                      LengthCase{"MS P4", 22050},
                      LengthCase{"P8.", 16537},
                      LengthCase{"P64", 1378},
                      LengthCase{"P4 P4", 44100},
                      LengthCase{"ML c 4 .", 33075},      // blanks anywhere, either case
                      LengthCase{"ml T 2 4 0 c", 11025}));

struct FrequencyCase {
    const char* text;
    double hz;
};

class TuneFrequency : public ::testing::TestWithParam<FrequencyCase> {};

TEST_P(TuneFrequency, MeasuredFromTheSamples) {
    const FrequencyCase c = GetParam();
    const TuneFrames f = render_one(std::string("ML V100 ") + c.text);
    EXPECT_NEAR(measured_frequency(f, 0, f.size()), c.hz, 0.5) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Notes, TuneFrequency,
    ::testing::Values(FrequencyCase{"C", 1046.50},      // octave 4 at the start
                      FrequencyCase{"N48", 1046.50},
                      FrequencyCase{"O2A", 440},
                      FrequencyCase{"N33", 440},
                      FrequencyCase{"A", 1760},
                      FrequencyCase{"C+", 1108.73},
                      FrequencyCase{"C#", 1108.73},
                      FrequencyCase{"D-", 1108.73},
                      FrequencyCase{"C#4", 1108.73},     // quarter-note C sharp
                      FrequencyCase{"O0C", 65.41},
                      FrequencyCase{"N0", 65.41},
                      FrequencyCase{"O0C-", 61.74},      // below octave 0's C
                      FrequencyCase{"N84", 8372.02},
                      FrequencyCase{"O6B+", 8372.02},
                      FrequencyCase{"O5<A", 1760},
                      FrequencyCase{"O3>A", 1760},
                      FrequencyCase{"O0<A", 110},         // "<" stays at octave 0
                      FrequencyCase{"O6>A", 7040},        // ">" stays at octave 6
                      FrequencyCase{"o2 a", 440}));

TEST(TuneRender, CommaStartsTheNextNoteAtTheSamePointAndSumsAreHeld) {
    // Two loud equal notes: every sum is held within -32767..32767.
    const TuneFrames one = render_one("ML V100 C");
    const TuneFrames two = render_one("ML V100 C,C");
    ASSERT_EQ(two.size(), one.size());
    bool clipped = false;
    for (std::size_t i = 0; i < one.size(); ++i) {
        const int sum = std::clamp(2 * one[i], -32767, 32767);
        ASSERT_EQ(two[i], sum) << i;
        clipped = clipped || sum != 2 * one[i];
    }
    EXPECT_TRUE(clipped);
}

TEST(TuneRender, CommaAfterANoteWithItsGapOverlapsFromTheNoteStart) {
    const TuneFrames c = render_one("C");
    const TuneFrames e = render_one("E");
    const TuneFrames ce = render_one("C,E");
    ASSERT_EQ(ce.size(), std::max(c.size(), e.size()));
    for (std::size_t i = 0; i < ce.size(); ++i) {
        const int expected = (i < c.size() ? c[i] : 0) + (i < e.size() ? e[i] : 0);
        ASSERT_EQ(ce[i], expected) << i;
    }
}

TEST(TuneRender, NoteAfterAShortOverlappingRestMixesIntoTheTailAndExtendsTheBuffer) {
    // The rest starts with C; D follows the rest, a quarter second in.
    const TuneFrames c = render_one("ML C");
    const TuneFrames d = render_one("ML D");
    const TuneFrames mix = render_one("ML C,P8D");
    ASSERT_EQ(mix.size(), 11025 + d.size());
    for (std::size_t i = 0; i < mix.size(); ++i) {
        const int from_c = i < c.size() ? c[i] : 0;
        const int from_d = i >= 11025 ? d[i - 11025] : 0;
        ASSERT_EQ(mix[i], from_c + from_d) << i;
    }
}

TEST(TuneRender, SettingsStayFromOneTextToTheNext) {
    TuneSettings s;
    RenderedTune r = render_tune_text("T200 L8 O2 V20 MS MB", s);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.hand_overs.empty());  // settings only: nothing to play
    EXPECT_EQ(s.tempo, 200);
    EXPECT_EQ(s.default_length, 8);
    EXPECT_EQ(s.octave, 2);
    EXPECT_EQ(s.volume, 20);
    EXPECT_EQ(s.gap, 0.25);
    EXPECT_FALSE(s.foreground);
    r = render_tune_text("ML A", s);
    ASSERT_EQ(r.hand_overs.size(), 1u);
    EXPECT_FALSE(r.foreground[0]);
    // An eighth at tempo 200 is 0.15 s, 6615 frames before the cut.
    EXPECT_LT(r.hand_overs[0].size(), 6615u);
    EXPECT_GT(r.hand_overs[0].size(), 6615u - 101);
    EXPECT_NEAR(measured_frequency(r.hand_overs[0], 0, r.hand_overs[0].size()), 440, 0.5);  // octave 2
    const auto peak = *std::max_element(r.hand_overs[0].begin(), r.hand_overs[0].end());
    EXPECT_GT(peak, 6400);  // 20 % of 32767
    EXPECT_LE(peak, 6553);
    r = render_tune_text("MF", s);
    EXPECT_TRUE(s.foreground);
}

TEST(TuneRender, BackgroundSwitchHandsOverWhatCameBefore) {
    TuneSettings s;
    const RenderedTune r = render_tune_text("V0 C MB MB D MF E", s);
    ASSERT_TRUE(r.ok);
    // C in the foreground at MB. MB in the background changes nothing, and MF
    // there hands nothing over: D and E go together at the end, in the
    // foreground again.
    ASSERT_EQ(r.hand_overs.size(), 2u);
    EXPECT_TRUE(r.foreground[0]);
    EXPECT_EQ(r.hand_overs[0].size(), 22049u);
    EXPECT_TRUE(r.foreground[1]);
    EXPECT_EQ(r.hand_overs[1].size(), 2 * 22049u);
    EXPECT_TRUE(s.foreground);

    TuneSettings b;
    const RenderedTune background = render_tune_text("MB V0 C", b);
    ASSERT_EQ(background.hand_overs.size(), 1u);
    EXPECT_FALSE(background.foreground[0]);
}

TEST(TuneRender, EmptyOrBlankTextHandsNothingOver) {
    for (const char* text : {"", "   ", "T200", "O3 L16 V80 ML MN MS MF"}) {
        TuneSettings s;
        const RenderedTune r = render_tune_text(text, s);
        EXPECT_TRUE(r.ok) << text;
        EXPECT_TRUE(r.hand_overs.empty()) << text;
    }
}

class TuneMalformed : public ::testing::TestWithParam<const char*> {};

TEST_P(TuneMalformed, NothingIsHandedOver) {
    TuneSettings s;
    const RenderedTune r = render_tune_text(GetParam(), s);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.hand_overs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TuneMalformed,
    ::testing::Values("X", "H", "CDX", "C D E !",          // no command
                      "C++", "C#-", "C+ #",                // a second accidental
                      "C4+", "C4 #", "C.+",                // an accidental after the length or a dot
                      "N3+", "N+3",                        // an accidental with N
                      "C.4", "N33.4", "P4.8",              // a number after a dot
                      "C,4", "4", "C MN 4", ">4", "O4 4",  // a number of no command
                      ".", "L4.", "C,.", "O4.", "T120.",   // a dot of no note
                      ",", "C,,", "L4,", "MN,",            // a comma of no note
                      "C65", "N85", "P0", "P65", "L0", "L65", "O7", "V101",  // out of range
                      "N", "L", "O", "T", "V", "LC",       // no number
                      "M", "C M", "MX", "MA", "M4", "M.",  // M unfinished or unknown
                      "=", "C=4", "X=1;", "Ta"));

TEST(TuneRender, ErrorDropsWhatCameAfterTheLastHandOver) {
    TuneSettings s;
    const RenderedTune r = render_tune_text("V0 C MB D X", s);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.hand_overs.size(), 1u);  // C had been handed over at MB
    EXPECT_EQ(r.hand_overs[0].size(), 22049u);
}

TEST(TuneRender, FrequenciesOfTheNoteNumbers) {
    EXPECT_DOUBLE_EQ(note_frequency(33), 440);
    EXPECT_DOUBLE_EQ(note_frequency(57), 1760);
    EXPECT_NEAR(note_frequency(48), 1046.50, 0.005);
    EXPECT_NEAR(note_frequency(50), 1174.66, 0.005);
    EXPECT_NEAR(note_frequency(52), 1318.51, 0.005);
    EXPECT_NEAR(note_frequency(55), 1567.98, 0.005);
}

}  // namespace
}  // namespace morvane
