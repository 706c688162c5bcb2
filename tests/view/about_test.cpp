// Tests of the build number: the sum of the revisions of the module id
// strings found in a program's bytes, whatever lies around them, and the
// about box's version lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/view/about.h"

namespace {

// Bytes as an image holds them: id strings with their zero bytes among other data.
std::string Image(const std::vector<std::string> &parts) {
  std::string bytes;
  for (const std::string &p : parts) bytes += p + std::string(1, '\0') + "\x01\x02junk@";
  return bytes;
}

uint32_t Sum(const std::string &bytes, int *count = nullptr) {
  uint32_t sum = 0;
  int n = ScanModuleIds(bytes.data(), bytes.size(), nullptr, &sum);
  if (count) *count = n;
  return sum;
}

TEST(BuildNumber, SumsTheRevisionsOfCompleteIdStrings) {
  const std::vector<std::string> ids = {"@(#)block version=3", "@(#)swapfile version=12",
                                        "@(#)wire version=1"};
  int n = 0;
  EXPECT_EQ(16u, Sum(Image(ids), &n));
  EXPECT_EQ(3, n);
  // Raising one module's revision raises the build number by as much.
  std::vector<std::string> raised = ids;
  raised[1] = "@(#)swapfile version=15";
  EXPECT_EQ(19u, Sum(Image(raised)));
}

TEST(BuildNumber, IgnoresWhatOnlyLooksLikeAnId) {
  const struct {
    const char *bytes;
    const char *why;
  } decoys[] = {
      {"@(#)", "the marker alone"},
      {"@(#) version=4", "no name"},
      {"@(#)name version=", "no digits"},
      {"@(#)name version=4x", "digits not ended by the zero byte"},
      {"@(#)name revision=4", "another key"},
  };
  for (const auto &d : decoys) EXPECT_EQ(0u, Sum(Image({d.bytes}))) << d.why;
  // An id cut by the end of the bytes (no zero byte inside them) is no id.
  std::string cut = "@(#)name version=42";
  EXPECT_EQ(0u, Sum(cut));
  EXPECT_EQ(42u, Sum(cut + std::string(1, '\0')));
}

TEST(BuildNumber, VersionLines) {
  char line[64];
  VersionLine(line, sizeof line, 1234);
  EXPECT_STREQ("Version 4.50 (Build 1234)", line);
  LibraryVersionLine("", nullptr, line, sizeof line);
  EXPECT_STREQ("", line);  // without the libraries the second line is empty
  LibraryVersionLine("M 1.0", "D 2.0", line, sizeof line);
  EXPECT_STREQ("M 1.0　D 2.0", line);
  LibraryVersionLine("", "D 2.0", line, sizeof line);
  EXPECT_STREQ("D 2.0", line);
}

}  // namespace
