// kmacro -- key macros.  Owns the one macro buffer, the recording state
// (kind, start and end of the last line written), the playing state (read
// position, repeat count), the changed flag and the argument-line table.
//
// States: idle -> recording (KeyMacroStart) -> idle (KeyMacroStart again,
// KeyMacroStop, the size limit); idle -> playing (KeyMacroExec, ExecN,
// RunKeyMacroFile) -> idle (end of text and count, the command again, Esc in
// the window code, a failed search).  Recording and playing exclude each
// other.
// Invariants:
//   (1) Buffer is null or KEYMACRO_BUFFER bytes; Used < KEYMACRO_LIMIT and
//       Buffer[Used] == 0;
//   (2) recorded lines end in CR LF and a recorded text line holds at most
//       KEYMACRO_STEP - 1 bytes, so every recorded line replays whole;
//   (3) lastType >= 0 only while lastEnd == Used and lastStart starts the
//       last line.
// Text from a loaded file is outside input: a step line longer than the
// step buffer is skipped, never run cut; a line that names no command is
// ignored, and command names match exactly.
#include "editor/commands/kmacro.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/search/searchhost.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/paths.h"
#include "editor/store/sub.h"
#include "lib/ask.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/yerror.h"

MODULE_ID("kmacro", 2);

static char *Buffer;        // KEYMACRO_BUFFER bytes, or null
static int Used;            // bytes of text, Buffer[Used] == 0
static int Changed;         // differs from "BVWKEYM"
static int lastType = -1;   // kind of the last line, -1 after a start
static int lastStart;       // offset of the last line
static int lastEnd = -1;    // Used after the last line, -1 after a start
static int ReadPos;         // offset of the next line to play
static int RepeatLeft;      // passes still to play

HOST_RECORD_DEFINE(KeyMacroDialogHooks, KeyMacroDialog, KEY_MACRO_DIALOG_ROWS)

static const char LastMacroName[] = "BVWKEYM";
static const char MacroExt[] = ".BKM";

// ---- the buffer --------------------------------------------------------------------

static int NewBuffer() {
  KeyMacroFree();
  Buffer = (char *)std::calloc(KEYMACRO_BUFFER, 1);
  if (!Buffer) {
    TRACE0();
    return 0;
  }
  return 1;
}

void KeyMacroFree() {
  std::free(Buffer);
  Buffer = nullptr;
  Used = 0;
  lastType = lastEnd = -1;
  ReadPos = 0;
}

int KeyMacroStored() { return Buffer && Used > 0; }
int KeyMacroChanged() { return Changed; }

const char *KeyMacroText(int *length) {
  if (length) *length = Buffer ? Used : 0;
  return Buffer;
}

// ---- recording ---------------------------------------------------------------------

static void Append(const char *text, int n) {
  std::memcpy(Buffer + Used, text, (size_t)n);
  Used += n;
  Buffer[Used] = 0;
}

static void EndLine(int type, int start) {
  Append("\r\n", 2);
  lastType = type;
  lastStart = start;
  lastEnd = Used;
}

// Bytes of text, at most room, that end on a character boundary.
static int WholeBytes(const char *text, int n, int room) {
  int i = 0;
  while (i < n) {
    int size = IsSjisLead((unsigned char)text[i]) && i + 1 < n ? 2 : 1;
    if (i + size > room) break;
    i += size;
  }
  return i;
}

// Typed text: joins the last line of its kind when short and it fits the
// step buffer; otherwise new "_I"/"_O" lines, split at whole characters so
// that no line outgrows the step buffer (2).
static void RecordText(int type, const char *text, int n) {
  const int maxLine = KEYMACRO_STEP - 1;
  if (type == lastType && lastEnd == Used && n <= KEYMACRO_APPEND &&
      (Used - 2 - lastStart) + n <= maxLine) {
    Used -= 2;  // the line's CR LF goes after the text
    Append(text, n);
    EndLine(type, lastStart);
    return;
  }
  while (n > 0) {
    int start = Used, k = WholeBytes(text, n, maxLine - 2);
    if (k == 0) k = n < maxLine - 2 ? n : maxLine - 2;
    Append(type == 1 ? "_I" : "_O", 2);
    Append(text, k);
    EndLine(type, start);
    text += k;
    n -= k;
  }
}

void KeyMacroRecord(int type, const char *format, ...) {
  if (!KeyMacroRecording || MacroRunning || !Buffer) return;
  char line[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  if (n < 0) return;
  if (n > (int)sizeof line - 1) n = (int)sizeof line - 1;
  if (type == 0 && std::strncmp(line, "Macro", 5) == 0) return;
  if (type != 0) {
    // A line break inside typed text would split the step into lines that
    // replay as something else: the text ends there.
    for (int i = 0; i < n; i++)
      if (line[i] == '\r' || line[i] == '\n') n = i;
  }
  if (n + Used + 20 >= KEYMACRO_LIMIT) {
    MessageDialogPrintf("キーマクロの登録", MD_OK | MD_ICON, 416, "%s",
                        "これ以上のキー操作は登録できません");
    KeyMacroStop();
    return;
  }
  if (type == 0) {
    int start = Used;
    Append(line, n);
    EndLine(0, start);
  } else if (n == 0) {
    int start = Used;
    Append(type == 1 ? "!I" : "!O", 2);
    EndLine(-1, start);  // text joined to it would never be played
  } else {
    RecordText(type, line, n);
  }
}

void KeyMacroRecordName(const char *name) {
  if (name && *name) KeyMacroRecord(0, "%s", name);
}

// The store's typing (TypeText and the insertion core).  A long text (a
// replacement, a drop) goes in pieces that the line buffer holds whole, and
// a zero byte inside it as the zero-byte line, so that nothing of it is lost.
static void RecordTyped(int kind, const char *text, int length) {
  if (!KeyMacroRecording || length < 0) return;
  int type = kind == 2 ? 2 : 1;
  if (!text || length == 0) {
    KeyMacroRecord(type, "%s", "");
    return;
  }
  while (length > 0 && KeyMacroRecording) {
    const char *zero = (const char *)std::memchr(text, 0, (size_t)length);
    int k = zero ? (int)(zero - text) : length;
    if (k > 0) {
      k = WholeBytes(text, k, 500);
      if (k == 0) k = 1;
      KeyMacroRecord(type, "%.*s", k, text);
    } else {
      KeyMacroRecord(type, "%s", "");
      k = 1;
    }
    text += k;
    length -= k;
  }
}

void KeyMacroStop() {
  if (!KeyMacroRecording) return;
  KeyMacroRecording = 0;
  if (Used > 0) Host.statusSet("キーマクロ記録終了");
  else Host.statusClear(1);
}

static void CmdKeyMacroStart(Document *) {
  Changed = 1;
  lastType = lastEnd = -1;
  if (KeyMacroRecording) {
    KeyMacroStop();
    return;
  }
  if (!NewBuffer()) return;
  KeyMacroRecording = 1;
  Host.statusSet("キーマクロ記録開始");
  Host.statusSecondPane("ｷｰﾏｸﾛ");
}

// ---- playing -----------------------------------------------------------------------

static void StartPlaying(int count) {
  RepeatLeft = count;
  ReadPos = 0;
  KeyMacroPlaying = 1;
}

static void CmdKeyMacroExec(Document *) {
  if (KeyMacroRecording || !KeyMacroStored()) return;
  ReadPos = 0;
  if (KeyMacroPlaying) KeyMacroPlaying = 0;
  else StartPlaying(1);
}

static void CmdKeyMacroExecN(Document *) {
  if (KeyMacroRecording || !KeyMacroStored()) return;
  ReadPos = 0;
  if (KeyMacroPlaying) {
    KeyMacroPlaying = 0;
    return;
  }
  char text[8] = "2";
  if (KeyMacroDialog.askCount(text, 4) != 1) return;
  int count = std::atoi(text);
  if (count > 0) StartPlaying(count);
}

void NoKeyMacroDialog() { Host.beep(); }

int NoCountDialog(char *, int) {
  Host.beep();
  return 0;
}

static void StopPlaying() { KeyMacroPlaying = 0; }

// The next line to play into out (KEYMACRO_STEP bytes): its length, 0 when
// there is none (the pass ended, or playing stopped), -1 for a line that
// does not fit the step buffer or holds a zero byte (skipped).
static int NextLine(char *out) {
  out[0] = 0;
  if (!KeyMacroStored()) return 0;
  while (ReadPos < Used) {
    const char *p = Buffer + ReadPos;
    const char *cr = (const char *)std::memchr(p, '\r', (size_t)(Used - ReadPos));
    if (!cr) {  // a last line without CR LF is not run
      StopPlaying();
      ReadPos = Used;
      return 0;
    }
    int n = (int)(cr - p);
    ReadPos += n + 1;
    if (ReadPos < Used && Buffer[ReadPos] == '\n') ReadPos++;
    if (n > 0 && p[0] == ';') continue;
    // Recorded lines hold no zero byte and fit the step buffer; a line of a
    // file that does not is skipped rather than run cut.
    if (n > KEYMACRO_STEP - 1 || std::memchr(p, 0, (size_t)n)) return -1;
    std::memcpy(out, p, (size_t)n);
    out[n] = 0;
    return n;
  }
  if (--RepeatLeft <= 0) StopPlaying();
  ReadPos = 0;
  return 0;
}

// Bytes of text up to its last whole character: a lead byte that a file
// left without its trail byte would pair with the text after the cursor.
static int WholeText(const char *text) {
  int n = (int)std::strlen(text), i = 0;
  while (i < n) {
    bool lead = IsJapaneseMode() && IsSjisLead((unsigned char)text[i]);
    if (lead && i + 1 >= n) return i;
    i += lead ? 2 : 1;
  }
  return n;
}

// "_I"/"_O" text and "!I"/"!O" zero bytes, put at the cursor.
static int PlayText(WindowRef window, const char *line) {
  int rc = RunCommand(window, INPUT_BEFORE_EDIT, -1);
  Document *doc = CurrentDocument;
  if (!doc) return rc;
  char mode = line[1];
  if (mode == 'I' || mode == 'O') {
    bool zero = line[0] == '!';
    const char *text = zero ? "" : line + 2;
    int n = zero ? 1 : WholeText(text);
    if (mode == 'I') PutTextInsert(doc, text, n, 1);
    else PutTextOverwrite(doc, text, n, 1);
  }
  return RunCommand(window, INPUT_AFTER_EDIT, -1);
}

static const ArgCommand *ArgCommandFor(const char *line) {
  for (const ArgCommand *a = ArgCommands; a->name[0]; a++)
    if (std::strncmp(line, a->name, std::strlen(a->name)) == 0) return a;
  return nullptr;
}

static int PlayArgCommand(WindowRef window, const ArgCommand *a, const char *line) {
  if (!a->handler) {  // its command is not part of this program
    CommandError = 1;
    Host.beep();
    return 1;
  }
  RunCommand(window, INPUT_BEFORE_EDIT, -1);
  a->handler(CurrentDocument, line);
  return RunCommand(window, INPUT_AFTER_EDIT, -1);
}

// A command name, found through the name-sum index and compared exactly.
static int PlayCommand(WindowRef window, const char *line) {
  unsigned char sum = CommandNameSum(line);
  for (int row = 0; row < COMMAND_COUNT; row++) {
    unsigned char rowSum = CommandNameIndex ? CommandNameIndex[row]
                                            : CommandNameSum(CommandTable[row].name);
    if (rowSum == sum && std::strcmp(CommandTable[row].name, line) == 0)
      return RunCommand(window, INPUT_KEYMACRO_STEP, row);
  }
  return 0;
}

int KeyMacroStep(WindowRef window) {
  char line[KEYMACRO_STEP];
  if (NextLine(line) <= 0) return 0;
  if (line[0] == '_' || line[0] == '!') return PlayText(window, line);
  if (const ArgCommand *a = ArgCommandFor(line)) return PlayArgCommand(window, a, line);
  return PlayCommand(window, line);
}

// ---- argument lines ------------------------------------------------------------------

// "MACRO file,procedure": the rest, after the name and blanks, is a macro call.
static void PlayMacroLine(Document *, const char *line) {
  const char *p = line + 5;
  while (*p == ' ' || *p == '\t') p++;
  Host.runMacroSpec(p);
}

ArgCommand ArgCommands[ARG_COMMAND_COUNT + 1] = {
    {"SearchString", nullptr}, {"ReplaceString", nullptr}, {"MoveLineX", nullptr},
    {"MoveLine", nullptr},     {"FileOpen", nullptr},      {"ModePrint", nullptr},
    {"ModeReadOnly", nullptr}, {"MACRO", PlayMacroLine},   {"", nullptr},
};

void KeyMacroBindArg(const char *name, ArgCommandHandler handler) {
  for (ArgCommand *a = ArgCommands; a->name[0]; a++)
    if (std::strcmp(a->name, name) == 0) a->handler = handler;
}

// ---- files ---------------------------------------------------------------------------

static bool EndsWithExt(const char *name) {
  size_t n = std::strlen(name), e = sizeof MacroExt - 1;
  if (n < e) return false;
  for (size_t i = 0; i < e; i++) {
    char c = name[n - e + i];
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    if (c != MacroExt[i]) return false;
  }
  return true;
}

int KeyMacroPath(const char *name, char *out, int size) {
  int n = std::snprintf(out, (size_t)size, "%s/%s%s", ProgramDir, name,
                        EndsWithExt(name) ? "" : MacroExt);
  if (n < 0 || n >= size || n >= WPATH_MAX) {
    if (size > 0) out[0] = 0;
    return -1;
  }
  return 0;
}

// Reads the whole file at h into a fresh buffer; a failed read leaves it empty.
static int ReadWhole(FileHandle h) {
  uint32_t size = WSeek(h, 0, 2);
  if (size == 0xFFFFFFFFu) return KM_READ_FAILED;
  if (size >= KEYMACRO_LIMIT) return KM_TOO_LARGE;
  if (WSeek(h, 0, 0) != 0 || !NewBuffer()) return KM_READ_FAILED;
  int32_t got = WRead(h, Buffer, size);
  if (got != (int32_t)size) {
    std::memset(Buffer, 0, KEYMACRO_BUFFER);
    return KM_READ_FAILED;
  }
  Used = (int)size;
  Buffer[Used] = 0;
  Changed = 1;
  return KM_OK;
}

int KeyMacroLoadFile(const char *name) {
  if (!name) {
    Changed = 0;
    return KM_OK;
  }
  char path[WPATH_BUF + 16];
  if (KeyMacroPath(name, path, (int)sizeof path)) {
    SetLastErrorCode(BVERR_FILENAME_EXCED_RANGE);
    return KM_READ_FAILED;
  }
  FileHandle h = WOpen(path, WOPEN_READ | WOPEN_DENYWRITE);
  if (h == BV_NO_FILE) return KM_READ_FAILED;
  int rc = ReadWhole(h);
  WClose(h);
  return rc;
}

// The error of the call that failed the last save (its open, a write, the
// close): what the save's message names, whatever ran after it.
static uint32_t SaveFailure;

int KeyMacroSaveFile(const char *name, const char *comment) {
  char path[WPATH_BUF + 16];
  SaveFailure = BVERR_FILENAME_EXCED_RANGE;
  if (!name || KeyMacroPath(name, path, (int)sizeof path)) return 0;
  FileHandle h = WOpen(path, WOPEN_WRITE | WOPEN_CREATE);
  if (h == BV_NO_FILE) {
    SaveFailure = LastError();
    TRACE("%s %d", path, (int)SaveFailure);
    return 0;
  }
  bool ok = true;
  SaveFailure = 0;
  if (comment && *comment) {
    // The file must stay loadable: a comment that would take it to the
    // limit is cut, on a character boundary.
    char head[KEYMACRO_LIMIT];
    int room = KEYMACRO_LIMIT - 1 - Used - 3;
    int n = room > 0 ? WholeBytes(comment, (int)std::strlen(comment), room) : 0;
    n = std::snprintf(head, sizeof head, ";%.*s\r\n", n, comment);
    ok = WWrite(h, head, (uint32_t)n) == n;
  }
  if (ok && Used > 0) ok = WWrite(h, Buffer, (uint32_t)Used) == Used;
  if (!ok) SaveFailure = LastError();
  if (WClose(h) != 0 && ok) {
    ok = false;
    SaveFailure = LastError();
  }
  return ok ? 1 : 0;
}

int RunKeyMacroFile(const char *name) {
  // Loading would replace the text being recorded or played.
  if (KeyMacroRecording || KeyMacroPlaying || !name || !*name) {
    Host.beep();
    return 0;
  }
  if (KeyMacroLoadFile(name) != KM_OK || !KeyMacroStored()) return 0;
  StartPlaying(1);
  return 1;
}

void KeyMacroLoadLast() {
  KeyMacroLoadFile(LastMacroName);
  KeyMacroLoadFile(nullptr);
}

void KeyMacroSaveLast() {
  if (Changed) KeyMacroSaveFile(LastMacroName, nullptr);
}

// ---- the load and save dialogs' work -------------------------------------------------

// The first line of a file as the list shows it.
static void FirstLineOf(const char *path, char *out, int size) {
  out[0] = 0;
  FileHandle h = WOpen(path, WOPEN_READ | WOPEN_DENYWRITE);
  if (h == BV_NO_FILE) return;
  char text[256];
  int32_t n = WRead(h, text, 255);
  WClose(h);
  if (n < 0) n = 0;
  text[n] = 0;
  for (char *p = text; *p; p++) {
    if (*p == '\t') *p = ' ';
    else if ((unsigned char)*p < 0x20) *p = 0;
    if (!*p) break;
  }
  SjisTruncate(text, size - 1);
  std::snprintf(out, (size_t)size, "%s", text);
}

int KeyMacroListFiles(char (*entries)[KEYMACRO_ENTRY], int max) {
  char pattern[WPATH_BUF + 16];
  if (KeyMacroPath("*", pattern, (int)sizeof pattern)) return 0;
  FindRecord rec;
  int count = 0;
  for (int rc = FindFirst(pattern, &rec); rc == 0 && count < max; rc = FindNext(&rec)) {
    if (rec.attributes & (FATTR_DIRECTORY | 0x08)) continue;  // 0x08: a volume label
    char name[sizeof rec.name], path[sizeof ProgramDir + sizeof rec.name + 2], line[81];
    std::snprintf(path, sizeof path, "%s/%s", ProgramDir, rec.name);
    std::memcpy(name, rec.name, sizeof name);
    name[sizeof name - 1] = 0;
    char *dot = std::strrchr(name, '.');
    if (dot && EndsWithExt(dot)) *dot = 0;
    SjisTruncate(name, KEYMACRO_NAME_COLUMN);
    FirstLineOf(path, line, (int)sizeof line);
    std::snprintf(entries[count++], KEYMACRO_ENTRY, "%-20.20s %.80s", name, line);  // both cut whole above
  }
  FindEnd();
  return count;
}

void KeyMacroEntryParts(const char *entry, char *name, char *comment) {
  int n = 0;
  while (n < KEYMACRO_NAME_COLUMN && entry[n]) n++;
  while (n > 0 && entry[n - 1] == ' ') n--;
  std::memcpy(name, entry, (size_t)n);
  name[n] = 0;
  const char *rest = (int)std::strlen(entry) > KEYMACRO_NAME_COLUMN
                         ? entry + KEYMACRO_NAME_COLUMN + 1 : "";
  if (*rest == ';') rest++;
  std::snprintf(comment, KEYMACRO_ENTRY, "%s", rest);
}

int KeyMacroLoadNamed(const char *name, int play) {
  char path[WPATH_BUF + 16], error[FILE_ERROR_TEXT_SIZE];
  KeyMacroPath(name, path, (int)sizeof path);
  switch (KeyMacroLoadFile(name)) {
    case KM_READ_FAILED:
      MessageBoxPrintf("キーマクロの読み込み", ASK_ICONEXCLAMATION, "%s\n%s", path,
                       FileErrorText(0, error));
      return 0;
    case KM_TOO_LARGE:
      MessageBoxPrintf("キーマクロの読み込み", ASK_ICONEXCLAMATION, "%s\n%s", path,
                       "キーマクロファイルが大きすぎます");
      return 0;
  }
  if (play && Host.activeDocWindow() && KeyMacroStored()) {
    StartPlaying(1);
    return 1;
  }
  char text[128];
  std::snprintf(text, sizeof text, "キーマクロ %s を読み込みました", name);
  Host.statusSet(text);
  return 1;
}

int KeyMacroSaveNamed(const char *name, const char *comment) {
  if (!name || !*name) {
    Host.beep();
    return 0;
  }
  char path[WPATH_BUF + 16], error[FILE_ERROR_TEXT_SIZE];
  uint32_t bad = 0;
  if (std::strpbrk(name, "*?")) bad = BVERR_INVALID_NAME;
  else if (HasNamePrefix(name)) bad = FILE_ERROR_BAD_NAME;
  else if (KeyMacroPath(name, path, (int)sizeof path)) bad = BVERR_FILENAME_EXCED_RANGE;
  if (bad) {
    MessageBoxPrintf("キーマクロの保存", ASK_ICONEXCLAMATION, "%s\n%s", name,
                     FileErrorText(bad, error));
    return 0;
  }
  if (FileExists(path) &&
      MessageBoxPrintf("キーマクロの保存", ASK_YESNO | ASK_ICONQUESTION,
                       "%s はすでに存在します\n既存キーマクロを置き換えますが?", name) !=
          ANSWER_YES)
    return 0;
  if (!KeyMacroSaveFile(name, comment)) {
    MessageBoxPrintf("キーマクロの保存", ASK_ICONEXCLAMATION, "%s\n%s", path,
                     FileErrorText(SaveFailure ? SaveFailure : BVERR_GEN_FAILURE, error));
    return 0;
  }
  char text[128];
  std::snprintf(text, sizeof text, "キーマクロ %s を保存しました", name);
  Host.statusSet(text);
  return 1;
}

int KeyMacroDeleteNamed(const char *name) {
  char path[WPATH_BUF + 16];
  if (!name || !*name || KeyMacroPath(name, path, (int)sizeof path)) return 0;
  if (MessageBoxPrintf("キーマクロの削除", ASK_YESNO | ASK_ICONQUESTION,
                       "%s\n削除します\nよろしいですか？", path) != ANSWER_YES)
    return 0;
  return DeleteFileToRecycle(path) == 0 ? 1 : 0;
}

// ---- the commands ------------------------------------------------------------------

static void CmdKeyMacroLoad(Document *) {
  char first[1][KEYMACRO_ENTRY];
  if (KeyMacroListFiles(first, 1) == 0) {
    Host.beep();
    Host.statusSet("キーマクロは１つもありません");
    return;
  }
  KeyMacroDialog.loadDialog();
}

static void CmdKeyMacroSave(Document *) {
  if (!KeyMacroStored()) return;
  KeyMacroDialog.saveDialog();
}

void KeyMacroBindCommands() {
  CommandBind(CMD_KeyMacroStart, CmdKeyMacroStart);
  CommandBind(CMD_KeyMacroExec, CmdKeyMacroExec);
  CommandBind(CMD_KeyMacroExecN, CmdKeyMacroExecN);
  CommandBind(CMD_KeyMacroLoad, CmdKeyMacroLoad);
  CommandBind(CMD_KeyMacroSave, CmdKeyMacroSave);
}

void KeyMacroInstallHooks() {
  StoreHook.keyMacroText = RecordTyped;
  FileHook.endKeyMacroRecording = KeyMacroStop;
  SearchHook.stopKeyMacro = StopPlaying;
}
