// symindex -- the tag-file builder as a library: the command line, the file
// arguments, the C and assembler scanners and the tag lines they print.  The
// program (main.cpp) and the tests run the same SymIndexRun; only the place the
// bytes go differs.
#ifndef BV_SYMINDEX_H
#define BV_SYMINDEX_H

#include <cstddef>

// The two output streams.
enum { SYM_STDOUT = 1, SYM_STDERR = 2 };

// Where a run's bytes go.  The program passes the standard streams; tests pass
// a capture.
struct SymOutput {
  void (*write)(int stream, const char *p, size_t n);
  void (*binaryMode)(void);  // switches both streams to binary; may be null
};

// Runs the whole command line (argv[0] is the program name, not read).
// Returns the exit code: 0 after the usage or a complete run, 1 for an unknown
// option letter or a file that was found but could not be opened.
int SymIndexRun(int argc, char **argv, const SymOutput *out);

#endif
