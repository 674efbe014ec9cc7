#pragma once
// The window frame: a 32-bit RGB copy of the screen page through its palette.

#include <cstdint>
#include <mutex>
#include <vector>

namespace morvane {

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top
    std::uint64_t serial = 0;           // counts the frames built
};

// The latest frame, handed from the housekeeping thread to the main thread.
struct FrameExchange {
    std::mutex lock;
    Frame latest;
};

}  // namespace morvane
