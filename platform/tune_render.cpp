// The music-macro language and its renderer: triangle-wave notes, rests,
// dots, the "," overlap, and the player's settings.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/tune.h"

namespace morvane {

// Note numbers count semitones from C of octave 0, as the note letters build them with 12 x octave
// + semitone: A in octave 2 is 24 + 9 = 33 and gives 440 Hz, and A in octave 3 is 45 and gives 880
// Hz.
double note_frequency(int note_number) { return 440.0 * std::pow(2.0, (note_number - 33) / 12.0); }

namespace {

// upper() only yields 0..255, so -1 can never be mistaken for a text byte.
constexpr int end_of_text = -1;
// Longer digit runs saturate here: every such number is out of range.
constexpr long number_ceiling = 1'000'000;

// Only the ASCII letters a to z change; every other byte, including those above 127, passes
// through as it is.
int upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The cast truncates toward zero, and the result is at least 1 so render_tone always gets a tone
// it can scan backwards. Example at tempo 120 with L4 and gap 1/8: the tone is 0.4375 s, which is
// 19293.75 frames and becomes 19293; the gap is 2756.25 frames and becomes 2756.
std::int64_t frames_of(double seconds) {
    const auto frames = static_cast<std::int64_t>(tune_sample_rate * seconds);
    return std::max<std::int64_t>(frames, 1);
}

// A Renderer lives for one call and changes the caller's settings in place. buffer_ collects the
// sound since the last hand-over, and write_pos_ may sit behind its end after a ",".
class Renderer {
public:
    Renderer(std::string_view text, TuneSettings& settings, const TuneHandOver& hand_over)
        : text_(text), s_(settings), hand_over_(hand_over) {}

    // Each command character is consumed before dispatch. A failing command returns before the
    // final hand-over, but settings changed by earlier commands stay changed.
    bool run() {
        for (int c = peek(); c != end_of_text; c = peek()) {
            ++pos_;
            if (!command(c)) return false;
        }
        hand_over();
        return true;
    }

private:
    // The next character that is not a blank, in upper case.
    int peek() {
        while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
        return pos_ < text_.size() ? upper(static_cast<unsigned char>(text_[pos_])) : end_of_text;
    }

    // A run of digits (blanks between them skipped), or -1 when none.
    long number() {
        // The "none" result of -1 is kept apart from an explicit 0, which some commands treat
        // differently. Because peek() skips blanks, "1 2" reads as 12.
        if (!is_digit(peek())) return -1;
        long value = 0;
        while (is_digit(peek())) {
            // The min() stops value * 10 from growing further: "99999999" becomes 1000000, which
            // fails every range check.
            value = std::min(value * 10 + (text_[pos_] - '0'), number_ceiling);
            ++pos_;
        }
        return value;
    }

    // Dots: each adds half of what the one before it added.
    double dotted(double seconds) {
        // At 0.5 s, one dot gives 0.75 s and two dots give 0.875 s.
        double added = seconds / 2;
        while (peek() == '.') {
            ++pos_;
            seconds += added;
            added /= 2;
        }
        return seconds;
    }

    bool comma() {
        if (peek() != ',') return false;
        ++pos_;
        return true;
    }

    // At tempo 120, length 4 gives 0.5 s, length 1 gives 2 s and length 64 gives 0.03125 s.
    double length_seconds(long length) const { return (60.0 / s_.tempo) * (4.0 / static_cast<double>(length)); }

    bool command(int c) {
        switch (c) {
            case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': {
                // The table is indexed from A but counts from C. With the accidentals, the notes
                // run from -1 (C- in octave 0) to 84 (B+ in octave 6).
                static constexpr int semitones[7] = {9, 11, 0, 2, 4, 5, 7};
                int note = 12 * s_.octave + semitones[c - 'A'];
                const int accidental = peek();
                if (accidental == '+' || accidental == '#') {
                    ++note;
                    ++pos_;
                } else if (accidental == '-') {
                    --note;
                    ++pos_;
                }
                long length = s_.default_length;
                const long given = number();
                // A length of 0, like no length at all, keeps the default length; only values
                // above 64 fail.
                if (given > 64) return false;
                if (given > 0) length = given;
                const double seconds = dotted(length_seconds(length));
                // Dots are read before the ",", so "C4.," is a dotted note that overlaps the next
                // one.
                note_out(note, seconds, comma());
                return true;
            }
            case 'N': {
                // N takes no accidental and no length of its own: it uses the default length, but
                // dots and "," still apply.
                const long n = number();
                if (n < 0 || n > 84) return false;
                const double seconds = dotted(length_seconds(s_.default_length));
                note_out(static_cast<int>(n), seconds, comma());
                return true;
            }
            case 'P': {
                // Unlike the note letters, an explicit P0 fails here.
                long length = number();
                if (length == -1) length = s_.default_length;
                if (length < 1 || length > 64) return false;
                const double seconds = dotted(length_seconds(length));
                rest_out(seconds, comma());
                return true;
            }
            case 'L': {
                const long n = number();
                if (n < 1 || n > 64) return false;
                s_.default_length = static_cast<int>(n);
                return true;
            }
            case 'O': {
                const long n = number();
                if (n < 0 || n > 6) return false;
                s_.octave = static_cast<int>(n);
                return true;
            }
            // Here and for ">", stepping past the octave range clamps at 0 or 6 instead of
            // failing.
            case '<': s_.octave = std::max(s_.octave - 1, 0); return true;
            case '>': s_.octave = std::min(s_.octave + 1, 6); return true;
            case 'T': {
                const long n = number();
                if (n < 0) return false;
                // Only a missing number fails. T20 and T300 both reset the tempo to 120.
                s_.tempo = n >= 32 && n <= 255 ? static_cast<int>(n) : 120;
                return true;
            }
            case 'V': {
                const long n = number();
                if (n < 0 || n > 100) return false;
                s_.volume = static_cast<int>(n);
                return true;
            }
            case 'M': {
                // Blanks between M and its letter are skipped, and lower case is accepted.
                const int m = peek();
                if (m == end_of_text) return false;
                ++pos_;
                switch (m) {
                    case 'N': s_.gap = 0.125; return true;
                    case 'L': s_.gap = 0; return true;
                    case 'S': s_.gap = 0.25; return true;
                    case 'F': s_.foreground = true; return true;
                    // What was rendered in foreground mode is handed over first, so that part
                    // still waits. MF hands nothing over: frames rendered under MB but not yet
                    // handed over go out later with foreground set.
                    case 'B':
                        if (s_.foreground) {
                            hand_over();
                            s_.foreground = false;
                        }
                        return true;
                    default: return false;
                }
            }
            default: return false;
        }
    }

    // A "," keeps the write position at the note's start.
    void note_out(int note, double seconds, bool overlap) {
        // The tone fills the (1 - gap) share and silence fills the rest. The tone can come out
        // shorter after its cut, so the next note starts a little early.
        const std::size_t start = write_pos_;
        render_tone(note_frequency(note), frames_of((1 - s_.gap) * seconds));
        place(tone_.data(), tone_.size());
        if (s_.gap > 0) place_silence(frames_of(s_.gap * seconds));
        if (overlap) write_pos_ = start;
    }

    void rest_out(double seconds, bool overlap) {
        const std::size_t start = write_pos_;
        place_silence(frames_of(seconds));
        if (overlap) write_pos_ = start;
    }

    // The triangle wave from 0, rising, cut at its last rising zero crossing.
    void render_tone(double frequency, std::int64_t k) {
        // One period covers four units of value (0 up to 1, down to -1, back to 0), hence step =
        // 4f / rate; 440 Hz repeats about every 100 frames. Reflecting at the peaks keeps value
        // within -1..1, and volume 50 scales it to at most 16383.
        tone_.resize(static_cast<std::size_t>(k));
        const double step = 4 * frequency / tune_sample_rate;
        const double scale = s_.volume / 100.0 * 32767;
        double value = 0;
        bool rising = true;
        for (std::int16_t& sample : tone_) {
            sample = static_cast<std::int16_t>(value * scale);
            if (rising) {
                value += step;
                if (value >= 1) {
                    value = 2 - value;
                    rising = false;
                }
            } else {
                value -= step;
                if (value <= -1) {
                    value = -2 - value;
                    rising = true;
                }
            }
        }
        // This keeps the tone up to the start of its last rising cycle. A tone shorter than one
        // rise, or one at volume 0 with all samples 0, has no such crossing and keeps its full
        // length. Stopping at i = 1 keeps the unsigned index from wrapping.
        for (std::size_t i = tone_.size() - 1; i >= 1; --i) {
            if (tone_[i] > 0 && tone_[i - 1] <= 0) {
                tone_.resize(i);
                break;
            }
        }
    }

    // Writes at the write position and moves it on: appended at the extent,
    // added (and held within -32767..32767) inside the buffer.
    void place(const std::int16_t* samples, std::size_t count) {
        // Example: buffer of 100, write_pos_ 60 after a ",", count 70. The buffer grows to 130,
        // the first 40 samples are mixed into existing sound and the last 30 are copied. The
        // pointer is taken after the resize, which may move the data.
        const std::size_t end = write_pos_ + count;
        const std::size_t extent = buffer_.size();
        if (end > extent) buffer_.resize(end, 0);
        const std::size_t mixed = std::min(end, extent) > write_pos_ ? std::min(end, extent) - write_pos_ : 0;
        std::int16_t* out = buffer_.data() + write_pos_;
        for (std::size_t i = 0; i < mixed; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(out[i] + samples[i], -32767, 32767));
        std::copy(samples + mixed, samples + count, out + mixed);
        write_pos_ = end;
    }

    // Nothing is written, so sound already laid under an overlapping rest stays.
    void place_silence(std::int64_t frames) {
        write_pos_ += static_cast<std::size_t>(frames);
        if (write_pos_ > buffer_.size()) buffer_.resize(write_pos_, 0);
    }

    void hand_over() {
        // A text made only of setting commands hands over nothing.
        if (!buffer_.empty()) hand_over_(buffer_, s_.foreground);
        buffer_.clear();
        write_pos_ = 0;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    TuneSettings& s_;
    const TuneHandOver& hand_over_;
    // buffer_ holds the mix being built, write_pos_ is the frame where the next sound starts, and
    // tone_ is scratch space reused by every note.
    TuneFrames buffer_;
    std::size_t write_pos_ = 0;
    TuneFrames tone_;
};

}  // namespace

// The settings are updated even when the text turns out malformed.
bool render_tune(std::string_view text, TuneSettings& settings, const TuneHandOver& hand_over) {
    return Renderer(text, settings, hand_over).run();
}

RenderedTune render_tune_text(std::string_view text, TuneSettings& settings) {
    RenderedTune result;
    // The frames are copied, because the renderer clears its buffer right after each hand-over.
    result.ok = render_tune(text, settings, [&](const TuneFrames& frames, bool foreground) {
        result.hand_overs.push_back(frames);
        result.foreground.push_back(foreground);
    });
    return result;
}

}  // namespace morvane
