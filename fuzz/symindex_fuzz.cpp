// Fuzz target: the tag-file builder's scanners over arbitrary source bytes.
// The first byte picks the options (-D -S -F -L -; -{ -A), the rest is the
// file.  Long lines, open comments and quotes, Shift-JIS lead bytes at the end
// of a piece and look-ahead near the end of the file all come up here.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "symindex/symindex.h"
#include "tests/support/testutil.h"

static void Discard(int, const char *, size_t) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = TestTempDir("symindex_fuzz") + "/fuzz.c";
  if (size == 0) return 0;
  FILE *fp = std::fopen(path.c_str(), "wb");
  if (!fp) return 0;
  std::fwrite(data + 1, 1, size - 1, fp);
  std::fclose(fp);
  static const char *const letters[] = {"-D", "-S", "-F", "-L", "-;", "-{", "-A"};
  std::vector<char *> argv{const_cast<char *>("symindex")};
  for (int i = 0; i < 7; i++)
    if (data[0] & (1 << i)) argv.push_back(const_cast<char *>(letters[i]));
  argv.push_back(const_cast<char *>(path.c_str()));
  static const SymOutput out = {Discard, nullptr};
  SymIndexRun((int)argv.size(), argv.data(), &out);
  return 0;
}
