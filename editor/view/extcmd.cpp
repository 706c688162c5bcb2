// extcmd -- the external commands: section "Command", the placeholders and
// the run of a command line on the active document.
//
// Invariants:
//   (1) every text of ExecCommands is terminated within its field and cut
//       without splitting a double-byte character;
//   (2) a substituted value reaches the command line either inside double
//       quotes or free of blanks and of every character the command shell
//       treats as special; no value carries '"', nor '%' into a line the
//       shell reads;
//   (3) a capture's process handle is kept in its entry until the poll sees
//       the process end, then closed once.
#include "editor/view/extcmd.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/save.h"
#include "editor/view/medit.h"
#include "editor/view/settings.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"

MODULE_ID("extcmd", 2);

ExecCommandEntry ExecCommands[EXEC_COMMANDS];
int ExecCommandsChanged;
char CapturedOutput[270];

static const char Section[] = "Command";
static const char RunTitle[] = "コマンドの実行";
static const char Untitled[] = "(無題)";

// ---- the settings -------------------------------------------------------------------

static void readField(ProfileHandle *h, const char *key, int n, char *out, int size) {
  char name[32], value[512];
  std::snprintf(name, sizeof name, "%s%d", key, n);
  SettingsReadString(h, Section, name, value, sizeof value);
  value[sizeof value - 1] = 0;
  SjisTruncate(value, size - 1);
  std::memcpy(out, value, std::strlen(value) + 1);
}

static int readFlag(ProfileHandle *h, const char *key, int n) {
  char value[16];
  readField(h, key, n, value, sizeof value);
  return !std::strcmp(value, "TRUE");
}

void LoadExecCommands(ProfileHandle *h) {
  for (int i = 0; i < EXEC_COMMANDS; i++) {
    ExecCommandEntry &e = ExecCommands[i];
    int n = i + 1;
    readField(h, "Command", n, e.command, sizeof e.command);
    readField(h, "Comment", n, e.comment, sizeof e.comment);
    readField(h, "Dir", n, e.directory, sizeof e.directory);
    char save[16];
    readField(h, "Save", n, save, sizeof save);
    e.saveMode = std::atoi(save);
    if (e.saveMode < EXEC_SAVE_NOTHING || e.saveMode > EXEC_SAVE_CURRENT) e.saveMode = EXEC_SAVE_NOTHING;
    e.capture = readFlag(h, "GetDos", n);
    e.shell = readFlag(h, "Shell", n);
  }
  ExecCommandsChanged = 0;
}

void SaveExecCommands(ProfileHandle *h, int force) {
  if (!ExecCommandsChanged && !force) return;
  for (int i = 0; i < EXEC_COMMANDS; i++) {
    const ExecCommandEntry &e = ExecCommands[i];
    char name[32], save[16];
    int n = i + 1;
    std::snprintf(name, sizeof name, "Command%d", n);
    SettingsWriteString(h, Section, name, e.command);
    std::snprintf(name, sizeof name, "Comment%d", n);
    SettingsWriteString(h, "", name, e.comment);
    std::snprintf(name, sizeof name, "Dir%d", n);
    SettingsWriteString(h, "", name, e.directory);
    std::snprintf(name, sizeof name, "Save%d", n);
    std::snprintf(save, sizeof save, "%u", (unsigned)e.saveMode);
    SettingsWriteString(h, "", name, save);
    std::snprintf(name, sizeof name, "GetDos%d", n);
    SettingsWriteString(h, "", name, e.capture ? "TRUE" : "FALSE");
    std::snprintf(name, sizeof name, "Shell%d", n);
    SettingsWriteString(h, "", name, e.shell ? "TRUE" : "FALSE");
  }
  ExecCommandsChanged = 0;
}

void FreeExecCommands() {
  for (ExecCommandEntry &e : ExecCommands) {
    if (e.process) PlatformExecClose(e.process);
    e.process = 0;
    std::free(e.captureDir);
    e.captureDir = nullptr;
  }
}

int IsExecCommandSet(int index) {
  if (index < 0 || index >= EXEC_COMMANDS) return 0;
  return ExecCommands[index].command[0] && ExecCommands[index].comment[0];
}

const char *GetExecCommandComment(int index) {
  return index >= 0 && index < EXEC_COMMANDS ? ExecCommands[index].comment : "";
}

// ---- placeholders -------------------------------------------------------------------

// The characters that end a word or do something of their own in the
// command shell's line.  Bytes are tested one by one, trail bytes too, so a
// shell that does not know double-byte characters still sees them quoted.
static int isShellSpecial(unsigned char c) {
  return c == ' ' || c == '\t' || (c && std::strchr("&|<>^(),;=!", c) != nullptr);
}

static int needsQuotes(const char *v) {
  for (const unsigned char *p = (const unsigned char *)v; *p; p++)
    if (isShellSpecial(*p)) return 1;
  return 0;
}

// The program's name of a line: its first word, without quotes and folders.
static void programName(const char *line, char *out, int size) {
  while (*line == ' ' || *line == '\t') line++;
  char word[EXEC_LINE_MAX + 1];
  int n = 0;
  int quoted = 0;
  for (const char *p = line; *p && n < (int)sizeof word - 1; p++) {
    if (*p == '"') {
      quoted ^= 1;
      continue;
    }
    if (!quoted && (*p == ' ' || *p == '\t')) break;
    word[n++] = *p;
  }
  word[n] = 0;
  ToSlashes(word);
  const char *slash = SjisStrRChr(word, '/');
  const char *base = slash ? slash + 1 : word;
  const char *colon = base[0] && base[1] == ':' ? base + 2 : base;
  std::snprintf(out, size, "%s", colon);
  SjisStrUpr(out);
}

int StartsCommandShell(const char *line) {
  char name[EXEC_LINE_MAX + 1];
  programName(line, name, sizeof name);
  for (const char *shell : {"CMD", "CMD.EXE", "COMMAND", "COMMAND.COM"})
    if (!std::strcmp(name, shell)) return 1;
  return 0;
}

// The value of placeholder letter c, backslashed, in out (270 bytes); 0 for
// a letter that is no placeholder.
static int placeholderValue(int c, const char *path, char *out, int size) {
  const char *slash = SjisStrRChr(path, '/');
  const char *file = slash ? slash + 1 : path;
  const char *dot = SjisStrRChr(file, '.');
  int dirLen = slash ? (int)(slash - path) : 0;
  out[0] = 0;
  switch (c) {
    case 'd': std::snprintf(out, size, "%.*s", dirLen, path); break;
    case 'e': std::snprintf(out, size, "%s", dot ? dot : ""); break;
    case 'f': std::snprintf(out, size, "%s", file); break;
    case 'n': std::snprintf(out, size, "%.*s", dot ? (int)(dot - file) : (int)std::strlen(file), file); break;
    case 'p': std::snprintf(out, size, "%s", path); break;
    default: return 0;
  }
  ToBackslashes(out);
  return 1;
}

namespace {
// The line being built and where its current unquoted word began.
struct LineOut {
  char *out;
  int size, n;
  int wordStart;  // where a quote may open for the word being built
  int mergeable;  // out[wordStart - 1] is the closing quote of a value before
  int put(int c) {
    if (n >= size - 1) return 0;
    out[n++] = (char)c;
    out[n] = 0;
    return 1;
  }
};
}  // namespace

// Appends value (quoted as needed) to the line: EXPAND_*.
static int putValue(LineOut &o, const char *value, int inQuote) {
  int len = (int)std::strlen(value);
  if (inQuote || !needsQuotes(value)) {
    if (o.n + len > EXEC_LINE_MAX || o.n + len >= o.size) return EXPAND_TOO_LONG;
    std::memcpy(o.out + o.n, value, (size_t)len + 1);
    o.n += len;
    return EXPAND_OK;
  }
  if (o.n + len + 2 > EXEC_LINE_MAX || o.n + len + 2 >= o.size) return EXPAND_TOO_LONG;
  if (o.mergeable) {
    // "a b"\"c d" would read as an escaped quote: one quoted run instead.
    std::memmove(o.out + o.wordStart - 1, o.out + o.wordStart, (size_t)(o.n - o.wordStart));
    o.n--;
  } else {
    // The quote opens where the word began, so a backslash typed before the
    // placeholder ("%d\%f") ends up inside it.
    if (o.wordStart > 0 && o.out[o.wordStart - 1] == '\\') return EXPAND_UNSAFE;
    std::memmove(o.out + o.wordStart + 1, o.out + o.wordStart, (size_t)(o.n - o.wordStart));
    o.out[o.wordStart] = '"';
    o.n++;
  }
  // A value ending in byte 0x5C (a backslash, or the trail byte of a kanji)
  // must not stand before the closing quote: the quote closes after the last
  // special character and the rest follows it unquoted (it holds none).
  int close = len;
  if (len && (unsigned char)value[len - 1] == 0x5C) {
    close = 0;
    for (int i = 0; i < len; i++)
      if (isShellSpecial((unsigned char)value[i])) close = i + 1;
  }
  std::memcpy(o.out + o.n, value, (size_t)close);
  o.n += close;
  o.out[o.n++] = '"';
  std::memcpy(o.out + o.n, value + close, (size_t)(len - close));
  o.n += len - close;
  o.out[o.n] = 0;
  o.wordStart = o.n;
  o.mergeable = close == len;
  return EXPAND_OK;
}

int ExpandExecPlaceholders(const char *line, const ExecNames *names, int shell, char *out,
                           int size, char *unsafe) {
  if (unsafe) *unsafe = 0;
  if (!out || size <= 0) return EXPAND_LINE_LONG;
  out[0] = 0;
  shell = shell || StartsCommandShell(line);
  const char *path = names && names->path ? names->path : Untitled;
  int untitled = !path[0] || !std::strcmp(path, Untitled);
  LineOut o{out, size, 0, 0, 0};
  int inQuote = 0;
  for (const char *p = line; *p;) {
    unsigned char c = (unsigned char)*p;
    if (IsSjisLead(c) && p[1]) {
      if (!o.put(p[0]) || !o.put(p[1])) return EXPAND_LINE_LONG;
      p += 2;
      continue;
    }
    if (c != '%') {
      if (!o.put(c)) return EXPAND_LINE_LONG;
      if (c == '"') inQuote ^= 1;
      if (c == '"' || isShellSpecial(c)) {  // a new word begins after it
        o.wordStart = o.n;
        o.mergeable = 0;
      }
      p++;
      continue;
    }
    if (p[1] == '%') {
      if (!o.put('%')) return EXPAND_LINE_LONG;
      p += 2;
      continue;
    }
    if (untitled) return EXPAND_UNTITLED;
    char value[300];
    int known = p[1] && placeholderValue(p[1], path, value, sizeof value);
    p += p[1] ? 2 : 1;
    if (!known) continue;  // "%x" of another letter is dropped with it
    for (const char *v = value; *v; v++) {
      if (*v == '"' || (shell && *v == '%')) {
        if (unsafe) *unsafe = *v;
        return EXPAND_UNSAFE;
      }
    }
    int r = putValue(o, value, inQuote);
    if (r != EXPAND_OK) {
      if (r == EXPAND_UNSAFE && unsafe) *unsafe = '\\';
      return r;
    }
  }
  return o.n > EXEC_LINE_MAX ? EXPAND_LINE_LONG : EXPAND_OK;
}

int GuardShellQuotes(char *line, int size) {
  if (!StartsCommandShell(line)) return 1;
  // Find the first "/c" or "/k" switch outside quotes.
  int quoted = 0;
  char *p = line;
  for (; *p; p++) {
    if (*p == '"') quoted ^= 1;
    if (!quoted && *p == '/' && (p[1] == 'c' || p[1] == 'C' || p[1] == 'k' || p[1] == 'K') &&
        (p[2] == ' ' || p[2] == '\t' || p[2] == '"'))
      break;
  }
  if (!*p) return 1;
  char *rest = p + 2;
  while (*rest == ' ' || *rest == '\t') rest++;
  if (*rest != '"') return 1;
  int len = (int)std::strlen(line);
  if (len + 3 > size) return 0;
  int at = (int)(rest - line);
  std::memmove(line + at + 1, line + at, (size_t)(len - at + 1));
  line[at] = '"';
  line[len + 1] = '"';
  line[len + 2] = 0;
  return 1;
}

void CommandProcessor(char *out, int size, int nt) {
  const char *shell = std::getenv("COMSPEC");
  if (!shell || !shell[0]) shell = nt ? "CMD.EXE" : "COMMAND.COM";
  bool quote = shell[0] != '"' && std::strpbrk(shell, " \t");
  std::snprintf(out, size, quote ? "\"%s\"" : "%s", shell);
}

void ResolveInProgramDir(const char *name, char *out, int size) {
  char joined[WPATH_BUF + 16];
  int relative = name[0] && name[0] != '/' && name[0] != '\\' && !(name[0] && name[1] == ':');
  if (relative) {
    std::snprintf(joined, sizeof joined, "%s/%s", ProgramDirectory, name);
    if (std::strlen(joined) < (size_t)size && FileExists(joined)) {
      std::snprintf(out, size, "%s", joined);
      return;
    }
  }
  std::snprintf(out, size, "%s", name);
}

// ---- running a command ----------------------------------------------------------------

static Document *activeDocument() { return Host.viewWindow(Host.activeDocWindow()); }

// Mode 1: every open document that is modified; mode 2: the active one.  1
// when the saves went through.
static int saveFirst(int mode) {
  if (mode == EXEC_SAVE_ALL) {
    for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
      Document *d = DocAt(slot);
      if (!d || !d->firstWindow || !d->modified) continue;
      if (SaveDocWithStatus(d, d->path)) return 0;
    }
  } else if (mode == EXEC_SAVE_CURRENT) {
    Document *d = activeDocument();
    if (!d) return 0;
    if (d->kind == DOC_KIND_FILE && d->modified && SaveDocWithStatus(d, d->path)) return 0;
  }
  return 1;
}

// The directory to run in (the command's, "%d" standing for the document's,
// else the current one), made current: 1, or 0 when too long.
static int enterDirectory(const ExecCommandEntry &e, const Document *doc, char *dir, int size) {
  char docDir[EXEC_DIR_MAX + 1] = "";
  const char *path = doc->path ? doc->path : "";
  const char *slash = SjisStrRChr(path, '/');
  if (slash) std::snprintf(docDir, sizeof docDir, "%.*s", (int)(slash - path), path);
  if (!e.directory[0]) {
    GetCurrentDir(dir, size);
  } else {
    int n = 0;
    for (const char *p = e.directory; *p;) {
      if (p[0] == '%' && p[1] == 'd') {
        for (const char *q = docDir; *q; q++) {
          if (n >= EXEC_DIR_MAX) return 0;
          dir[n++] = *q;
        }
        p += 2;
        continue;
      }
      if (n >= EXEC_DIR_MAX) return 0;
      dir[n++] = *p++;
    }
    dir[n] = 0;
    if (!std::strcmp(e.directory, "%d") && std::strlen(dir) == 2 && dir[1] == ':') {
      dir[2] = '/';
      dir[3] = 0;
    }
  }
  NormalizePath(dir);
  SetCurrentDir(dir);
  return 1;
}

static const char *UnsafeReason(char c) {
  if (c == '"') return "ファイル名に \" が含まれています";
  if (c == '%') return "ファイル名に %% が含まれています (シェルが環境変数として展開します)";
  return "引用符の直前に \\ があります";
}

static int runCommand(int index) {
  ExecCommandEntry &e = ExecCommands[index];
  if (!IsExecCommandSet(index)) return EXEC_REFUSED;
  char line[EXEC_COMMAND_SIZE + EXEC_ARGS_MAX + 16];
  std::snprintf(line, sizeof line, "%s", e.command);
  if (const char *at = std::strstr(line, "<>")) {
    char shown[sizeof line + 8];
    std::snprintf(shown, sizeof shown, "%.*s△%s", (int)(at - line), line, at + 2);
    char dir[WPATH_BUF] = "";
    if (e.directory[0]) std::snprintf(dir, sizeof dir, "%s", e.directory);
    else GetCurrentDir(dir, sizeof dir);
    char args[EXEC_ARGS_MAX + 1] = "";
    if (!PlatformExecAskArgs(shown, dir, args, sizeof args)) return EXEC_CANCELLED;
    args[EXEC_ARGS_MAX] = 0;
    if (std::strlen(line) - 2 + std::strlen(args) > 125) return EXEC_REFUSED;
    char joined[sizeof line];
    std::snprintf(joined, sizeof joined, "%.*s%s%s", (int)(at - line), line, args, at + 2);
    std::memcpy(line, joined, sizeof line);
  }
  int capture = e.capture;
  if (!saveFirst(e.saveMode)) return EXEC_CANCELLED;
  Document *doc = activeDocument();
  if (!doc) return EXEC_CANCELLED;
  char dir[WPATH_BUF + 8];
  if (!enterDirectory(e, doc, dir, sizeof dir)) return EXEC_CANCELLED;
  ExecNames names{doc->path};
  char expanded[EXEC_LINE_MAX + 8];
  char unsafe = 0;
  int r = ExpandExecPlaceholders(line, &names, e.shell, expanded, sizeof expanded, &unsafe);
  if (r == EXPAND_UNTITLED) {
    MessageDialogPrintf(RunTitle, MD_ICON | MD_OK, 406, "コマンドを実行できません");
    return EXEC_REFUSED;
  }
  if (r == EXPAND_UNSAFE) {
    MessageDialogPrintf(RunTitle, MD_ICON | MD_OK, 406, "%s\n%s\nコマンドを実行できません",
                        doc->path, UnsafeReason(unsafe));
    return EXEC_REFUSED;
  }
  if (r == EXPAND_TOO_LONG) return EXEC_CANCELLED;
  if (r != EXPAND_OK) return EXEC_REFUSED;
  char full[EXEC_LINE_MAX + WPATH_BUF + 32];
  if (e.shell) {
    char processor[WPATH_BUF];
    CommandProcessor(processor, sizeof processor, IsWindowsNT());
    std::snprintf(full, sizeof full, "%s /c %s", processor, expanded);
  } else {
    std::snprintf(full, sizeof full, "%s", expanded);
  }
  if (capture) {
    // The capture program comes from the program folder, never the search path.
    char relcap[WPATH_BUF + 8];
    std::snprintf(relcap, sizeof relcap, "%s/RELCAP.EXE", ProgramDirectory);
    ToBackslashes(relcap);
    char with[sizeof full + sizeof relcap + 4];
    std::snprintf(with, sizeof with, "\"%s\" %s", relcap, full);
    std::snprintf(full, sizeof full, "%s", with);
  }
  if (!GuardShellQuotes(full, sizeof full)) return EXEC_REFUSED;
  TRACE("exec %s ", full);
  uintptr_t process = 0;
  uint32_t error = PlatformExecStart(full, capture, &process);
  if (error) {
    MessageBoxPrintf(RunTitle, ASK_ICONEXCLAMATION, "%s\nコマンドを実行できません(CODE=%d)", full,
                     (int)error);
    return EXEC_REFUSED;
  }
  TRACE("start %x ", (unsigned)process);
  if (capture) {
    if (e.process) PlatformExecClose(e.process);
    e.process = process;
    std::free(e.captureDir);
    e.captureDir = strdup(dir);
  }
  return EXEC_STARTED;
}

int RunExecCommand(int index) {
  if (index < 0 || index >= EXEC_COMMANDS) return EXEC_REFUSED;
  int r = runCommand(index);
  RestoreCurrentDir();
  return r;
}

void PollCapturedOutput() {
  for (ExecCommandEntry &e : ExecCommands) {
    if (!e.process) continue;
    int ended = PlatformExecEnded(e.process);
    if (ended == 0) continue;
    if (ended > 0) PlatformExecClose(e.process);
    e.process = 0;
    if (ended < 0) continue;
    char name[WPATH_BUF + 16];
    if (e.captureDir) std::snprintf(name, sizeof name, "%s/RELCAP.LOG", e.captureDir);
    else {
      GetCurrentDir(name, WPATH_BUF);
      std::strncat(name, "/RELCAP.LOG", sizeof name - std::strlen(name) - 1);
    }
    NormalizePath(name);
    std::snprintf(CapturedOutput, sizeof CapturedOutput, "%s", name);
    TRACE("relcap=[%s]", CapturedOutput);
    Host.beep();
    return;  // one capture a tick
  }
}

const char *CapturedOutputName() { return CapturedOutput; }

// ---- the commands --------------------------------------------------------------------

template <int N>
static void ExecCommandN(Document *) {
  CommandError = RunExecCommand(N) != EXEC_STARTED;
}

static void ExecCommandGetDos(Document *) {
  if (!CapturedOutput[0]) return;
  OpenDocWindow(CapturedOutput, OPENDOC_FILE, -1);
  RepaintAfterCommand = 0;
}

static void ExecCommandSet(Document *) {
  int was = DocumentImeOpen(0);
  PlatformExecCommandSet();
  if (was) DocumentImeOpen(1);
}

static void ExecFileManager(Document *) { PlatformExecFileManager(); }

void ExecCommandsBind() {
  static const CommandHandler run[EXEC_COMMANDS] = {
      ExecCommandN<0>, ExecCommandN<1>, ExecCommandN<2>, ExecCommandN<3>, ExecCommandN<4>,
      ExecCommandN<5>, ExecCommandN<6>, ExecCommandN<7>, ExecCommandN<8>, ExecCommandN<9>};
  static const int rows[EXEC_COMMANDS] = {
      CMD_ExecCommand1, CMD_ExecCommand2, CMD_ExecCommand3, CMD_ExecCommand4, CMD_ExecCommand5,
      CMD_ExecCommand6, CMD_ExecCommand7, CMD_ExecCommand8, CMD_ExecCommand9, CMD_ExecCommand10};
  for (int i = 0; i < EXEC_COMMANDS; i++) CommandBind(rows[i], run[i]);
  CommandBind(CMD_ExecCommandGetDos, ExecCommandGetDos);
  CommandBind(CMD_ExecCommandSet, ExecCommandSet);
  CommandBind(CMD_ExecFileManager, ExecFileManager);
}
