// main -- the symindex program: sets up the standard streams and hands the
// command line to the scanner library.  Everything else is symindex.cpp.
#include <cstdio>

#include "lib/modid.h"
#include "symindex/symindex.h"
#include "symindex/symio.h"

MODULE_ID("main", 1);

static void WriteStd(int stream, const char *p, size_t n) {
  fwrite(p, 1, n, stream == SYM_STDERR ? stderr : stdout);
}

int main(int argc, char **argv) {
  SymSetStreamBuffers();
  static const SymOutput out = {WriteStd, SymBinaryStreams};
  int rc = SymIndexRun(argc, argv, &out);
  fflush(stdout);
  fflush(stderr);
  return rc;
}
