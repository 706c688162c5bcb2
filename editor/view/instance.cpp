// instance -- owns the texts of the hand-over between two editors of one
// settings set: the sender's walk over its command line (HandOverArguments)
// and the receiver's checks of what another process hands in
// (CopyHandOverText, ParseOpenFileText, ParseHelpText).
//
// Invariants:
//   (1) a text from another process is read only within its stated length
//       and is terminated by this module, never by the sender;
//   (2) a help text runs nothing but a command of the command table, found by
//       its name; settings pages, macros and the command list are only named.
// The mutex, the frame search, the messages themselves and what they open
// are the window side's (win32/instance.cpp).
#include "editor/view/instance.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/store/error.h"
#include "editor/store/paths.h"
#include "editor/view/frame.h"
#include "lib/bvcore.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/ask.h"
#include "lib/wstr.h"
#include "lib/yerror.h"

MODULE_ID("instance", 2);

static const char OpenCaption[] = "ファイルを開く";

// ---- the receiver's checks -------------------------------------------------------------

int CopyHandOverText(const void *data, uint32_t cbData, char *out, uint32_t size) {
  if (size) out[0] = 0;
  if (cbData == 0) return HANDOVER_NO_TEXT;
  if (!data || !size) return HANDOVER_REFUSED;
  const void *zero = memchr(data, 0, cbData);
  uint32_t n = zero ? (uint32_t)((const char *)zero - (const char *)data) : cbData;
  if (n >= size) return HANDOVER_REFUSED;
  memcpy(out, data, n);
  out[n] = 0;
  return HANDOVER_TEXT;
}

uint32_t ParseOpenFileText(const char *text, FileArgument *out) {
  const char *comma = SjisStrChr(text, ',');
  size_t n = comma ? (size_t)(comma - text) : strlen(text);
  if (n == 0 || n >= WPATH_MAX) return BVERR_INVALID_DATA;
  SplitFileArgument(text, out);
  if (strpbrk(out->path, "*?")) {
    out->pattern = 1;
    return 0;
  }
  uint32_t rc = NormalizePath(out->path);
  out->invalid = rc != 0;
  return rc ? (uint32_t)BVERR_INVALID_NAME : 0u;
}

void UnusablePathText(const char *path, size_t n, const char *separator, char *out) {
  char shown[WPATH_BUF];
  size_t k = n < sizeof shown - 1 ? n : sizeof shown - 1;
  memcpy(shown, path, k);
  shown[k] = 0;
  SjisTruncate(shown, (int)k);
  char reason[SYSTEM_ERROR_TEXT_SIZE];
  if (n >= WPATH_MAX) {
    snprintf(reason, sizeof reason, "パス名が長すぎます(%d バイトまで)", WPATH_MAX - 1);
  } else {
    char copy[WPATH_BUF];
    memcpy(copy, shown, k + 1);
    uint32_t rc = NormalizePath(copy);
    SystemErrorText(rc ? rc : (uint32_t)BVERR_INVALID_NAME, reason);
  }
  snprintf(out, UNUSABLE_PATH_TEXT, "%s%s%sこのファイルは開けません%s%s", shown, k < n ? "..." : "",
           separator, separator, reason);
}

void ReportUnusablePath(const char *path, size_t n) {
  char text[UNUSABLE_PATH_TEXT];
  UnusablePathText(path, n, "\n", text);
  MessageBoxPrintf(OpenCaption, ASK_ICONEXCLAMATION, "%s", text);
}

static bool StartsWith(const char *s, const char *prefix) {
  return strncmp(s, prefix, strlen(prefix)) == 0;
}

static bool StartsWithNoCase(const char *s, const char *prefix) {
  for (; *prefix; s++, prefix++) {
    int a = (unsigned char)*s, b = (unsigned char)*prefix;
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return false;
  }
  return true;
}

static int SetName(HelpRequest *out, const char *name, int kind) {
  size_t n = strlen(name);
  if (n == 0 || n >= sizeof out->name) return HELPREQ_NOTHING;
  memcpy(out->name, name, n + 1);
  return kind;
}

static int CommandOf(HelpRequest *out, const char *name) {
  out->command = CommandIdByName(name);
  return out->command ? HELPREQ_COMMAND : HELPREQ_NOTHING;
}

void ParseHelpText(const char *text, HelpRequest *out) {
  memset(out, 0, sizeof *out);
  if (!text || !*text) return;
  if (StartsWith(text, "IDD_")) {
    out->kind = SetName(out, text, HELPREQ_SETTINGS_PAGE);
  } else if (StartsWith(text, "IDM_")) {
    out->kind = CommandOf(out, text + 4);
  } else if (text[0] == '$') {
    out->macro = text[1] ? text + 1 : nullptr;
    out->kind = out->macro ? HELPREQ_MACRO : HELPREQ_NOTHING;
  } else if (text[0] == '#') {
    // The settings pages are listed under the commands that open them.
    const char *name = text + 1;
    if (StartsWithNoCase(name, "IDD_MODEALL"))
      name = "ModeSetAllWindow";
    else if (StartsWithNoCase(name, "IDD_MODE"))
      name = "ModeSetFormat";
    out->kind = SetName(out, name, HELPREQ_COMMAND_LIST);
  } else {
    out->kind = CommandOf(out, text);
  }
}

// ---- the sender's walk ----------------------------------------------------------------

// Appends s to the text of len bytes: false when it would not fit.
static bool Append(char *buffer, size_t *len, const char *s) {
  size_t n = strlen(s);
  if (*len + n >= HANDOVER_BUFFER) return false;
  memcpy(buffer + *len, s, n + 1);
  *len += n;
  return true;
}

// The 3032 text of the file argument at ArgVector[*i]: the normalised path,
// its own ",line,column" part, the ',' arguments that follow (consumed), or
// else the -J line.  false: nothing to send (a path that does not normalise,
// or a text too long).
static bool FileText(const HandOverPort *port, int *i, int32_t pendingLine, char *buffer) {
  const char *a = ArgVector[*i];
  const char *comma = SjisStrChr(a, ',');
  size_t n = comma ? (size_t)(comma - a) : strlen(a);
  if (n == 0) return false;
  if (n >= WPATH_MAX) {
    ReportUnusablePath(a, n);
    return false;
  }
  char path[WPATH_BUF];
  memcpy(path, a, n);
  path[n] = 0;
  if (NormalizePath(path)) {
    ReportUnusablePath(a, n);
    return false;
  }
  if (port->resolveShortcut) port->resolveShortcut(path);
  size_t len = 0;
  buffer[0] = 0;
  bool fits = Append(buffer, &len, path);
  if (comma) fits = fits && Append(buffer, &len, comma);
  bool followed = false;
  for (int k = 0; k < 2 && *i + 1 < ArgCount && ArgVector[*i + 1][0] == ','; k++) {
    fits = fits && Append(buffer, &len, ArgVector[++*i]);
    followed = true;
  }
  if (!comma && !followed && pendingLine != -1) {
    char line[16];
    snprintf(line, sizeof line, ",%ld", labs((long)pendingLine));
    fits = fits && Append(buffer, &len, line);
  }
  return fits;
}

int HandOverArguments(const HandOverPort *port, char *buffer, int *sent) {
  *sent = 0;
  int32_t pendingLine = -1;
  for (int i = 1; i < ArgCount; i++) {
    const char *a = ArgVector[i];
    if (a[0] == ',') continue;  // no file argument before it took it
    if (a[0] == '-' || a[0] == '/') {
      switch (a[1]) {
        case 'C': case 'c':
          if (!port->frameEnabled()) {
            port->beep();
            break;
          }
          port->send(WMU_OPENFILE, nullptr);
          *sent = 1;
          break;
        case 'D': case 'd': DebugFlag(1); break;
        case 'J': case 'j': pendingLine = (int32_t)strtol(a + 2, nullptr, 10); break;
        case 'M': case 'm':
          if (!a[2]) break;
          if (!port->frameEnabled()) {
            port->beep();
          } else if (strlen(a + 2) < HANDOVER_BUFFER) {
            strcpy(buffer, a + 2);
            port->send(WMU_RUNMACRO, buffer);
          }
          break;
        case 'Q': case 'q': return HANDOVER_START;
        default: break;
      }
      continue;
    }
    if (!port->frameEnabled()) {
      port->beep();
      continue;
    }
    if (FileText(port, &i, pendingLine, buffer)) {
      port->send(WMU_OPENFILE, buffer);
      *sent = 1;
    }
    pendingLine = -1;
  }
  return HANDOVER_DONE;
}
