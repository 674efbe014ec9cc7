/*
 * Gives each running test its own folder under MORVANE_TEST_OUTPUT_DIR, named after its suite and
 * test; when no test is running, the base folder itself is used.
 */
#include "tests/support/output_path.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace morvane::test {

std::filesystem::path output_path(const std::string& file_name) {
    std::filesystem::path folder = MORVANE_TEST_OUTPUT_DIR;
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '-');  // parameterised tests have slashes in their names
        folder /= name;
    }
    std::filesystem::create_directories(folder);
    return folder / file_name;
}

}  // namespace morvane::test
