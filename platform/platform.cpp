/*
 * Builds the Platform on its host, with a fresh tune state.
 */
#include "platform/platform.h"

#include "platform/tune.h"

namespace morvane {

Platform::Platform(Host& host_) : host(host_), tune(std::make_unique<TuneState>()) {}

Platform::~Platform() = default;

}  // namespace morvane
