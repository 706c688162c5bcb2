// keyset -- the key tables: KeyBinding for special keys (virtual keys with
// Shift, Ctrl, Alt, or a scroll-bar action) and KeySequence for characters
// typed with Ctrl or Alt, one or two strokes; their built-in defaults; the
// section "Key" of the key-definition file that replaces them; the key texts
// of menus, tooltips and the status bar.
#ifndef BV_KEYSET_H
#define BV_KEYSET_H

#include <cstdint>

struct ProfileHandle;

// Bits of KeyBinding.code and KeySequence.flags.
enum : uint16_t {
  KEY_SHIFT = 0x100,
  KEY_CTRL = 0x200,
  KEY_ALT = 0x400,        // keyword MENU
  KEY_SCROLLBAR = 0x800,  // keyword SCROLL: a scroll-bar action
  KEY_MODIFIERS = 0x700,
  KEY_CODE = 0x1FFF,      // key and modifiers, without the kind
  KEY_KIND_MACRO = 0x2000,
  KEY_KIND_KMFILE = 0x4000,
  KEY_KIND_TEXT = 0x8000,
  KEY_KIND = 0xE000,      // 0: a command
};

// One special-key row.  value: the text, key-macro file name or macro call
// (allocated), null for a command row.  commandIndex: the command-table row;
// for a macro row the negated macro command id once resolved; -1 for text
// and key-macro-file rows.
struct KeyBinding {
  uint16_t code;  // virtual key (low byte) + modifiers + kind; 0 ends the table
  char *value;
  char *label;    // for function-key buttons, allocated; null none
  int16_t commandIndex;
};

// One character row.  A control character is kept as character + 64 with
// Ctrl ("K" with KEY_CTRL for Ctrl+K).
struct KeySequence {
  uint8_t first;   // 0 ends the table
  uint8_t second;  // second stroke, 0 for a single stroke
  char *value;
  uint16_t flags;  // modifiers + kind
  int16_t commandIndex;
};

enum {
  KEY_TABLE_ROWS = 1026,   // rows allocated per table
  KEY_TABLE_LIMIT = 1024,  // rows a key file may write per table
  KEY_NAME_COUNT = 45,
  KEY_LINE_MAX = 500,      // the profile engine's line limit
  KEY_LINE_TOKENS = 10,
};

extern KeyBinding *KeyBindings;    // KEY_TABLE_ROWS rows, null before KeyTablesCreate
extern KeySequence *KeySequences;
extern int KeyBindingRowsWritten;  // rows stored from the key file, per table
extern int KeySequenceRowsWritten;

struct KeyNameEntry {
  char name[11];
  uint16_t key;
};
extern const KeyNameEntry KeyNameTable[KEY_NAME_COUNT + 1];  // ended by key 0

// Start-up and exit.  Create: 1, or 0 when memory is short (traced).
int KeyTablesCreate();
void KeyTablesDestroy();
int KeyBindingCount();   // rows before the end row
int KeySequenceCount();

// Reads every raw line of section "Key" and stores each; a refused line is
// logged as "<path> <line>:<raw line>\r\n" (Host.iniErrorLog).
void KeyDefinitionsLoad(ProfileHandle *profile, const char *path);

// Why a key-definition file gives less than it holds, as lines of the
// start-up error log (Host.iniErrorLog) naming the file and the line: lines
// too long for the reader (a section stops there), lines with control bytes
// (skipped), and a text with none of the file's sections (random bytes, a
// file of another kind).  At most KEY_FILE_PROBLEMS_SHOWN lines are named.
enum { KEY_FILE_PROBLEMS_SHOWN = 20 };
void KeyFileCheck(ProfileHandle *profile, const char *path);
// The line for a key file that exists but cannot be read: error is the file
// layer's error of the failed open (0: none, as for a file too large).
void KeyFileUnreadable(const char *path, uint32_t error);

// Fills the command index of macro rows, then sorts both tables stably (so
// the first of two bindings of one key, in file order, wins).
void KeyTablesResolve();
// Sorts rows in the tables' order (the key dialog's editing copies).
void KeyRowsSort(KeyBinding *keys, int keyCount, KeySequence *seqs, int seqCount);

// One parsed key-definition line.
struct KeyLine {
  int sequence;          // 1: a KeySequence row
  uint16_t code;         // key row: virtual key + modifiers
  uint8_t first, second; // sequence row
  uint16_t flags;        // sequence row: modifiers
  uint16_t kind;         // KEY_KIND_*
  int commandIndex;      // command rows
  char value[KEY_LINE_MAX];
  int hasLabel;
  char label[KEY_LINE_MAX];
};

// Why a line is refused.
enum {
  KEYLINE_OK = 0,
  KEYLINE_NO_KEY,
  KEYLINE_NO_EQUALS,
  KEYLINE_BAD_SCROLL,    // SCROLL with a key that is not a scroll-bar action
  KEYLINE_NO_MODIFIER,   // a sequence without CTRL or MENU, or with SCROLL
  KEYLINE_BAD_COMMAND,   // no value, or a command name not in the table
  KEYLINE_FULL,
  KEYLINE_NO_MEMORY,
};

// Splits a line in place into at most KEY_LINE_TOKENS tokens; returns the count.
int KeyLineSplit(char *line, char **tokens);
// The text of a quoted token: between its quotes, "" standing for one quote.
void KeyTokenUnquote(const char *token, char *out, int size);
// Parses one raw line (any length; only the first KEY_LINE_MAX - 1 bytes count).
int KeyLineParse(const char *raw, KeyLine *out);
// Parses and stores one line; KEYLINE_OK or why it was refused.
int KeyLineStore(const char *raw);
// The key-definition line that reads back as the given row (no CR LF).
void KeyBindingLineText(const KeyBinding *row, char *out, int size);
void KeySequenceLineText(const KeySequence *row, char *out, int size);

// Lookups of the dispatch: the first row with that key and modifiers, -1 none.
int KeyBindingFind(int code);
// The first row with this first character and modifiers whose second
// character is 0 (withPrefix 0) or equals `second` (withPrefix 1); *isPrefix
// tells whether some row needs a second stroke after `first`.
int KeySequenceFind(int first, int second, int modifiers, int withPrefix, int *isPrefix);

// Key texts.
void ModifierText(int code, char *out, int size);
void KeyText(int code, char *out, int size);
void BoundKeysText(int commandIndex, char *out, int size, int limit);
int CommandTipText(uint32_t id, char *text, int size);
void CommandMenuKeyText(uint32_t id, char *out, int size, int usedWidth);

// Questions of the frame's message hook.
int IsHelpKey(int vk);
uint32_t MenuKeyCommand(int vk);

// Checks both tables (end rows within the allocation, kinds known, command
// rows naming a row); 0 when sound, else a number naming the rule.
int KeyTablesCheck();

#endif
