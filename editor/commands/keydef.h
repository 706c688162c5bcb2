// keydef -- the work behind the key-definition dialogs: editing copies of
// both key tables that replace the live ones on OK, one binding's editing
// state, the lines of the binding and command lists, the usage marks of a
// command (which menu, popup, tool bar or status bar holds it), the listing
// files, and the writer of section "Key" of the key-definition file.  The
// dialogs themselves are in editor/view/win32/keydlg.cpp.
#ifndef BV_KEYDEF_H
#define BV_KEYDEF_H

#include <cstdint>

#include "editor/commands/keyset.h"

enum {
  KEYDEF_VALUE_MAX = 128,     // characters of a text, key-macro file or macro text
  KEYDEF_LABEL_MAX = 20,      // characters of a function-key label
  KEYDEF_LINE = 256,          // bytes of one list line
  KEYDEF_LIST_CAP = 63488,    // bytes a listing file collects at most
  KEYDEF_VALUE_COLUMN = 18,   // where the value starts in a binding line
  KEYDEF_FUNC_ENTRIES = 300,  // entries of the command list at most
};

// ---- the editing copies ------------------------------------------------------

// Copies of both tables (KEY_TABLE_ROWS rows each) with private copies of
// every value and label, sorted as the live tables are.
struct KeyEditTables {
  KeyBinding *keys;
  KeySequence *seqs;
  int changed;  // a row was added, changed or deleted
};
extern KeyEditTables KeyEdit;

int KeyEditBegin();     // 1, or 0 when memory is short (traced; nothing copied)
void KeyEditDiscard();  // frees the copies
// The copies become the live tables (the old rows freed with their strings),
// resolved and sorted; the lookup caches are emptied.
void KeyEditCommit();
int KeyEditKeyCount();  // rows of the key copy before its end row
int KeyEditSeqCount();
// Rows of the combined list: key rows first, then sequence rows.
int KeyEditRowCount();

// One binding being edited.
struct KeyEditState {
  int row;         // combined row, -1 when adding
  int sequence;    // 1: a character sequence
  uint8_t first, second;  // sequence: the characters (upper case)
  uint16_t code;   // key: virtual key + modifiers (KEY_SCROLLBAR included)
  uint16_t mods;   // sequence: modifiers
  uint16_t kind;   // KEY_KIND_*, 0 a command
  int commandIndex;
  char value[KEYDEF_VALUE_MAX * 2 + 1];
  char label[KEYDEF_LABEL_MAX * 2 + 1];
  int keyChanged;  // the key dialog ran and gave a key
};

// Loads combined row `row` (-1: an empty state for adding).
void KeyEditLoad(int row, KeyEditState *s);
// The keys of the state are a binding the reader takes: a sequence needs
// CTRL or MENU and a first character that is a letter, a digit or one of
// "^\[]_@"; a key needs a name of KeyNameTable (SCROLL: one of the six).
int KeyEditKeyValid(const KeyEditState *s);
// Another row of the copies with the same keys and modifiers, -1 none.
int KeyEditSameKeys(const KeyEditState *s);
// The function part is set: a command row, or a non-empty value.
int KeyEditFunctionValid(const KeyEditState *s);
// Writes the state into the copies: appended when adding, rewritten in
// place, or moved to the other table when it changed between a key and a
// sequence; the copies are sorted again.  The combined row it ends up in,
// or -1 when its table is full or memory is short.
int KeyEditStore(const KeyEditState *s);
// The value field shows a tab of a text as "\t" and reads "\t" back as a
// tab; double-byte characters are stepped over whole.
void KeyValueEscapeTabs(const char *value, char *out, int size);
void KeyValueUnescapeTabs(char *text);
// Frees the row's strings and closes the gap.
void KeyEditDelete(int row);

// The keys the key dialog offers: the 45 names of KeyNameTable by their
// Windows names (the arrows as arrow characters; a key Windows has no name
// for as its table name and " ?") and the six scroll-bar actions.
enum { KEY_CHOICE_COUNT = KEY_NAME_COUNT + 6 };
uint16_t KeyChoiceCode(int i);  // virtual key, + KEY_SCROLLBAR for the last six
void KeyChoiceName(int i, char *out, int size);
int KeyChoiceIndex(uint16_t code);  // by virtual key and SCROLL, -1 none

// ---- list lines -----------------------------------------------------------------

// The binding line of the lists (ListKey, the key dialog).  0 and "" for a
// command row whose command is not resolved (not listed).
int KeyBindingListLine(const KeyBinding *row, char *out, int size);
int KeySequenceListLine(const KeySequence *row, char *out, int size);
// Combined row of the copies.
int KeyEditListLine(int row, char *out, int size);
// The same over the live tables (ListKey): row of the combined live list.
int KeyLiveListLine(int row, char *out, int size);
// The keys text of a state as the key dialog shows it ("CTRL KB", "SHIFT F5").
void KeyEditKeysText(const KeyEditState *s, char *out, int size);

// ---- the command list and the usage marks -----------------------------------------

// Usage bits per command id: bits 0-4 the menu-bar menu (from 1), 0x80 on a
// right-button popup, 0x40 on a tool bar, 0x20 on the status bar.
enum { USAGE_MENU = 0x1F, USAGE_POPUP = 0x80, USAGE_TOOL = 0x40, USAGE_STATUS = 0x20 };
enum { USAGE_MAP_SIZE = 5000 };
// Builds the map from the menu definitions; toolIds/statusIds (may be null)
// are the command ids of the tool bars and the status bar.  1, or 0 when
// memory is short.
int CommandUsageBuild(const uint32_t *toolIds, int toolCount, const uint32_t *statusIds,
                      int statusCount);
void CommandUsageFree();
// Appends "<MenuBar%d>", "<Popup>", "<Tool>", "<Status>" for the command id.
void CommandUsageText(uint32_t id, char *text, int size);

// The command rows of category `category` (an index of CommandCategory),
// rows with an empty description left out; their count.
int CommandRowsOfCategory(int category, int *rows, int max);
// "%-22s%s": name and description (the function list of the key dialog).
void CommandChoiceLine(int row, char *out, int size);
// The ListEdit entries: every command with a description, at most
// KEYDEF_FUNC_ENTRIES; rows[] gets their command rows; the count.
int FunctionListRows(int *rows, int max);
// "%-20s %s" of name and description.
void FunctionListLine(int row, char *out, int size);
// The keys bound to the command row (at most limit bytes) and its usage marks.
void CommandKeysAndUsage(int row, char *out, int size, int limit);

// ---- files -------------------------------------------------------------------------

// Lines for a listing file, collected (CR LF each) until their total
// reaches KEYDEF_LIST_CAP, the line that reaches it being the last.
struct ListingText {
  char *text;
  uint32_t length;
};
int ListingBegin(ListingText *t);  // 1, or 0 when memory is short
int ListingAdd(ListingText *t, const char *line);  // 0 once the cap is reached
void ListingFree(ListingText *t);
// Writes the text to path; 1, or 0 when the file could not be made (the
// caller tells the user); a short write is traced.
int ListingWrite(const ListingText *t, const char *path);

// The listing of ListKey ("BVWKEY.TXT") and ListEdit ("BVWFUNC.TXT") lines.
void KeyListingText(ListingText *t);
void FunctionListingText(ListingText *t);

// Results of KeySectionWrite and KeySectionText.
enum {
  KEYWRITE_OK = 0,
  KEYWRITE_TOO_LARGE = 1,  // the file would pass what the profile reader takes
  KEYWRITE_LINE_LONG = 2,  // a binding line would pass the reader's line limit
  KEYWRITE_NO_FILE = 3,    // the key file could not be read
  KEYWRITE_FAILED = 4,     // writing or renaming failed; the old file is whole
};
// The new text of a key file: every line of `old` except the bindings of
// its Key sections (a header "[Key]" in any case, indented or not, up to the
// next line beginning "["), whose comments and lines the reader refuses are
// kept; then "[Key]" with the comments kept, the key rows and the sequence
// rows.  out holds outSize bytes; *outLength its length.
int KeySectionText(const char *old, uint32_t oldLength, const KeyBinding *keys,
                   const KeySequence *seqs, char *out, uint32_t outSize, uint32_t *outLength);
// Rewrites the key file at path with the editing copies through a temporary
// file (the old one becomes ".BAK").  A text the reader would refuse is not
// written and the old file stays as it was.
int KeySectionWrite(const char *path);

// ---- the dialogs (the window side) ------------------------------------------------------

// Binds KeySet, ListKey and ListEdit to their dialogs.
void KeyDialogBind();
// ListEdit with the named command selected (the "#" hand-over).
void ListEditSelect(const char *name);

#endif
