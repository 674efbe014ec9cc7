// Frames: the page is copied under the page lock, converted through its
// palette outside it, and published by swapping buffers under the frame lock.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace morvane {

void Platform::build_frame() {
    int width = 0, height = 0;
    {
        std::lock_guard<std::mutex> lock(page_lock);
        width = screen_page.width;
        height = screen_page.height;
        frame.page_copy.resize(screen_page.pixels.size());
        std::memcpy(frame.page_copy.data(), screen_page.pixels.data(), screen_page.pixels.size());
        frame.palette_copy = screen_page.palette;
    }
    const std::size_t count = std::min(frame.page_copy.size(), static_cast<std::size_t>(width) * height);

    // Two pixels at a time: the pair of 4-bit indices selects both colours.
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        const Rgb c = frame.palette_copy[i];
        colours[i] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    std::uint64_t pairs[256];
    for (int i = 0; i < 256; ++i)
        pairs[i] = colours[i & 15] | (static_cast<std::uint64_t>(colours[i >> 4]) << 32);

    Frame& out = frame.building;
    out.width = width;
    out.height = height;
    out.pixels.resize(count);
    const std::uint8_t* src = frame.page_copy.data();
    std::uint32_t* dst = out.pixels.data();
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const std::uint64_t two = pairs[(src[i] & 15) | ((src[i + 1] & 15) << 4)];
        dst[i] = static_cast<std::uint32_t>(two);
        dst[i + 1] = static_cast<std::uint32_t>(two >> 32);
    }
    for (; i < count; ++i) dst[i] = colours[src[i] & 15];

    std::lock_guard<std::mutex> lock(frame.lock);
    out.serial = frame.latest.serial + 1;
    std::swap(frame.latest, out);
}

Frame Platform::latest_frame() {
    std::lock_guard<std::mutex> lock(frame.lock);
    return frame.latest;
}

}  // namespace morvane
