// symio, Windows side: console buffering and binary mode of the C runtime's
// standard streams.  Every argument that starts with '/' is an option here.
#include "symindex/symio.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "lib/modid.h"

MODULE_ID("symio", 1);

void SymSetStreamBuffers(void) {
  if (_isatty(_fileno(stdout))) setvbuf(stdout, nullptr, _IOLBF, 512);
  else setvbuf(stdout, nullptr, _IOFBF, 4096);
  setvbuf(stderr, nullptr, _IOLBF, 512);
}

void SymBinaryStreams(void) {
  fflush(stdout);
  fflush(stderr);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

int SymArgIsPath(const char *) { return 0; }
