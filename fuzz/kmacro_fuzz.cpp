// kmacro_fuzz -- key macros from both sides.
//
// Input byte 0 even: a recording.  Pairs of bytes record a command name or
// typed text (Shift-JIS pieces, up to a few hundred bytes); the recording is
// then played into a second document.  Checks: every recorded line fits the
// step buffer and ends in CR LF, the commands replay in their order, and the
// document holds exactly the typed text.
//
// Input byte 0 odd: a key-macro file.  The rest is the file's bytes, loaded
// and played a few times.  Checks: a command runs only where a line of the
// file is exactly its name, an argument handler gets a whole line that starts
// with its name and fits the step buffer, playing ends within the number of
// lines, and the document's block table holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/kmacro.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/letter.h"
#include "editor/store/sub.h"
#include "tests/store/editmodel.h"
#include "tests/support/testutil.h"

namespace {

WindowRef const WIN = (WindowRef)0x100;
std::vector<int> Ran;           // rows whose handler ran
std::vector<std::string> Args;  // lines handed to argument handlers
std::string Input;              // the file of mode 2

void Check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "kmacro_fuzz: %s\n", what);
  std::abort();
}

Document *View(WindowRef w) { return w == WIN ? &DocumentTable[0] : nullptr; }
WindowRef Active() { return WIN; }
int NotFrame(WindowRef) { return 0; }
int IsWin(WindowRef w) { return w == WIN; }
int One() { return 1; }
int Yes(int, const Document *) { return 1; }

// One stub per row, so the row is known without a table of closures.
template <int Row>
void Stub(Document *) {
  Ran.push_back(Row);
}
template <int... Rows>
void BindAll(std::integer_sequence<int, Rows...>) {
  // An array, not a fold over the calls: clang limits a fold's nesting to 256.
  static const CommandHandler stubs[] = {Stub<Rows>...};
  int rows[] = {Rows...};
  for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) CommandBind(rows[i], stubs[i]);
}
void ArgStub(Document *, const char *line) { Args.push_back(line); }

// Names that replay as plain commands: not an argument line, not a macro.
bool PlainName(const char *name) {
  if (std::strncmp(name, "Macro", 5) == 0 || std::strncmp(name, "KeyMacro", 8) == 0)
    return false;
  for (const ArgCommand *a = ArgCommands; a->name[0]; a++)
    if (std::strncmp(name, a->name, std::strlen(a->name)) == 0) return false;
  return true;
}

// Rows that the replay will run: enabled now, and not by a state that the
// typed text changes (editing, undo, the last edit).
bool Steady(int row) {
  const CommandEntry &e = CommandTable[row];
  if (e.flags & (CMDF_EDITS | CMDF_SELFREC)) return false;
  switch (e.id) {
    case IDM_Undo: case IDM_UndoUndo: case IDM_MoveLastModify: case IDM_MoveLastJump:
    case IDM_MoveLastJumpList:
      return false;
  }
  Document *doc = (e.flags & CMDF_NODOC) ? nullptr : &DocumentTable[0];
  return IsCommandEnabled(doc, -(row + 1), 0) == 1;
}

bool Up() {
  static std::string dir = TestTempDir("kmacro_fuzz");
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  StoreTestUp(160);
  CommandHost h = {};
  h.viewWindow = View;
  h.activeDocWindow = Active;
  h.isFrameOrClient = NotFrame;
  h.isWindow = IsWin;
  h.frameExists = One;
  h.query = Yes;
  SetCommandHost(&h);
  CommandNameIndexCreate();
  KeyTablesCreate();
  KeyTablesResolve();
  // Every row a stub, but the key-macro commands themselves.
  CommandBindBuiltins();
  static const int own[] = {CMD_KeyMacroStart, CMD_KeyMacroExec, CMD_KeyMacroExecN,
                            CMD_KeyMacroLoad, CMD_KeyMacroSave};
  CommandHandler handlers[5];
  for (int i = 0; i < 5; i++) handlers[i] = CommandHandlerOf(own[i]);
  BindAll(std::make_integer_sequence<int, COMMAND_COUNT>());
  for (int i = 0; i < 5; i++) CommandBind(own[i], handlers[i]);
  for (ArgCommand *a = ArgCommands; a->name[0]; a++) a->handler = ArgStub;
  KeyMacroPlaying = KeyMacroRecording = MacroRunning = 0;
  Ran.clear();
  Args.clear();
  Document *d = &DocumentTable[0];
  if (!OpenModel(d, {{"", 2}})) return false;
  d->windowRows = 20;
  d->firstWindow = WIN;
  PlaceCursor(d, 0, 0);
  return true;
}

void Down() {
  KeyMacroFree();
  KeyMacroPlaying = KeyMacroRecording = 0;
  SetCommandHost(nullptr);
  CommandNameIndexFree();
  KeyTablesDestroy();
  StoreTestDown();
}

int Play(int limit) {
  int steps = 0;
  while (KeyMacroPlaying && steps <= limit) {
    DispatchInput(WIN, 0, INPUT_KEYMACRO_STEP);
    steps++;
  }
  return steps;
}

const char *const Pieces[] = {"a", "Z", " ", "漢", "ｱ", "　", "\\", "表", "xyz", "ー"};

void Recording(const uint8_t *data, size_t size) {
  CommandHandlerOf(CMD_KeyMacroStart)(nullptr);
  std::vector<int> wantRows;
  std::string typed;
  for (size_t i = 1; i + 1 < size && typed.size() < 1500; i += 2) {
    if (data[i] & 1) {
      int row = (data[i] >> 1 | data[i + 1] << 7) % COMMAND_COUNT;
      if (!PlainName(CommandTable[row].name) || !Steady(row)) continue;
      KeyMacroRecordName(CommandTable[row].name);
      wantRows.push_back(row);
    } else {
      std::string text;
      int n = data[i + 1] >= 0xF0 ? 100 : 1 + data[i + 1] % 4;
      for (int k = 0; k < n; k++) text += Pieces[(data[i] >> 1) % 10];
      KeyMacroRecord(1, "%s", text.c_str());
      typed += text;
    }
  }
  KeyMacroStop();
  int length = 0;
  const char *t = KeyMacroText(&length);
  int lines = 0;
  for (int at = 0; at < length; lines++) {
    const char *cr = (const char *)std::memchr(t + at, '\r', (size_t)(length - at));
    Check(cr && cr + 1 < t + length && cr[1] == '\n', "a line without CR LF");
    Check(cr - (t + at) <= KEYMACRO_STEP - 1, "a line longer than the step buffer");
    at = (int)(cr - t) + 2;
  }
  if (!KeyMacroStored()) return;
  CommandHandlerOf(CMD_KeyMacroExec)(nullptr);
  Play(lines + 2);
  Check(!KeyMacroPlaying, "playing did not end");
  Check(Ran == wantRows, "commands replayed differently");
  Check(Args.empty(), "a plain line ran as an argument line");
  MDoc m = ReadModel(&DocumentTable[0]);
  Check(!m.empty() && m[0].text == typed, "typed text replayed differently");
}

// Whole lines of the file (split at CR; an LF after it dropped).
bool IsLineOfInput(const std::string &name) {
  size_t at = 0;
  while (at < Input.size()) {
    size_t cr = Input.find('\r', at);
    if (cr == std::string::npos) return false;  // the last line never runs
    if (Input.compare(at, cr - at, name) == 0 && cr - at == name.size()) return true;
    at = cr + 1;
    if (at < Input.size() && Input[at] == '\n') at++;
  }
  return false;
}

void File(const uint8_t *data, size_t size) {
  Input.assign((const char *)data + 1, size - 1);
  WriteWholeFile(std::string(ProgramDir) + "/F.BKM", Input);
  if (KeyMacroLoadFile("F") != KM_OK || !KeyMacroStored()) return;
  static int count;
  count = 1 + (data[0] >> 1) % 3;
  int lines = 0;
  for (char c : Input) lines += c == '\r';
  KeyMacroDialog.askCount = [](char *text, int size) {
    std::snprintf(text, (size_t)size, "%d", count);
    return 1;
  };
  CommandHandlerOf(CMD_KeyMacroExecN)(nullptr);
  KeyMacroDialog = KeyMacroDialogHooks();
  Play((lines + 1) * count + 2);
  Check(!KeyMacroPlaying, "playing did not end");
  for (int row : Ran) Check(IsLineOfInput(CommandTable[row].name), "a command ran that no line names");
  for (const std::string &line : Args) {
    Check(line.size() <= KEYMACRO_STEP - 1, "an argument line too long");
    bool named = false;
    for (const ArgCommand *a = ArgCommands; a->name[0]; a++)
      named = named || line.compare(0, std::strlen(a->name), a->name) == 0;
    Check(named, "an argument line without its name");
  }
  Document *doc = &DocumentTable[0];
  Check(BlockTableCheck(doc, __LINE__) == 1, "block table broken");
  for (int32_t row = 0; row < (int32_t)doc->totalRows; row++) {
    RowInfo ri;
    Check(GetRows(doc, row, 1, &ri, nullptr) && ri.text, "a row cannot be read");
    Check(CharKindAt(RecText(ri.record), (int)(ri.text - RecText(ri.record))) != 2,
          "a row starts inside a double-byte character");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > 8200) return 0;
  if (!Up()) {
    Down();
    return 0;
  }
  if (data[0] & 1) File(data, size);
  else Recording(data, size);
  Down();
  return 0;
}
