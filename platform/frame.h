#pragma once
// The window frame: a 32-bit RGB copy of the screen page through its palette.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/screen.h"

namespace morvane {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
    std::uint64_t serial = 0;           // counts the frames built
    std::uint64_t page_copy = 0;        // the copy of the page it was built from
};

// The latest frame, handed from the housekeeping thread to the main thread.
struct FrameExchange {
    std::mutex lock;
    Frame latest;

    // The frame builder's own buffers (housekeeping thread only): the copy
    // of the page taken under the page lock, and the frame being converted,
    // which trades places with `latest` when it is published.
    std::vector<std::uint8_t> page_copy;
    std::array<Rgb, 16> palette_copy{};
    Frame building;

    // The page and palette that `latest` was built from (housekeeping thread
    // only): the same page again publishes no frame, so a screen that stands
    // still costs the window no copy and no upload.
    std::vector<std::uint8_t> built_page;
    std::array<Rgb, 16> built_palette{};

    // Copies of the page taken so far, counted under the page lock: a frame
    // whose page_copy is above the count read just after a write shows it.
    std::uint64_t page_copies = 0;
    // The page_copy of the frame that the window drew last (main thread),
    // 0 until it draws one -> end_program, which waits to be seen.
    std::atomic<std::uint64_t> drawn_page_copy{0};
};

// Page pixels (their low 4 bits) through the palette into 0x00RRGGBB.
// `portable` forces the plain path that machines without SSSE3 take.
void palette_convert(const std::uint8_t* pixels, std::uint32_t* out, std::size_t count,
                     const std::array<Rgb, 16>& palette, bool portable = false);

}  // namespace morvane
