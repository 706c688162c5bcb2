// paths, host side: full names are made against the process's current
// directory, with "." and ".." steps folded as the Win32 call folds them.
// Drive-letter paths are taken as already full.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "editor/view/paths.h"
#include "lib/bvcore.h"

// Builds full names by text alone, without asking the system whether a step exists.
// PlatformFullPath picks the prefix and passes the remainder to Fold, which keeps a stack of
// parts: "a/./b/../c" after prefix "/" becomes "/a/c", and a ".." with nothing left to pop is
// dropped, so a name never climbs above its root.
static std::string Fold(const std::string &prefix, const std::string &rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= rest.size()) {
    size_t j = rest.find_first_of("/\\", i);
    if (j == std::string::npos) j = rest.size();
    std::string part = rest.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out = prefix;
  for (size_t k = 0; k < parts.size(); k++) out += (k ? "/" : "") + parts[k];
  // A closing separator survives only behind a part, since the prefix already ends in one.
  if (rest.size() && (rest.back() == '/' || rest.back() == '\\') && !parts.empty()) out += "/";
  return out;
}

uint32_t PlatformFullPath(const char *path, char *out, int size) {
  std::string p = path, full;
  if (p.size() >= 2 && p[1] == ':') {
    full = Fold(p.substr(0, 2) + "/", p.substr(2));
  } else if (p[0] == '/' || p[0] == '\\') {
    full = Fold("/", p.substr(1));
  } else {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return BVERR_PATH_NOT_FOUND;
    // cwd + 1 skips the leading slash that the prefix supplies.
    full = Fold("/", std::string(cwd + 1) + "/" + p);
  }
  // Equality is refused too, because the terminating zero needs a byte.
  if ((int)full.size() >= size) return BVERR_FILENAME_EXCED_RANGE;
  strcpy(out, full.c_str());
  return 0;
}

int PlatformGetCurrentDir(char *out, int size) { return getcwd(out, (size_t)size) != nullptr; }

uint32_t PlatformSetCurrentDir(const char *path) {
  if (chdir(path) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? BVERR_PATH_NOT_FOUND : BVERR_ACCESS_DENIED;
}
