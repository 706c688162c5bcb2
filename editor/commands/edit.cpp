// edit -- the one entry point for input (DispatchInput): keys, characters,
// scroll-bar actions and command ids become a command row, a text to type, a
// key-macro file or a macro, and run through RunCommand, which makes the
// window's Document current, checks the command may run, snapshots the
// Document, calls the handler and repaints what changed.  Also Repeat and the
// scroll-bar actions.
//
// State, all here (one thread, but re-entered: handlers, Repeat, key macros
// and macros dispatch nested inputs):
//   Prefix       -- a two-stroke sequence whose first stroke waits.  States:
//                   idle -> waiting (CharDispatch: a first stroke that only
//                   two-stroke rows name) -> idle (a second stroke, bound or
//                   not; a special key; code 103; code 105; a command id).
//   RepeatRecord -- the last input that did something; each input saves it
//                   to RepeatBackup first and puts it back when it found no
//                   binding.
//   caches       -- the last key code and sequence looked up, with the rows
//                   they matched; emptied whenever the key tables change.
//   Handlers     -- one per command row; null: the command's code is not part
//                   of this program, and the command is refused.
// Invariant: outside DispatchInput, CurrentDocument is null unless the last
// call was code 100 or 102; a dispatch nested in a handler leaves it at that
// handler's Document, so the handler goes on with its own.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/keyset.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/commands/toggle.h"
#include "editor/commands/vkeys.h"
#include "editor/search/search.h"
#include "editor/store/charcmd.h"
#include "editor/store/convert.h"
#include "editor/store/delete.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/hooks.h"
#include "editor/store/marks.h"
#include "editor/store/save.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("edit", 2);

int KeyMacroPlaying;
int KeyMacroRecording;
int MacroRunning;
int AutoMacrosDisabled;
int CommandError;
int RepaintAfterCommand;
int ExitPending;
int MacroStatusShown;
int ShiftSelect;
int ReplaceSel;
ModifierStates ModifierState;
RepeatRecordData RepeatRecord = {255, 255, 0, 0, 0, 0, 0, 0};

static RepeatRecordData RepeatBackup = RepeatRecord;
static int RepeatDepth;  // nesting of Repeat
static int ReplayKind;   // kind being replayed by Repeat, 0 none

static struct {
  int waiting;
  uint8_t first;
  uint16_t modifiers;      // KEY_SHIFT | KEY_CTRL | KEY_ALT
  int imeSaved, imeState;  // the IME state before the prefix closed it
  ModifierStates states;   // Shift, Ctrl, Alt at the first stroke
} Prefix;

static uint8_t LastFirst, LastSecond;

static int CachedKeyCode = -1;       // -1: empty
static int CachedKeyRow;
static int CachedSeqFirst = 255;     // 255: empty
static int CachedSeqSecond, CachedSeqModifiers, CachedSeqRow;

static Document CommandSnapshot;
static int HandlerDepth;            // handlers running (nested dispatch inside them)
static Document *RunningDocument;   // the innermost running handler's Document
static const char *StepName = "";
static CommandHandler Handlers[COMMAND_COUNT];

// ---- handlers ----------------------------------------------------------------

void CommandBind(int row, CommandHandler handler) {
  if (row >= 0 && row < COMMAND_COUNT) Handlers[row] = handler;
}

CommandHandler CommandHandlerOf(int row) {
  return row >= 0 && row < COMMAND_COUNT ? Handlers[row] : nullptr;
}

static void DoNothing(Document *) {}
static void BeepOnly(Document *) { Host.beep(); }

// The file commands report 0 done, 1 failed; like every file command they
// clear CommandError on entry and leave it set on failure ("@Err").
#define FILE_COMMAND(name, call)                 \
  static void Run##name(Document *doc) {         \
    CommandError = 0;                            \
    if (call) CommandError = 1;                  \
  }
FILE_COMMAND(FileSave, FileSave(doc))
FILE_COMMAND(FileSaveQuit, FileSaveQuit(doc))
FILE_COMMAND(FileOriginal, FileOriginal(doc))
FILE_COMMAND(FileAllSave, FileAllSave())
FILE_COMMAND(FileAllSaveEnd, FileAllSaveEnd())
FILE_COMMAND(FileBVEnd, FileBVEnd())
FILE_COMMAND(FileClose, FileCloseWindow(doc))
FILE_COMMAND(FileBackup, FileBackup(doc))
FILE_COMMAND(FileBackupAll, FileBackupAll())
#undef FILE_COMMAND

static void RunTextCompare(Document *) { TextCompare(); }

// The store's commands and the flags they read, bound to their rows.
static void BindStoreCommands() {
  for (const StoreCommand *table :
       {EditingCommands, DeleteCommands, ConvertCommands, MarkCommands, CharCommands}) {
    for (const StoreCommand *r = table; r->name; r++) {
      int row = CommandIndexByName(r->name);
      if (row >= 0) CommandBind(row, r->handler);
    }
  }
  ZenHanClasses = {&ZenHanDigit, &ZenHanAlpha, &ZenHanKigou, &ZenHanSpace, &ZenHanKana};
  CommandBind(CMD_Undo, Undo);
  CommandBind(CMD_UndoUndo, UndoUndo);
  CommandBind(CMD_UndoClear, UndoClear);
  CommandBind(CMD_UndoClearAll, UndoClearAll);
  CommandBind(CMD_TextCompare, RunTextCompare);
  CommandBind(CMD_FileSave, RunFileSave);
  CommandBind(CMD_FileSaveQuit, RunFileSaveQuit);
  CommandBind(CMD_FileOriginal, RunFileOriginal);
  CommandBind(CMD_FileAllSave, RunFileAllSave);
  CommandBind(CMD_FileAllSaveEnd, RunFileAllSaveEnd);
  CommandBind(CMD_FileBVEnd, RunFileBVEnd);
  CommandBind(CMD_FileClose, RunFileClose);
  CommandBind(CMD_FileBackup, RunFileBackup);
  CommandBind(CMD_FileBackupAll, RunFileBackupAll);
  MarkSearchFound = &SearchFound;
  RuleStyle = &Rule;
  FileMacroRunning = &MacroRunning;
  FileExitPending = &ExitPending;
  FileRepaintAfterCommand = &RepaintAfterCommand;
}

void EditInstallHooks() {
  StoreHook.replaceSel = &ReplaceSel;
  KeyMacroInstallHooks();
}

void CommandBindBuiltins() {
  CommandBind(CMD_Dummy, DoNothing);
  CommandBind(CMD_Dummy2, BeepOnly);
  CommandBind(CMD_Repeat, CommandRepeat);
  MacroBindCommands();
  KeyMacroBindCommands();
  ToggleBindCommands();
  BindStoreCommands();
  BindCommandDialogs();
}

const char *CurrentCommandName() { return StepName; }
const Document *CommandSnapshotOf() { return &CommandSnapshot; }

void LastKeyCode(int *first, int *second) {
  *first = LastFirst;
  *second = LastSecond;
}

void KeyCachesReset() {
  CachedKeyCode = -1;
  CachedSeqFirst = 255;
}

// ---- RunCommand ----------------------------------------------------------------

static void PrefixClear(WindowRef window) {
  if (Prefix.waiting && Prefix.imeSaved) Host.imeOpen(window, Prefix.imeState);
  Prefix.waiting = 0;
  Prefix.imeSaved = 0;
}

// A command of a part that this program does not hold: refused like a
// disabled command, with a beep so that the key is not silently dead.
static int RefuseUnbuilt() {
  CommandError = 1;
  Host.beep();
  return 1;
}

// Typing or an editing command in a document that may not be edited: the
// user hears and reads why nothing happened.
static const char ReadOnlyNotice[] = "編集禁止の文書です (編集禁止を切り換えると編集できます)";
static int RefuseReadOnly() {
  CommandError = 1;
  Host.beep();
  Host.statusSet(ReadOnlyNotice);
  Host.statusShow(1);
  return 1;
}

// Calls the handler and records the key-macro step (a self-recording row
// writes its own step under StepName).
static void CallHandler(int row, Document *doc) {
  bool selfRecords = (CommandTable[row].flags & CMDF_SELFREC) != 0;
  if (KeyMacroRecording) StepName = selfRecords ? CommandTable[row].name : "";
  Document *outer = RunningDocument;
  RunningDocument = doc;
  HandlerDepth++;
  Handlers[row](doc);
  HandlerDepth--;
  RunningDocument = outer;
  if (KeyMacroRecording && !selfRecords) Host.keyMacroRecord(CommandTable[row].name);
}

static int RunCommandDoc(WindowRef window, int code, int row, Document **docOut) {
  *docOut = nullptr;
  bool command = row >= 0 && row < COMMAND_COUNT;
  if (row >= COMMAND_COUNT) return 0;
  // While a key macro plays, only its own steps, KeyMacroExec and macros run.
  if (command && KeyMacroPlaying && code != INPUT_KEYMACRO_STEP && row != CMD_KeyMacroExec &&
      !MacroRunning)
    return 0;
  CurrentDocument = nullptr;

  if (command && (CommandTable[row].flags & CMDF_NODOC)) {
    if (!IsCommandEnabled(nullptr, -(row + 1), 0)) {
      CommandError = 1;
    } else if (!Handlers[row]) {
      RefuseUnbuilt();
    } else {
      CallHandler(row, nullptr);
      Host.refreshStatusPosition();
    }
    return 1;
  }

  if (!window) return 0;
  if (Host.isFrameOrClient(window)) return code == INPUT_MAKE_CURRENT ? 0 : command ? 1 : 0;

  WindowRef active = Host.activeDocWindow();
  Document *doc = Host.viewWindow(window);
  CurrentDocument = doc;
  if (!doc) {
    Host.debugLine("x3");
    return 0;
  }
  *docOut = doc;
  if (command && !IsCommandEnabled(doc, -(row + 1), 0)) {
    if (doc->readOnly && (CommandTable[row].flags & CMDF_EDITS)) return RefuseReadOnly();
    CommandError = 1;
    return 1;
  }
  if (command && !Handlers[row]) return RefuseUnbuilt();
  if (code != INPUT_AFTER_EDIT && code != INPUT_MAKE_CURRENT && code != INPUT_CANCEL_PREFIX)
    CommandSnapshot = *doc;
  if (doc->windowRows == 0) return 0;

  int result = 0;
  switch (code) {
    case INPUT_KEY: case INPUT_CHAR: case INPUT_SCROLL: case INPUT_COMMAND:
    case INPUT_KEYMACRO_STEP:
      RepaintAfterCommand = 1;
      Host.scrollCursorIntoView(doc);
      if (command) {
        if (!Host.macroOwnsStatus()) Host.statusClear(KeyMacroPlaying ? 0 : 1);
        Document before = CommandSnapshot;  // a nested dispatch takes its own
        CallHandler(row, doc);
        CommandSnapshot = before;
        result = 1;
      }
      break;
    case INPUT_BEFORE_EDIT:
      Host.scrollCursorIntoView(doc);
      return 1;
    case INPUT_AFTER_EDIT:
      RepaintAfterCommand = 1;
      result = 1;
      break;
    case INPUT_MAKE_CURRENT:
      return 1;
    default:
      break;
  }
  if (Host.activeDocWindow() == active && RepaintAfterCommand) {
    Host.makeCursorVisible(doc, 0);
    Host.refreshStatusPosition();
    if (doc->selectionState || Host.query(Q_CURSOR_UNDERLINE, doc))
      Host.repaintChangedRows(doc, &CommandSnapshot);
  }
  return result;
}

int RunCommand(WindowRef window, int code, int row) {
  Document *doc;
  return RunCommandDoc(window, code, row, &doc);
}

// ---- typing and bound values ---------------------------------------------------

// Types text (n bytes; n 1 through TypeChar) as one input of its own.
static int TypeInput(WindowRef window, const char *text, int n, Document **docOut) {
  if (!RunCommandDoc(window, INPUT_BEFORE_EDIT, -1, docOut) || !*docOut) return 0;
  Document *doc = *docOut;
  if (doc->readOnly && doc->kind == DOC_KIND_FILE) return RefuseReadOnly();
  if (ReplaceSel) Host.deleteSelectionForTyping(doc);
  if (n == 1) Host.typeChar(doc, (unsigned char)text[0]);
  else Host.typeText(doc, text, n);
  doc->undoGrouping = 0;  // the next typing starts a new undo step
  Document *after;
  return RunCommandDoc(window, INPUT_AFTER_EDIT, -1, &after);
}

// Runs what a key row or sequence row is bound to.
static int RunBound(WindowRef window, uint16_t kind, const char *value, int index, int code,
                    Document **docOut) {
  switch (kind) {
    case KEY_KIND_TEXT: {
      int n = value ? (int)std::strlen(value) : 0;
      if (n) TypeInput(window, value, n, docOut);
      return 1;
    }
    case KEY_KIND_KMFILE:
      Host.runKeyMacroFile(value ? value : "");
      return 1;
    case KEY_KIND_MACRO:
      Host.runMacroSpec(value ? value : "");
      return 1;
    default:
      return RunCommandDoc(window, code, index, docOut);
  }
}

static bool IsMovementRow(uint16_t kind, int index) {
  return kind == 0 && index >= 0 && index < COMMAND_COUNT &&
         (CommandTable[index].flags & CMDF_MOVE);
}

// ---- special keys -------------------------------------------------------------

static int BindingLookup(int code) {
  if (code == CachedKeyCode) return CachedKeyRow;
  int row = KeyBindingFind(code);
  if (row >= 0) {
    CachedKeyCode = code;
    CachedKeyRow = row;
  }
  return row;
}

static void ReadModifiers() {
  ModifierState.shift = Host.keyHeld(VKEY_SHIFT);
  ModifierState.ctrl = Host.keyHeld(VKEY_CONTROL);
  ModifierState.alt = Host.keyHeld(VKEY_MENU);
}

static void StatesFromRecord() {
  ModifierState = {RepeatRecord.shift, RepeatRecord.ctrl, RepeatRecord.alt};
}

static bool ModifiersCount(int vk) {
  return vk == 8 || vk == 9 || vk == 13 || vk == 27 || (vk >= 32 && vk <= 40) ||
         (vk >= 45 && vk <= 47) || (vk >= VKEY_F1 && vk <= VKEY_F24);
}

// Vertical writing turns the arrows: the text's "down" is the screen's left.
static int TurnArrow(int vk) {
  switch (vk) {
    case VKEY_LEFT: return VKEY_DOWN;
    case VKEY_UP: return VKEY_LEFT;
    case VKEY_RIGHT: return VKEY_UP;
    case VKEY_DOWN: return VKEY_RIGHT;
  }
  return vk;
}

int KeyDownDispatch(WindowRef window, int key, int kind, Document **docOut) {
  Document *unused;
  if (!docOut) docOut = &unused;
  *docOut = nullptr;
  if (!window && key == 0) {
    CachedKeyCode = -1;
    return 1;
  }
  RepeatBackup = RepeatRecord;
  if (!ReplayKind) {
    ReadModifiers();
    RepeatRecord.shift = ModifierState.shift;
    RepeatRecord.ctrl = ModifierState.ctrl;
    RepeatRecord.alt = ModifierState.alt;
    RepeatRecord.key = key;
    RepeatRecord.kind = 2;
  } else {
    StatesFromRecord();
  }

  int vk = key & 0xFF, code = key & (0xFF | KEY_SCROLLBAR);
  bool shiftFirst = false;  // ShiftSelect: try without Shift first
  if (ModifiersCount(vk)) {
    // Only arrow keys turn; a scroll-bar code was already turned by VScrollAction.
    if (vk >= VKEY_LEFT && vk <= VKEY_DOWN && !(key & KEY_SCROLLBAR)) {
      Document *doc = Host.viewWindow(window);
      if (doc && doc->vertical) code = (code & ~0xFF) | TurnArrow(vk);
    }
    if (ModifierState.ctrl) code |= KEY_CTRL;
    if (ModifierState.alt) code |= KEY_ALT;
    if (ModifierState.shift) {
      if (ShiftSelect) shiftFirst = true;
      else code |= KEY_SHIFT;
    }
  }

  int row = BindingLookup(code);
  if (shiftFirst) {
    bool movement = row >= 0 && IsMovementRow(KeyBindings[row].code & KEY_KIND,
                                              KeyBindings[row].commandIndex);
    if (!movement) row = BindingLookup(code | KEY_SHIFT);
  }
  if (row < 0) {
    RepeatRecord = RepeatBackup;
    return 0;
  }
  const KeyBinding &b = KeyBindings[row];
  return RunBound(window, b.code & KEY_KIND, b.value, b.commandIndex, kind, docOut);
}

// ---- characters ------------------------------------------------------------------

// The cache keeps a second stroke as 0x100 + character, so that a single
// stroke (0) never answers for a second stroke.
static int SequenceLookup(int first, int second, int modifiers, int withPrefix, int *isPrefix) {
  *isPrefix = 0;
  int key = withPrefix ? 0x100 + second : 0;
  if (first == CachedSeqFirst && key == CachedSeqSecond && modifiers == CachedSeqModifiers)
    return CachedSeqRow;
  int row = KeySequenceFind(first, second, modifiers, withPrefix, isPrefix);
  if (row >= 0) {
    CachedSeqFirst = first;
    CachedSeqSecond = key;
    CachedSeqModifiers = modifiers;
    CachedSeqRow = row;
  }
  return row;
}

// Whether a character arriving here can stand as typed text.
static bool IsWholeCharacter(int ch) {
  if (ch < 256) return !IsSjisLead((unsigned char)ch) && ch < 0xFD;
  return ch < 0x10000 && IsSjisLead((unsigned char)(ch >> 8)) &&
         IsSjisTrail((unsigned char)(ch & 0xFF));
}

static int TypeCharacter(WindowRef window, int ch, Document **docOut) {
  char text[2];
  int n = 0;
  if (ch >= 256) text[n++] = (char)(ch >> 8);
  text[n++] = (char)ch;
  return TypeInput(window, text, n, docOut);
}

int CharDispatch(WindowRef window, int ch, Document **docOut) {
  Document *unused;
  if (!docOut) docOut = &unused;
  *docOut = nullptr;
  RepeatBackup = RepeatRecord;
  if (!ReplayKind) {
    if (ch < 0 || !IsWholeCharacter(ch)) return 0;
    ReadModifiers();
    if (!Prefix.waiting) Prefix.states = ModifierState;
    RepeatRecord.shift = Prefix.states.shift;
    RepeatRecord.ctrl = Prefix.states.ctrl;
    RepeatRecord.alt = Prefix.states.alt;
    RepeatRecord.kind = 1;
    RepeatRecord.first = RepeatRecord.second = 255;
  } else {
    StatesFromRecord();
  }

  int modifiers = (ModifierState.ctrl ? KEY_CTRL : 0) | (ModifierState.alt ? KEY_ALT : 0);
  bool shift = ModifierState.shift != 0, shiftFirst = shift && ShiftSelect;
  if (shift && !shiftFirst) modifiers |= KEY_SHIFT;
  int c = ch;
  if (c < 32) {
    c += 64;
    modifiers |= KEY_CTRL;
    ModifierState.ctrl = 1;
    if (!ReplayKind && !Prefix.waiting) {  // a replay must see Ctrl too
      Prefix.states.ctrl = 1;
      RepeatRecord.ctrl = 1;
    }
  } else if (c < 256 && (modifiers & (KEY_CTRL | KEY_ALT))) {
    // looked up as it is
  } else if (Prefix.waiting) {
    if (c >= 'a' && c <= 'z') c -= 32;
  } else {
    RepeatRecord = RepeatBackup;  // typed text is not repeated
    if (KeyMacroPlaying) return 0;
    return TypeCharacter(window, ch, docOut);
  }

  // With a waiting prefix the typed character is the second stroke.
  int withPrefix = Prefix.waiting, isPrefix = 0;
  int first = withPrefix ? Prefix.first : c;
  int second = withPrefix ? (c < 256 ? c : 0) : 0;
  if (withPrefix) {
    modifiers = Prefix.modifiers;
    shiftFirst = false;
  }
  int row = SequenceLookup(first, second, modifiers, withPrefix, &isPrefix);
  if (shiftFirst) {
    bool movement = row >= 0 && IsMovementRow(KeySequences[row].flags & KEY_KIND,
                                              KeySequences[row].commandIndex);
    if (!movement) {
      modifiers |= KEY_SHIFT;
      CachedSeqFirst = 255;
      row = SequenceLookup(first, second, modifiers, withPrefix, &isPrefix);
    }
  }

  if (row >= 0) {
    RepeatRecord.first = (uint8_t)first;
    RepeatRecord.second = (uint8_t)(withPrefix ? second : 0);
    if (withPrefix) PrefixClear(window);
    LastFirst = (uint8_t)first;
    LastSecond = (uint8_t)(withPrefix ? second : 0);
    Host.statusClear(1);
    const KeySequence &s = KeySequences[row];
    return RunBound(window, s.flags & KEY_KIND, s.value, s.commandIndex, INPUT_CHAR, docOut);
  }
  RepeatRecord = RepeatBackup;
  if (!isPrefix) return 0;
  if (withPrefix) {  // a second stroke that no row names: both strokes are dropped
    PrefixClear(window);
    return 1;
  }
  Prefix.waiting = 1;
  Prefix.first = (uint8_t)first;
  Prefix.modifiers = (uint16_t)modifiers;
  Prefix.imeState = Host.imeOpen(window, 0);
  Prefix.imeSaved = 1;
  return 1;
}

// ---- DispatchInput ---------------------------------------------------------------

// The waiting first stroke, shown in the status bar.
static void ShowPrefix() {
  char text[128];
  if (Prefix.modifiers == KEY_CTRL && Prefix.first == '[') {
    Host.keyNameText(VKEY_ESCAPE, text, sizeof text);
  } else {
    ModifierText(Prefix.modifiers, text, sizeof text - 2);
    size_t n = std::strlen(text);
    int c = Prefix.first;
    text[n] = (char)(c >= 'a' && c <= 'z' ? c - 32 : c);
    text[n + 1] = 0;
  }
  Host.statusSet(text);
}

// Step 2: the auto-macro hooks may take the input or change it.
static bool AutoHooksTake(int *value, int kind) {
  if (AutoMacrosDisabled || Prefix.waiting) return false;
  int r;
  if (kind == INPUT_CHAR) {
    int v = *value;
    if (Host.keyHeld(VKEY_CONTROL) && v >= 'A' && v <= 'Z') v -= 64;
    r = Host.autoKey(v);
  } else if (kind == INPUT_KEY) {
    r = Host.autoVKey(*value);
  } else {
    return false;
  }
  if (r == -1) return true;
  *value = r;
  return false;
}

// What the current Document returns to when a dispatch ends.
static Document *DocumentAfterDispatch() { return HandlerDepth ? RunningDocument : nullptr; }

int DispatchInput(WindowRef window, int value, int kind) {
  // A disk question of the text store is on screen, asked from inside an
  // edit or a read: input that its message loop lets through (a posted
  // command, a timer's key-macro step) would run on half-done work.
  if (DiskBusyFlag) {
    Host.beep();
    return 1;
  }
  MacroStatusShown = 0;
  if (kind != INPUT_BEFORE_EDIT && kind != INPUT_AFTER_EDIT && kind != INPUT_MAKE_CURRENT)
    Host.statusClear(0);
  if (AutoHooksTake(&value, kind)) return 1;
  ModifierState = {0, 0, 0};

  if (kind == INPUT_CANCEL_PREFIX) {
    RunCommand(window, INPUT_MAKE_CURRENT, -1);
    PrefixClear(window);
    Host.statusClear(1);
    CurrentDocument = DocumentAfterDispatch();
    return 0;
  }

  LastSecond = 0;
  Document *doc = nullptr;
  int result = 0;
  bool skipCurrent = false;  // code 104 goes straight to the status display
  switch (kind) {
    case INPUT_KEY:
    case INPUT_SCROLL:
      if (Prefix.waiting) {  // a special key cancels the prefix and is dropped
        PrefixClear(window);
        result = 1;
      } else {
        result = KeyDownDispatch(window, value, kind, &doc);
      }
      break;
    case INPUT_CHAR:
      if (value == 32) result = KeyDownDispatch(window, 32, 0, &doc);
      if (!result) result = CharDispatch(window, value, &doc);
      break;
    case INPUT_COMMAND: {
      if (!MacroRunning) {
        RepeatBackup = RepeatRecord;
        RepeatRecord.id = value;
        RepeatRecord.kind = 3;
      }
      PrefixClear(window);
      if (value >= 6001) {
        result = Host.runMacroCommand(window, value);
        break;
      }
      int row = CommandIndexById((uint32_t)value);
      if (row < 0) {
        if (!MacroRunning) RepeatRecord = RepeatBackup;
      } else {
        result = RunCommandDoc(window, INPUT_COMMAND, row, &doc);
      }
      break;
    }
    case INPUT_BEFORE_EDIT:
    case INPUT_MAKE_CURRENT:
      return RunCommand(window, kind, -1);  // the Document stays current
    case INPUT_AFTER_EDIT:
    case INPUT_STATUS:
      result = RunCommandDoc(window, kind, -1, &doc);
      skipCurrent = kind == INPUT_STATUS;
      break;
    case INPUT_KEYMACRO_STEP:
      PrefixClear(window);
      result = Host.keyMacroStep(window);
      doc = CurrentDocument;
      break;
    default:
      CurrentDocument = DocumentAfterDispatch();
      return 0;
  }

  if (!doc && !skipCurrent) {
    if (!Host.frameExists()) {
      CurrentDocument = DocumentAfterDispatch();
      return result;
    }
    if (window && Host.isWindow(window)) RunCommandDoc(window, INPUT_MAKE_CURRENT, -1, &doc);
  }
  if (!Host.statusPending() && Prefix.waiting && !ReplayKind) ShowPrefix();
  bool helpKeyword = kind == INPUT_COMMAND && value == (int)IDM_HelpKeywordFile;
  if (!KeyMacroPlaying && kind != INPUT_AFTER_EDIT && !helpKeyword && Host.frameExists() &&
      !MacroStatusShown)
    Host.statusShow(Host.statusPending());

  CurrentDocument = DocumentAfterDispatch();
  if (doc && RepaintAfterCommand && !doc->noImmediateRepaint) Host.updateWindow(doc->firstWindow);
  // A command that closed the document's window freed its text: nothing to compact.
  if (doc && doc->firstWindow && doc->editCounter > 100 && doc->editCounter % 50 == 0)
    Host.compactBlocks(doc);
  if (ExitPending && !MacroRunning) {
    ExitPending = 0;
    if (Handlers[CMD_FileBVEnd]) Handlers[CMD_FileBVEnd](nullptr);
  }
  return result;
}

// ---- Repeat ------------------------------------------------------------------------

void CommandRepeat(Document *) {
  if (RepeatDepth) {
    Host.beep();
    return;
  }
  RepeatDepth++;
  RepeatRecord = RepeatBackup;  // the Repeat input itself is not repeated
  WindowRef target = Host.activeDocWindow();
  if (!target) target = Host.mdiClient();
  RepeatRecordData r = RepeatRecord;
  ReplayKind = r.kind;
  switch (r.kind) {
    case 1:
      if (r.first == 255) break;
      DispatchInput(target, r.first, INPUT_CHAR);
      if (r.second != 0 && r.second != 255) DispatchInput(target, r.second, INPUT_CHAR);
      break;
    case 2:
      DispatchInput(target, r.key, INPUT_KEY);
      break;
    case 3:
      DispatchInput(target, r.id, INPUT_COMMAND);
      break;
  }
  ReplayKind = 0;
  RepeatDepth--;
}

// ---- scroll bars ---------------------------------------------------------------------

// The thumb position as a position along the text (vertical writing runs the
// bar the other way).
static int32_t MirroredPosition(const Document *doc, int position) {
  if (!doc->vertical) return position;
  int32_t p = 1000 - position;
  if (Host.newShell()) p -= doc->vPage;
  return p < 0 ? 0 : p;
}

// position per mille of n, in 64 bits: n may pass two million rows.
static int32_t PerMille(int32_t position, int64_t n) {
  return (int32_t)((int64_t)position * n / 1000);
}

static void ThumbPosition(WindowRef view, Document *doc, int position) {
  if (doc->fullyRead) return;
  int32_t pos = MirroredPosition(doc, position);
  DispatchInput(view, 0, INPUT_BEFORE_EDIT);
  Host.setRedraw(view, 0);
  int32_t target = PerMille(pos, Host.estimatedLines(doc));
  for (int pass = 0; pass < 5; pass++) {  // reading more changes the estimate
    Host.gotoRow(doc, target, 0x8002);
    int32_t next = PerMille(pos, Host.estimatedLines(doc));
    if (next == target) break;
    target = next;
  }
  Host.gotoRow(doc, target, 0x8002);
  DispatchInput(view, 0, INPUT_AFTER_EDIT);
  Host.setRedraw(view, 1);
  Host.invalidate(view);
}

static void ThumbTrack(WindowRef view, Document *doc, int position) {
  if (!doc->fullyRead) return;
  int64_t total = doc->totalRows, rows = doc->windowRows;
  if (total < rows) {
    if (doc->topRow != 0) {
      doc->topRow = 0;
      Host.invalidate(view);
    }
    return;
  }
  if (position == Host.scrollBarPos(view)) return;
  int32_t pos = MirroredPosition(doc, position);
  DispatchInput(view, 0, INPUT_BEFORE_EDIT);
  int64_t top = Host.newShell() ? PerMille(pos, total + rows / 3) : PerMille(pos, total - rows);
  if (top > total - rows) top = total - rows;
  if (top < 0) top = 0;
  int64_t cursor = top + (doc->cursorRow - doc->topRow);
  if (cursor >= total) cursor = total - 1;
  if (cursor < 0) cursor = 0;
  doc->topRow = (int32_t)top;
  doc->cursorRow = (int32_t)cursor;
  Host.invalidate(view);
  DispatchInput(view, 0, INPUT_AFTER_EDIT);
}

void VScrollAction(WindowRef view, int action, int position) {
  Document *doc = Host.viewWindow(view);
  if (!doc) return;
  int up = VKEY_UP, down = VKEY_DOWN, prior = VKEY_PRIOR, next = VKEY_NEXT;
  if (doc->vertical) {
    up = VKEY_DOWN, down = VKEY_UP, prior = VKEY_NEXT, next = VKEY_PRIOR;
  }
  switch (action) {
    case SBA_LINEUP: DispatchInput(view, KEY_SCROLLBAR + up, INPUT_SCROLL); break;
    case SBA_LINEDOWN: DispatchInput(view, KEY_SCROLLBAR + down, INPUT_SCROLL); break;
    case SBA_PAGEUP: DispatchInput(view, KEY_SCROLLBAR + prior, INPUT_SCROLL); break;
    case SBA_PAGEDOWN: DispatchInput(view, KEY_SCROLLBAR + next, INPUT_SCROLL); break;
    case SBA_THUMBPOSITION: ThumbPosition(view, doc, position); break;
    case SBA_THUMBTRACK: ThumbTrack(view, doc, position); break;
  }
}

void HScrollAction(WindowRef view, int action) {
  if (action == SBA_LINEUP || action == SBA_PAGEUP)
    DispatchInput(view, KEY_SCROLLBAR + VKEY_LEFT, INPUT_SCROLL);
  else if (action == SBA_LINEDOWN || action == SBA_PAGEDOWN)
    DispatchInput(view, KEY_SCROLLBAR + VKEY_RIGHT, INPUT_SCROLL);
}
