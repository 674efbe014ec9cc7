#pragma once
// The file number table and its slots.

#include <cstdint>
#include <map>
#include <memory>

namespace morvane {

struct FileSlot {
    FileSlot() = default;
    FileSlot(const FileSlot&) = delete;
    FileSlot& operator=(const FileSlot&) = delete;
    ~FileSlot();  // closes the handle

    int handle = -1;  // the system's descriptor; -1 for the screen device
    bool readable = false;
    bool writable = false;
    bool screen_device = false;
    std::int64_t offset = 0;  // just past the last byte moved
};

// File number -> the slot of the file open under it; a number without an
// entry is free. Entries come and go with open and close, so the table grows
// on demand to any number without holding an entry for every smaller one.
using FileNumberTable = std::map<std::int64_t, std::unique_ptr<FileSlot>>;

// The storage of one Number as the file operations see it.
struct ByteView {
    void* data;
    std::int64_t length;  // a negative length counts as 0
};

inline ByteView byte_view(float& number) { return ByteView{&number, sizeof number}; }

}  // namespace morvane
