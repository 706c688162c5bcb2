// paths, host side: full names are made against the process's current
// directory, with "." and ".." steps folded as the Win32 call folds them.
// Drive-letter paths are taken as already full; a UNC name keeps its
// "//server/share" root, which ".." never climbs above.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/paths.h"
#include "lib/bvcore.h"
#include "lib/wstr.h"

static bool IsSep(char c) { return c == '/' || c == '\\'; }

// Index of the first separator at or after i, stepping over double-byte
// characters (a 0x5C trail byte is no separator); npos when none.
static size_t NextSep(const std::string &s, size_t i) {
  for (; i < s.size(); i++) {
    if (IsSjisLead((unsigned char)s[i]) && i + 1 < s.size()) {
      i++;
      continue;
    }
    if (IsSep(s[i])) return i;
  }
  return std::string::npos;
}

static std::string Fold(const std::string &prefix, const std::string &rest) {
  std::vector<std::string> parts;
  size_t i = 0;
  bool trailing = false;
  while (i <= rest.size()) {
    size_t j = NextSep(rest, i);
    if (j != std::string::npos) trailing = j == rest.size() - 1;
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
  if (trailing && !parts.empty()) out += "/";
  return out;
}

// "//server/share/" of a UNC name (separators as given), or "".
static std::string UncRoot(const std::string &p) {
  if (p.size() < 3 || !IsSep(p[0]) || !IsSep(p[1]) || IsSep(p[2])) return "";
  size_t server = NextSep(p, 2);
  if (server == std::string::npos) return "";
  size_t share = NextSep(p, server + 1);
  if (share == std::string::npos) share = p.size();
  return p.substr(0, share);
}

uint32_t PlatformFullPath(const char *path, char *out, int size) {
  std::string p = path, full, unc = UncRoot(p);
  if (!unc.empty()) {
    full = p.size() == unc.size() ? unc : Fold(unc + "/", p.substr(unc.size()));
  } else if (p.size() >= 2 && p[1] == ':') {
    full = Fold(p.substr(0, 2) + "/", p.substr(2));
  } else if (IsSep(p[0])) {
    full = Fold("/", p.substr(1));
  } else {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return BVERR_PATH_NOT_FOUND;
    full = Fold("/", std::string(cwd + 1) + "/" + p);
  }
  if ((int)full.size() >= size) return BVERR_FILENAME_EXCED_RANGE;
  strcpy(out, full.c_str());
  return 0;
}

int PlatformGetCurrentDir(char *out, int size) { return getcwd(out, (size_t)size) != nullptr; }

uint32_t PlatformSetCurrentDir(const char *path) {
  if (chdir(path) == 0) return 0;
  return errno == ENOENT || errno == ENOTDIR ? BVERR_PATH_NOT_FOUND : BVERR_ACCESS_DENIED;
}

// The host has one kind of drive: every drive letter and the root are fixed
// disks; a UNC name is remote.
int PlatformDriveType(const char *root) {
  if (IsSep(root[0]) && IsSep(root[1])) return DRIVE_KIND_REMOTE;
  if ((root[0] && root[1] == ':') || IsSep(root[0])) return DRIVE_KIND_FIXED;
  return DRIVE_KIND_NO_ROOT;
}
