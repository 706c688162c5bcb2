// debug -- the debug flag and the formatting of trace lines; the system's
// side (win32/debug.cpp, posix/debug.cpp) finds the viewer and sends.
// State: the flag (0 off) and the lines a test captures.  The viewer's
// handle belongs to the side.
#include "lib/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/modid.h"

MODULE_ID("debug", 2);

static int debugFlag;  // 0 off; set by option -D and command ModeDebug
static struct {
  bool on;
  std::string text;
} capture;             // the lines a test keeps (DebugCaptureBegin)

int DebugFlag(int value) {
  if (value >= 0) debugFlag = value;
  return debugFlag;
}

static void DebugPrintV(const char *format, va_list ap) {
  if (!debugFlag || (!DebugViewerKept() && !capture.on)) return;
  char *text = (char *)malloc(DEBUG_LINE_MAX + 1);
  if (!text) return;  // a line lost is better than a trace that fails
  int n = vsnprintf(text, DEBUG_LINE_MAX + 1, format, ap);
  if (n >= 0) {
    if (n > DEBUG_LINE_MAX) n = DEBUG_LINE_MAX;
    if (capture.on) capture.text.append(text, (size_t)n);
    if (DebugViewerKept()) DebugViewerSend(text, (uint32_t)n + 1);
  }
  free(text);
}

void DebugPrint(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  DebugPrintV(format, ap);
  va_end(ap);
}

void DebugPrintError(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  DebugPrintV(format, ap);
  va_end(ap);
}

void DebugCaptureBegin(void) {
  capture.text.clear();
  capture.on = true;
}

const char *DebugCaptured(void) { return capture.text.c_str(); }

void DebugCaptureEnd(void) {
  capture.on = false;
  capture.text.clear();
}
