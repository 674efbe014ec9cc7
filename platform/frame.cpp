// Frames: the page is copied under the page lock, converted through its
// palette outside it, and published by swapping buffers under the frame lock.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace morvane {

namespace {

// 0x00RRGGBB of each palette entry.
struct Colours {
    // The same palette in two forms: rgb packed for the scalar lookups, and r, g and b as separate
    // 16-byte tables that the SSSE3 path loads whole.
    std::uint32_t rgb[16];
    std::uint8_t r[16], g[16], b[16];
};

// Each entry is packed as r << 16 | g << 8 | b; for example r 0x12, g 0x34, b 0x56 gives
// 0x00123456.
Colours colours_of(const std::array<Rgb, 16>& palette) {
    Colours c{};
    for (int i = 0; i < 16; ++i) {
        c.r[i] = palette[i].r;
        c.g[i] = palette[i].g;
        c.b[i] = palette[i].b;
        c.rgb[i] = (std::uint32_t{c.r[i]} << 16) | (std::uint32_t{c.g[i]} << 8) | c.b[i];
    }
    return c;
}

// Two pixels at a time: the pair of 4-bit indices selects both colours.
void convert_portable(const std::uint8_t* src, std::uint32_t* dst, std::size_t count, const Colours& c) {
    // The table is indexed by two 4-bit indices, the first pixel's in the low nibble. The low 32
    // bits hold its colour and the high 32 bits the second pixel's. For example, pixels 3 then 5
    // give index 0x53, with rgb[3] low and rgb[5] high.
    std::uint64_t pairs[256];
    for (int i = 0; i < 256; ++i) pairs[i] = c.rgb[i & 15] | (static_cast<std::uint64_t>(c.rgb[i >> 4]) << 32);
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const std::uint64_t two = pairs[(src[i] & 15) | ((src[i + 1] & 15) << 4)];
        dst[i] = static_cast<std::uint32_t>(two);
        dst[i + 1] = static_cast<std::uint32_t>(two >> 32);
    }
    // An odd count leaves one last pixel, which is looked up alone.
    for (; i < count; ++i) dst[i] = c.rgb[src[i] & 15];
}

#if defined(__x86_64__) && defined(__GNUC__)
// Sixteen pixels at a time: one byte shuffle per channel looks the indices
// up, and the unpacks interleave the channels into B, G, R, 0 bytes.
__attribute__((target("ssse3"))) void convert_ssse3(const std::uint8_t* src, std::uint32_t* dst, std::size_t count,
                                                    const Colours& c) {
    const __m128i low_bits = _mm_set1_epi8(15);
    const __m128i zero = _mm_setzero_si128();
    const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.r));
    const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.g));
    const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.b));
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        // Masking to the low 4 bits keeps each shuffle index within 0..15 and clears bit 7, which
        // would make the shuffle write a zero byte instead.
        const __m128i index = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), low_bits);
        const __m128i r = _mm_shuffle_epi8(red, index);
        const __m128i g = _mm_shuffle_epi8(green, index);
        const __m128i b = _mm_shuffle_epi8(blue, index);
        // Pairing b with g and r with zero, then interleaving those 16-bit pairs, gives B, G, R, 0
        // per pixel. In little-endian memory that is 0x00RRGGBB; out + 0 to out + 3 take pixels
        // 0-3, 4-7, 8-11 and 12-15.
        const __m128i bg_low = _mm_unpacklo_epi8(b, g), bg_high = _mm_unpackhi_epi8(b, g);
        const __m128i r0_low = _mm_unpacklo_epi8(r, zero), r0_high = _mm_unpackhi_epi8(r, zero);
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(bg_low, r0_low));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(bg_low, r0_low));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(bg_high, r0_high));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(bg_high, r0_high));
    }
    // The last count % 16 pixels take the scalar lookup.
    for (; i < count; ++i) dst[i] = c.rgb[src[i] & 15];
}
#endif

}  // namespace

void palette_convert(const std::uint8_t* pixels, std::uint32_t* out, std::size_t count,
                     const std::array<Rgb, 16>& palette, bool portable) {
    const Colours c = colours_of(palette);
#if defined(__x86_64__) && defined(__GNUC__)
    // The CPU is checked once, on the first call.
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3 && !portable) {
        convert_ssse3(pixels, out, count, c);
        return;
    }
#endif
    convert_portable(pixels, out, count, c);
}

void Platform::build_frame() {
    int width = 0, height = 0;
    std::uint64_t page_copy = 0;
    {
        // The page lock is held only for the copy, and page_copies rises inside it, so each copy
        // number matches the page it saw.
        std::lock_guard<std::mutex> lock(page_lock);
        page_copy = ++frame.page_copies;
        width = screen_page.width;
        height = screen_page.height;
        frame.page_copy.resize(screen_page.pixels.size());
        std::memcpy(frame.page_copy.data(), screen_page.pixels.data(), screen_page.pixels.size());
        frame.palette_copy = screen_page.palette;
    }
    // `latest` is written by this thread alone, so reading it needs no lock.
    const bool unchanged = frame.latest.serial != 0 && width == frame.latest.width && height == frame.latest.height &&
                           frame.palette_copy == frame.built_palette && frame.page_copy == frame.built_page;
    // A serial of 0 means nothing has been published yet, so the first frame is always built.
    if (unchanged) return;
    // Clamped to the bytes actually copied, so a pixel vector shorter than width * height is never
    // read past its end.
    const std::size_t count = std::min(frame.page_copy.size(), static_cast<std::size_t>(width) * height);
    Frame& out = frame.building;
    out.width = width;
    out.height = height;
    out.page_copy = page_copy;
    out.pixels.resize(count);
    palette_convert(frame.page_copy.data(), out.pixels.data(), count, frame.palette_copy);

    {
        std::lock_guard<std::mutex> lock(frame.lock);
        // The serial is taken from latest under the lock, so it rises by one per published frame.
        // The swap hands the old latest's buffers back to building for reuse.
        out.serial = frame.latest.serial + 1;
        std::swap(frame.latest, out);
    }
    // The old built_page buffer becomes page_copy, which the next copy resizes and overwrites.
    std::swap(frame.built_page, frame.page_copy);
    frame.built_palette = frame.palette_copy;
}

bool Platform::take_frame_if_newer(Frame& into) {
    std::lock_guard<std::mutex> lock(frame.lock);
    // A caller holding an equal or higher serial already has this frame; one at serial 0 takes any
    // published frame.
    if (frame.latest.serial <= into.serial) return false;
    into = frame.latest;
    return true;
}

void Platform::frame_drawn(std::uint64_t page_copy) { frame.drawn_page_copy.store(page_copy); }

// With no frame published yet, this returns an empty Frame with serial 0.
Frame Platform::latest_frame() {
    Frame copy;
    take_frame_if_newer(copy);
    return copy;
}

}  // namespace morvane
