#pragma once
// The file number table and its slots.

#include <cstdint>
#include <memory>
#include <vector>

namespace morvane {

struct FileSlot {
    int handle = -1;  // the system's descriptor; -1 for the screen device
    bool readable = false;
    bool writable = false;
    bool binary = true;
    bool screen_device = false;
    std::int64_t offset = 0;
};

// Index n holds the slot of file number n (index 0 unused); empty is free.
using FileNumberTable = std::vector<std::unique_ptr<FileSlot>>;

// The storage of one Number as the file operations see it.
struct ByteView {
    void* data;
    std::int64_t length;  // a negative length counts as 0
};

inline ByteView byte_view(float& number) { return ByteView{&number, sizeof number}; }

}  // namespace morvane
