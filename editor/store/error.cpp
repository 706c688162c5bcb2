// error -- user messages (message boxes, the own message dialog) and the
// error log BVWERROR.LOG.
//
// Owns the run's "first trace" flag and the recorded stack top.  Never fails
// visibly: without scratch buffers a message reads "？" and a trace is
// dropped.  The log is opened, appended and closed for every entry, so it
// survives a crash right after.  The windows themselves are the platform's
// (error/<platform>/msgbox.cpp).
#include "editor/store/error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/wsys.h"

MODULE_ID("error", 2);

uintptr_t StackTop = 0;          // recorded at start-up; 0: no stack dumps
int MessageDialogLastAnswer = 0;
static bool tracedBefore = false;  // the alarm box shows for the first trace only

static const char PRODUCT_CAPTION[] = "ＢＶ32";
static const char NO_TEXT[] = "？";

enum { CAPTION_SIZE = 300 };

char *MessageCaption(const char *title, char *out) {
  std::sprintf(out, "%s : %s", PRODUCT_CAPTION, title ? title : "");
  return out;
}

static WindowRef frameOwner(WindowRef fallback) {
  WindowRef w = StoreHook.messageOwner();
  return w ? w : fallback;
}

// The help context is 0 while a message shows.
static int helpContextOff() {
  return StoreHook.setHelpContext(0);
}
static void helpContextBack(int old) {
  StoreHook.setHelpContext(old);
}

static int showBox(WindowRef owner, const char *title, unsigned style, const char *format,
                   va_list args) {
  char caption[CAPTION_SIZE];
  char title2[CAPTION_SIZE - 16];
  std::snprintf(title2, sizeof title2, "%s", title ? title : "");
  MessageCaption(title2, caption);
  char *text = GetWorkBuffer();
  if (text) std::vsnprintf(text, WORK_BUFFER_SIZE, format, args);
  int old = helpContextOff();
  int rc = PlatformMessageBox(frameOwner(owner), caption, text ? text : NO_TEXT, style);
  helpContextBack(old);
  ReleaseWorkBuffer(text);
  return rc;
}

int MessageBoxPrintf(const char *title, unsigned style, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int rc = showBox(nullptr, title, style, format, args);
  va_end(args);
  return rc;
}

int MessageBoxPrintfOwner(WindowRef owner, const char *title, unsigned style,
                          const char *format, ...) {
  va_list args;
  va_start(args, format);
  int rc = showBox(owner, title, style, format, args);
  va_end(args);
  return rc;
}

// Each "\n" of the format becomes "\r\n"; the arguments are left alone.
static void crlfFormat(const char *format, char *out, size_t size) {
  size_t k = 0;
  for (const char *p = format; *p && k + 2 < size; p++) {
    if (*p == '\n') out[k++] = '\r';
    out[k++] = *p;
  }
  out[k] = 0;
}

static int showDialog(WindowRef owner, const char *title, unsigned flags, int helpTopic,
                      const char *format, va_list args) {
  char caption[CAPTION_SIZE];
  char title2[CAPTION_SIZE - 16];
  std::snprintf(title2, sizeof title2, "%s", title ? title : "");
  MessageCaption(title2, caption);
  char *converted = GetWorkBuffer();
  char *text = GetWorkBuffer();
  if (converted && text) {
    crlfFormat(format, converted, WORK_BUFFER_SIZE);
    std::vsnprintf(text, WORK_BUFFER_SIZE, converted, args);
  }
  if (helpTopic) flags |= MD_HELP;
  int old = helpContextOff();
  int rc = PlatformMessageDialog(frameOwner(owner), caption,
                                 converted && text ? text : NO_TEXT, flags, helpTopic);
  helpContextBack(old);
  MessageDialogLastAnswer = rc;
  ReleaseWorkBuffer(text);
  ReleaseWorkBuffer(converted);
  return rc;
}

int MessageDialogPrintf(const char *title, unsigned flags, int helpTopic,
                        const char *format, ...) {
  va_list args;
  va_start(args, format);
  int rc = showDialog(nullptr, title, flags, helpTopic, format, args);
  va_end(args);
  return rc;
}

int MessageDialogPrintfOwner(WindowRef owner, const char *title, unsigned flags,
                             int helpTopic, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int rc = showDialog(owner, title, flags, helpTopic, format, args);
  va_end(args);
  return rc;
}

unsigned MessageDialogAskStyle(unsigned flags) {
  unsigned style;
  if ((flags & (MD_YES | MD_NO)) == (MD_YES | MD_NO))
    style = flags & MD_CANCEL ? ASK_YESNOCANCEL : ASK_YESNO;
  else if (flags & MD_CANCEL)
    style = ASK_OKCANCEL;
  else
    style = ASK_OK;
  return style | (flags & MD_ICON ? ASK_ICONEXCLAMATION : 0);
}

int MessageDialogAnswerAllowed(unsigned flags, int id) {
  switch (id) {
    case ANSWER_OK: return (flags & MD_OK) || !(flags & (MD_YES | MD_NO | MD_CANCEL));
    case ANSWER_CANCEL: return (flags & (MD_CANCEL | MD_ESCAPE)) != 0;
    case ANSWER_YES: return (flags & MD_YES) != 0;
    case ANSWER_NO: return (flags & MD_NO) != 0;
    default: return 0;
  }
}

// ---- the error log ------------------------------------------------------------

static int writeAll(FileHandle h, const char *text) {
  uint32_t n = (uint32_t)std::strlen(text);
  return WWrite(h, text, n) == (int32_t)n;
}

// The stack from this frame up to the recorded top, 16 bytes a line.  Reads
// raw stack memory, which the address sanitizer would take for overflows.
__attribute__((no_sanitize_address, noinline)) static void dumpStack(FileHandle h,
                                                                     char *buf) {
  uintptr_t p = (uintptr_t)__builtin_frame_address(0) & ~(uintptr_t)15;
  size_t k = (size_t)std::sprintf(buf, "top=%x\r\n", (unsigned)StackTop);
  for (size_t done = 0; p < StackTop && done < 32000; p += 16, done += 16) {
    const volatile uint8_t *q = (const volatile uint8_t *)p;
    k += (size_t)std::sprintf(buf + k, "%08X", (unsigned)p);
    for (int i = 0; i < 16; i++)
      k += (size_t)std::sprintf(buf + k, "%c%02X", i % 4 ? ' ' : '|', (unsigned)q[i]);
    k += (size_t)std::sprintf(buf + k, "\r\n");
    if (k > 4000) {
      writeAll(h, buf);
      k = 0;
      buf[0] = 0;
    }
  }
  std::strcpy(buf + k, "\r\n");
  writeAll(h, buf);
}

static FileHandle openLog() {
  char path[sizeof ProgramDir + 16];
  std::snprintf(path, sizeof path, "%s/%s", ProgramDir, "BVWERROR.LOG");
  FileHandle h = WOpen(path, WOPEN_READWRITE | WOPEN_DENYWRITE);
  if (h == BV_NO_FILE) h = WOpen(path, WOPEN_READWRITE | WOPEN_DENYWRITE | WOPEN_CREATE);
  return h;
}

// The error numbers are the caller's again on the way out: opening and
// writing the log must not stand in for the failure being traced (a log
// not yet made fails its first open with "file not found").
static void restoreErrors(uint32_t layer, uint32_t system) {
  SetLastErrorCode(layer);
  PlatformSetLastError(system);
}

void ErrorTrace(const char *moduleId, unsigned line, const char *format, ...) {
  int lastError = (int)PlatformLastError();
  uint32_t layerError = LastError();
  bool debug = DebugFlag(-1) != 0;
  if (debug) {
    DebugPrintError("%s %u\n", moduleId, line);
    if (!tracedBefore) AskUser(nullptr, "error", "エラー発生", ASK_ICONSTOP | 0x1000);
  }
  tracedBefore = true;

  char *buf = GetWorkBuffer();
  if (!buf) {
    restoreErrors(layerError, (uint32_t)lastError);
    return;
  }
  FileHandle h = openLog();
  if (h == BV_NO_FILE) {
    ReleaseWorkBuffer(buf);
    restoreErrors(layerError, (uint32_t)lastError);
    return;
  }
  WSeek(h, 0, 2);
  LocalDate date;
  LocalTime time;
  GetLocalDateTime(&date, &time);
  std::snprintf(buf, WORK_BUFFER_SIZE, "%2u/%2u/%2u %02u:%02u:%02u %s %u %d\r\n",
                (unsigned)(date.year - 1900), (unsigned)date.month, (unsigned)date.day,
                (unsigned)time.hour, (unsigned)time.minute, (unsigned)time.second,
                moduleId, line, lastError);
  writeAll(h, buf);
  if (format) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, WORK_BUFFER_SIZE - 2, format, args);
    va_end(args);
    if (debug) DebugPrintError("%s\n", buf);
    std::strcat(buf, "\r\n");
    writeAll(h, buf);
  }
  if (debug && StackTop) dumpStack(h, buf);
  WClose(h);
  ReleaseWorkBuffer(buf);
  restoreErrors(layerError, (uint32_t)lastError);
}

void ErrorTraceReset() { tracedBefore = false; }
