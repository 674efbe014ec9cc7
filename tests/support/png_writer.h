#pragma once
// Pictures of frames and pages, for a test or a person to look at.

#include <string>

#include "platform/platform.h"

namespace morvane::test {

// Writes the frame as an 8-bit RGB PNG. Returns false when it cannot.
bool write_frame_png(const Frame& frame, const std::string& path);

// Builds a frame from the platform's page and writes it.
bool write_page_png(Platform& platform, const std::string& path);

}  // namespace morvane::test
