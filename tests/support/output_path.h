#pragma once
// Files that a test writes for a person to look at, such as pictures of the
// page, go into the test's own folder under the build tree,
// <build>/tests/output/<Suite>.<Test>/, so that no two tests, nor two
// builds run at once, write the same file.

#include <filesystem>
#include <string>

namespace morvane::test {

// `file_name` in the running test's output folder, which is made if missing.
std::filesystem::path output_path(const std::string& file_name);

}  // namespace morvane::test
