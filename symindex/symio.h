// symio -- the system side of symindex: the standard streams and the one test
// on a command-line argument that differs between systems.
#ifndef BV_SYMIO_H
#define BV_SYMIO_H

// Line buffering of 512 bytes for standard output on a console, full buffering
// of 4096 bytes otherwise; standard error line-buffered with 512 bytes.
void SymSetStreamBuffers(void);

// Switches standard output and standard error to binary mode (no LF -> CR LF).
void SymBinaryStreams(void);

// 1 when an argument that starts with '/' names a file rather than an option:
// on POSIX an absolute path that exists (or whose directory exists, for a
// pattern); never on Windows, where '/' starts an option.
int SymArgIsPath(const char *arg);

#endif
