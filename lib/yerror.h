// yerror -- the user's text for a file-error code (a Win32 error number).
#ifndef BV_YERROR_H
#define BV_YERROR_H

#include <cstdint>

enum {
  FILE_ERROR_TEXT_SIZE = 48,  // the longest text and its terminator
  FILE_ERROR_BAD_NAME = 4096, // a name refused by HasNamePrefix (lib/wfile.h)
};

// out (FILE_ERROR_TEXT_SIZE bytes) = the Shift-JIS message for code; code 0
// stands for the file layer's last error (LastError).  Unknown codes give
// "ディスクエラー(<hex>:<decimal>)".  Returns out.
char *FileErrorText(uint32_t code, char *out);

enum { SYSTEM_ERROR_TEXT_SIZE = 256 };

// out (SYSTEM_ERROR_TEXT_SIZE bytes) = the system's own text for code (code
// 0: LastError) followed by " (<decimal>)", or FileErrorText's where the
// system has none.  Returns out.
char *SystemErrorText(uint32_t code, char *out);

#endif
