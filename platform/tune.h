#pragma once
// The tune player's settings and the tune stream.

namespace morvane {

struct TuneState {};

}  // namespace morvane
