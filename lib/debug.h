// debug -- trace lines to an outside debug viewer: a top-level window of
// class "PemoDebugWClass" that takes each line as WM_COPYDATA (dwData 0,
// cbData = length + 1, lpData = the text).  Silent while the flag is off or
// no viewer was found.
#ifndef BV_DEBUG_H
#define BV_DEBUG_H

#include <cstdint>

enum { DEBUG_LINE_MAX = 1024 };  // bytes of one line; a longer line is cut

// value >= 0 sets the flag; -1 only reads it.  Returns the flag.
int DebugFlag(int value);

// Looks the viewer window up once and keeps it for the run (a viewer started
// later is not seen).  Returns 1.
int DebugFindWindow(void);

// Formats a line (printf formats) and sends it to the viewer, when the flag
// is on and a viewer is kept; waits until the viewer has taken it, unless
// the viewer hangs.
void DebugPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The same, under the name the error log uses for its lines.
void DebugPrintError(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The system's side (win32/ or posix/): 1 when a viewer window is kept;
// sending hands over text and its length + 1 (the terminator included).
int DebugViewerKept(void);
void DebugViewerSend(const char *text, uint32_t size);

// For tests: between DebugCaptureBegin and DebugCaptureEnd every line that
// would go to a viewer (the flag on) is also kept, one after another, to be
// read with DebugCaptured, whether a viewer is kept or not.
void DebugCaptureBegin(void);
const char *DebugCaptured(void);
void DebugCaptureEnd(void);

#endif
