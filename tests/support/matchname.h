// matchname -- a stand-in for the path helpers' file-name matcher, for tests
// that choose format settings by pattern (StoreHook.matchFileName): trailing
// blanks of the name dropped, base name and extension compared apart and
// without case ("" counts as "."), '*' takes the rest of a part, '?' any one
// character but not the end.  Header-only.
#ifndef BV_TESTS_MATCHNAME_H
#define BV_TESTS_MATCHNAME_H

#include <cctype>
#include <string>

inline bool TestMatchPart(const char *p, const char *s) {
  for (; *p; p++, s++) {
    if (*p == '*') return true;
    if (!*s) return false;
    if (*p != '?' && std::toupper((unsigned char)*p) != std::toupper((unsigned char)*s))
      return false;
  }
  return !*s;
}

inline int TestMatchFileName(const char *name, const char *base, const char *ext) {
  std::string n = name;
  while (!n.empty() && n.back() == ' ') n.pop_back();
  size_t dot = n.rfind('.');
  std::string nb = dot == std::string::npos ? n : n.substr(0, dot);
  std::string ne = dot == std::string::npos ? "." : n.substr(dot);
  return TestMatchPart(base, nb.c_str()) && TestMatchPart(ext[0] ? ext : ".", ne.c_str());
}

#endif
