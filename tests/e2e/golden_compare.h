// Screenshots of the window compared with the pictures of tests/e2e/golden,
// where a few antialiased pixels may differ. With TOVREL_UPDATE_GOLDEN=1 the
// shot becomes the golden picture first.
#pragma once

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tovrel::test {

::testing::AssertionResult looks_like_golden(const std::filesystem::path& golden_dir,
                                             const std::filesystem::path& shot,
                                             const std::string& name);

} // namespace tovrel::test
