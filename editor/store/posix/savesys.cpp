// savesys, POSIX side (host tests): the temporary directory is $TMPDIR or
// /tmp on the host's root (drive Z:); every disk counts as fixed; there are
// no creation times and no access lists to copy (the copies asked for are
// recorded, for the host tests).
#include <cstdio>
#include <cstdlib>

#include "editor/store/savesys.h"
#include "lib/wfnsplit.h"

int PlatformTempDir(char *out) {
  const char *t = std::getenv("TMPDIR");
  if (!t || !*t) t = "/tmp";
  int n = std::snprintf(out, WPATH_BUF, "Z:%s/", t);
  return n > 0 && n < WPATH_MAX;
}

int PlatformIsFixedDisk(const char *) { return 1; }

int PlatformCopyCreationTime(const char *, FileHandle) { return 0; }

int PlatformSecurityCopyCount = 0;
char PlatformSecurityCopyFrom[WPATH_BUF], PlatformSecurityCopyTo[WPATH_BUF];

int PlatformCopyFileSecurity(const char *from, const char *to) {
  PlatformSecurityCopyCount++;
  std::snprintf(PlatformSecurityCopyFrom, WPATH_BUF, "%s", from);
  std::snprintf(PlatformSecurityCopyTo, WPATH_BUF, "%s", to);
  return 0;
}
