#pragma once
// Root ignores permission bits, so tests of refused access run their checks
// in a child process that has dropped to user and group 65534.

#include <functional>
#include <optional>
#include <string>

namespace morvane::test {

// Runs `body` unprivileged (in this process when it is not root) and returns
// the text it reports; nullopt when the privileges cannot be dropped. A child
// that dies reports "the child died".
std::optional<std::string> run_unprivileged(const std::function<std::string()>& body);

}  // namespace morvane::test
