// symio, POSIX side: the standard streams of the host build, and absolute
// paths, which start with the '/' that also starts an option.
#include "symindex/symio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lib/modid.h"

MODULE_ID("symio", 1);

void SymSetStreamBuffers(void) {
  if (isatty(fileno(stdout))) setvbuf(stdout, nullptr, _IOLBF, 512);
  else setvbuf(stdout, nullptr, _IOFBF, 4096);
  setvbuf(stderr, nullptr, _IOLBF, 512);
}

// No text mode here: the bytes go out as they are.
void SymBinaryStreams(void) {}

static bool Exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// "/usr/src/a.c" exists; "/usr/src/*.c" is a pattern in a directory that
// exists.  "/D" has only the root before it and stays an option.
int SymArgIsPath(const char *arg) {
  if (arg[0] != '/') return 0;
  std::string path(arg);
  if (Exists(path)) return 1;
  size_t slash = path.find_last_of('/');
  return slash > 0 && Exists(path.substr(0, slash + 1));
}
