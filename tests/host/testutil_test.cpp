// The tests' temporary folders are absolute paths also when a test program
// runs by hand outside ctest (no BV_BINARY_DIR): tests make drive and root
// paths of them, which a relative folder would turn into nonsense.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/testutil.h"

namespace {

TEST(TestTempDirTest, IsAbsoluteWithAndWithoutTheBuildFolder) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string saved = bin ? bin : "";
  unsetenv("BV_BINARY_DIR");
  std::string dir = TestTempDir("testutil");
  if (bin) setenv("BV_BINARY_DIR", saved.c_str(), 1);
  EXPECT_EQ('/', dir[0]) << dir;
  EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
  EXPECT_EQ('/', TestTempDir("testutil")[0]);
}

}  // namespace
