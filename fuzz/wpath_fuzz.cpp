// Paths from outside (command lines, dropped files, hand-over messages):
// WFnSplit and the name helpers on any bytes must stay inside their buffers
// and, when nothing had to be cut, give back parts that make up the path.
// The same bytes, as a search mask over a fixed folder, must find exactly
// the names a plain recursive DOS matcher takes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "tests/support/testutil.h"

namespace {

void Check(bool ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "wpath_fuzz: %s\n", what);
    __builtin_trap();
  }
}

void CheckSplit(const std::string &path) {
  char drive[WFN_DRIVE], dir[WFN_PART], base[WFN_PART], ext[WFN_PART];
  WFnSplit(path.c_str(), drive, dir, base, ext);
  size_t nd = strlen(drive), nr = strlen(dir), nb = strlen(base), ne = strlen(ext);
  Check(nd == 0 || nd == 2, "drive part");
  Check(ne == 0 || ext[0] == '.', "extension starts with a dot");
  std::string trimmed = path;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (trimmed.size() <= 255) {
    Check(std::string(drive) + dir + base + ext == trimmed, "parts make up the path");
    Check(nr == 0 || dir[nr - 1] == '/' || dir[nr - 1] == '\\', "directory ends with a separator");
  }
  char out[WPATH_BUF];
  BakName(path.c_str(), out);
  Check(strlen(out) < WPATH_BUF, "BakName fits");
  Check(NameAndExtension(path.c_str(), out) == (int)strlen(out), "NameAndExtension length");
  Check(HasNamePrefix(path.c_str()) <= 1, "HasNamePrefix is 0 or 1");
  (void)nb;
}

// The reference: plain recursion over Shift-JIS characters.
int CharLen(const char *s) { return IsSjisLead((unsigned char)s[0]) && s[1] ? 2 : 1; }
int Fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 0x20 : c; }
bool RefMatch(const char *m, const char *n) {
  if (*m == '*') {
    for (const char *p = n;; p += CharLen(p)) {
      if (RefMatch(m + 1, p)) return true;
      if (!*p) return false;
    }
  }
  if (!*n) {
    while (*m == '.' || *m == '*') m++;
    return !*m;
  }
  if (!*m) return false;
  int lm = CharLen(m), ln = CharLen(n);
  if (*m == '?') return RefMatch(m + 1, n + ln);
  if (lm != ln) return false;
  if (lm == 1 ? Fold((unsigned char)*m) != Fold((unsigned char)*n) : memcmp(m, n, 2) != 0)
    return false;
  return RefMatch(m + lm, n + ln);
}

const char *const names[] = {"a.txt", "B.TXT", "noext", "x.tar.gz", ".profile", "ab.c",
                             "aaa.a", "\x95\x5c.txt", "\x82\xa0\x82\xa2", "a..b"};

const std::string &Folder() {
  static std::string dir;
  if (dir.empty()) {
    dir = TestTempDir("wpath_fuzz");
    for (const char *n : names) WriteWholeFile(dir + "/" + n, "x");
  }
  return dir;
}

void CheckMask(const std::string &mask) {
  if (mask.empty() || mask.size() > 24 || mask.find_first_of("/\\:") != std::string::npos)
    return;
  std::set<std::string> want, got;
  for (const char *n : names)
    if (RefMatch(mask.c_str(), n)) want.insert(n);
  for (const char *n : {".", ".."})
    if (RefMatch(mask.c_str(), n)) want.insert(n);
  FindRecord rec;
  std::string pattern = Folder() + "/" + mask;
  for (int rc = FindFirst(pattern.c_str(), &rec); rc == 0; rc = FindNext(&rec)) got.insert(rec.name);
  Check(got == want, "search finds what the reference matcher takes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string s(reinterpret_cast<const char *>(data), size);
  for (char &c : s)
    if (c == 0) c = '.';
  CheckSplit(s);
  CheckMask(s);
  return 0;
}
