// commands -- the command table (279 named commands), its lookups, and the
// input dispatcher through which every key, character, scroll-bar action and
// command id reaches a command.
//
// The rows are static data (cmdrows.h, cmdtab.cpp).  The handlers are bound
// apart from the rows (CommandBind), so a command whose code is not linked
// into this build is simply unbound: RunCommand refuses it like a disabled
// command (beep, CommandError set) instead of pretending it ran.
#ifndef BV_COMMANDS_H
#define BV_COMMANDS_H

#include <cstdint>

#include "lib/bvcore.h"

struct Document;

// A command's code.  Commands with CMDF_NODOC get a null Document.
typedef void (*CommandHandler)(Document *doc);

// One row of the command table.
struct CommandEntry {
  uint32_t flags;           // category bits (flags & CMDF_CATEGORY) + behaviour bits
  uint32_t id;              // odd, 1001..2731; 0 ends the table
  const char *name;         // key files, menus, key macros, macros
  const char *label;        // at most 6 bytes (function-key buttons)
  const char *description;  // one Japanese line; "" = never enabled
};

// Behaviour and category bits of CommandEntry.flags.
enum : uint32_t {
  CMDF_CATEGORY = 0xF0FF,  // at most one bit of these is set
  CMDF_MOVE = 0x1,         // movement: Shift extends the selection (ShiftSelect)
  CMDF_NODOC = 0x100,      // runs without a document, no snapshot or repaint
  CMDF_EDITS = 0x200,      // changes the text: needs an editable document
  CMDF_SELFREC = 0x400,    // writes its own key-macro step
};

// Row numbers (CMD_<name>) and ids (IDM_<name>) of every command.
enum CommandRowIndex {
#define CMDROW(name, id, flags, label, desc) CMD_##name,
#include "editor/commands/cmdrows.h"
#undef CMDROW
  COMMAND_COUNT
};
enum CommandIdValue : uint32_t {
#define CMDROW(name, id, flags, label, desc) IDM_##name = id,
#include "editor/commands/cmdrows.h"
#undef CMDROW
};
static_assert(COMMAND_COUNT == 279, "the command table holds 279 rows");

// COMMAND_COUNT rows and the end row (all zero, empty texts).
extern const CommandEntry CommandTable[COMMAND_COUNT + 1];

// The categories of the command dialogs, in their order; the last has mask 0
// and takes the rows without category bits.
struct CommandCategoryRow {
  uint32_t mask;
  const char *name;
};
enum { COMMAND_CATEGORY_COUNT = 12 };
extern const CommandCategoryRow CommandCategory[COMMAND_CATEGORY_COUNT];

// Byte sum of each row's name (COMMAND_COUNT + 1 entries, the end row 0);
// null until CommandNameIndexCreate.
extern unsigned char *CommandNameIndex;
int CommandNameIndexCreate();  // 1, or 0 when memory is short
void CommandNameIndexFree();
unsigned char CommandNameSum(const char *name);

// Lookups.  Names match with the first character exact and the rest ASCII
// case-blind.
uint32_t CommandIdByName(const char *name);   // 0 when unknown
int CommandIndexByName(const char *name);     // -1 when unknown
int CommandIndexById(uint32_t id);            // -1 when unknown
const char *CommandName(int row);             // "" for a row out of range

// Handlers: bound at start-up by the modules that own them.
void CommandBind(int row, CommandHandler handler);
CommandHandler CommandHandlerOf(int row);     // null: not built in this program
void CommandBindBuiltins();                   // binds every handler this library links
void EditInstallHooks();  // the typing and key-macro entries of the store records

// Global flags of the command layer.
extern int KeyMacroPlaying;      // a key macro is being played
extern int KeyMacroRecording;    // a key macro is being recorded
extern int MacroRunning;         // the macro library runs a macro
extern int AutoMacrosDisabled;   // MacroDisableAuto
extern int CommandError;         // set when a command is refused ("@Err")
extern int RepaintAfterCommand;  // cleared by a handler that closes its Document
extern int ExitPending;          // FileBVEnd waits for the running input
extern int MacroStatusShown;     // a macro run wrote the status bar

// Settings read by the dispatch (Mode section): Shift with a movement key
// extends the selection; typing replaces the selection.
extern int ShiftSelect;
extern int ReplaceSel;

// Shift, Ctrl, Alt (1 = held) as the dispatch saw them.
struct ModifierStates {
  int shift, ctrl, alt;
};
extern ModifierStates ModifierState;

// The last input that did something, for Repeat.
struct RepeatRecordData {
  uint8_t first, second;  // characters (255 = none)
  int32_t shift, ctrl, alt;
  int32_t key;            // virtual-key code
  int32_t id;             // command id
  int32_t kind;           // 1 character, 2 key, 3 command id
};
extern RepeatRecordData RepeatRecord;

// DispatchInput kinds and service codes.
enum {
  INPUT_KEY = 0,           // virtual-key code
  INPUT_CHAR = 1,          // byte, or lead * 256 + trail
  INPUT_SCROLL = 2,        // 0x800 + virtual-key code
  INPUT_COMMAND = 3,       // command id (6001 and above: macro commands)
  INPUT_BEFORE_EDIT = 100, // make current, snapshot, cursor into view
  INPUT_AFTER_EDIT = 101,  // repaint against the snapshot
  INPUT_MAKE_CURRENT = 102,
  INPUT_CANCEL_PREFIX = 103,
  INPUT_STATUS = 104,
  INPUT_KEYMACRO_STEP = 105,
};

int DispatchInput(WindowRef window, int value, int kind);
int RunCommand(WindowRef window, int code, int row);
int KeyDownDispatch(WindowRef window, int key, int kind, Document **doc);
int CharDispatch(WindowRef window, int ch, Document **doc);
void LastKeyCode(int *first, int *second);
void KeyCachesReset();
void VScrollAction(WindowRef view, int action, int position);
void HScrollAction(WindowRef view, int action);
void CommandRepeat(Document *doc);  // the handler of Repeat
const char *CurrentCommandName();   // the step name of a self-recording command

// The Document copy RunCommand took before the running command.
const Document *CommandSnapshotOf();

// Whether a command may run now (by id, or by row as -(row + 1)); menu is 1
// for menus and buttons, 0 for RunCommand.
int IsCommandEnabled(const Document *doc, int command, int menu);

// Checks the table's own rules (ids odd and unique, names unique, one
// category bit); 0 when they hold, else the first bad row + 1.
int CommandTableCheck();

#endif
