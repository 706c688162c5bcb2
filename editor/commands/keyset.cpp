// keyset -- the two key tables, their defaults, the key-name table, and the
// reading of section "Key" of the key-definition file.
// Invariants (checked by KeyTablesCheck):
//   (1) each table has an end row (code or first character 0) within its
//       KEY_TABLE_ROWS rows; only rows before it count;
//   (2) a command row (kind 0) names a row of the command table;
//   (3) only rows stored from the key file own their value and label; default
//       rows have neither.
// A key line binds its command by row number, taken when the line is parsed:
// several commands share one handler (ExecCommand1..10, MenuBar1..9), so a
// handler could not tell them apart again.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/vkeys.h"
#include "editor/store/error.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wstr.h"
#include "lib/yerror.h"
#include "lib/yprofile.h"

// Holds the editor's key bindings in two heap tables, one for named keys and one for typed
// characters, and turns key-file lines into rows and rows back into lines. KeyTablesCreate comes
// first and fills in the defaults; KeyDefinitionsLoad then sends each line through KeyLineStore,
// which parses it and writes a row, and KeyTablesResolve registers macros and sorts. Lookups scan
// from the top and take the first match, so row order decides between duplicates. The tables and
// their two write counters are globals that these functions share.
MODULE_ID("keyset", 2);

KeyBinding *KeyBindings;
KeySequence *KeySequences;
// Also the index where KeyLineStore puts the next row. While it is 0 the table still holds its
// defaults, so it is not the row count; KeyBindingCount gives that.
int KeyBindingRowsWritten;
int KeySequenceRowsWritten;

// Searched in both directions: name to code when parsing, code to name when writing. The entry
// with key 0 ends both loops. The longest name, NONCONVERT, has 10 characters and exactly fills
// name[11] with its terminator.
const KeyNameEntry KeyNameTable[KEY_NAME_COUNT + 1] = {
    {"BACK", 8},     {"TAB", 9},       {"CLEAR", 12},      {"RETURN", 13},
    {"KANJI", 25},   {"ESCAPE", 27},   {"CONVERT", 28},    {"NONCONVERT", 29},
    {"SPACE", 32},   {"PRIOR", 33},    {"NEXT", 34},       {"END", 35},
    {"HOME", 36},    {"LEFT", 37},     {"UP", 38},         {"RIGHT", 39},
    {"DOWN", 40},    {"INSERT", 45},   {"DELETE", 46},     {"HELP", 47},
    {"SCROLL", 145}, {"F1", 112},      {"F2", 113},        {"F3", 114},
    {"F4", 115},     {"F5", 116},      {"F6", 117},        {"F7", 118},
    {"F8", 119},     {"F9", 120},      {"F10", 121},       {"F11", 122},
    {"F12", 123},    {"F13", 124},     {"F14", 125},       {"F15", 126},
    {"F16", 127},    {"F17", 128},     {"F18", 129},       {"F19", 130},
    {"F20", 131},    {"F21", 132},     {"F22", 133},       {"F23", 134},
    {"F24", 135},    {"", 0},
};
static_assert(sizeof(KeyNameTable) / sizeof(KeyNameTable[0]) == KEY_NAME_COUNT + 1,
              "45 key names and the end entry");

// The names SCROLL accepts: the six scroll-bar actions.
static const char ScrollNames[6][6] = {"PRIOR", "NEXT", "UP", "DOWN", "RIGHT", "LEFT"};

// Short forms that keep the default tables readable. S | 116 is 0x100 + 0x74 = 0x174, F5 with
// Shift.
enum { S = KEY_SHIFT, C = KEY_CTRL, M = KEY_ALT, SB = KEY_SCROLLBAR };

// Columns: key code with modifiers, command row.
static const struct { uint16_t code; int16_t row; } DefaultBindings[] = {
    {VKEY_UP, CMD_MoveUpChar},                  {C | VKEY_UP, CMD_ScrollUpLine},
    {S | VKEY_UP, CMD_ScrollUp2Line},           {VKEY_DOWN, CMD_MoveDownChar},
    {C | VKEY_DOWN, CMD_ScrollDownLine},        {S | VKEY_DOWN, CMD_ScrollDown2Line},
    {VKEY_RIGHT, CMD_MoveRightChar},            {S | VKEY_RIGHT, CMD_MoveRightLine},
    {VKEY_LEFT, CMD_MoveLeftChar},              {S | VKEY_LEFT, CMD_MoveLeftLine},
    {VKEY_PRIOR, CMD_ScrollUpHalfPage},         {S | VKEY_PRIOR, CMD_ScrollUpPage},
    {C | VKEY_PRIOR, CMD_ScrollRight},          {VKEY_NEXT, CMD_ScrollDownHalfPage},
    {S | VKEY_NEXT, CMD_ScrollDownPage},        {C | VKEY_NEXT, CMD_ScrollLeft},
    {SB | VKEY_PRIOR, CMD_ScrollUpPage},        {SB | VKEY_NEXT, CMD_ScrollDownPage},
    {SB | VKEY_UP, CMD_ScrollUp2Line},          {SB | VKEY_DOWN, CMD_ScrollDown2Line},
    {SB | VKEY_RIGHT, CMD_ScrollRight},         {SB | VKEY_LEFT, CMD_ScrollLeft},
    {VKEY_TAB, CMD_CharTab},                    {VKEY_BACK, CMD_DeleteBack},
    {S | VKEY_BACK, CMD_DeleteBack},            {C | VKEY_BACK, CMD_DeleteBack},
    {VKEY_RETURN, CMD_CharReturn},              {S | VKEY_RETURN, CMD_CharReturn},
    {C | VKEY_RETURN, CMD_CharReturn},          {VKEY_HOME, CMD_WindowChange},
    {S | VKEY_HOME, CMD_WindowNext},            {VKEY_INSERT, CMD_ModeInsert},
    {VKEY_DELETE, CMD_DeleteChar},              {116, CMD_SearchRepeatDown},
    {S | 116, CMD_SearchRepeatUp},              {113, CMD_FileList},
    {S | 113, CMD_FileLastList},                {S | 112, CMD_ModeSetFormat},
    {C | 112, CMD_ModeSetAllWindow},            {117, CMD_BlockSelect},
    {S | 117, CMD_BlockBoxSelect},              {118, CMD_BlockCut},
    {119, CMD_BlockCopy},                       {S | 118, CMD_BlockCutAppend},
    {S | 119, CMD_BlockCopyAppend},             {120, CMD_BlockPaste},
    {S | 120, CMD_BlockBoxPaste},               {121, CMD_TagJump},
    {S | 121, CMD_TagJumpDirect},               {C | 121, CMD_CharLine},
    {125, CMD_SearchBracketDown},               {126, CMD_SearchBracketUp},
    {124, CMD_ListFunction},                    {S | 124, CMD_ListPreprocessor},
    {C | 119, CMD_MarkToggle},                  {S | 125, CMD_ModifySearchDown},
    {S | 126, CMD_ModifySearchUp},              {M | 112, CMD_ListFunction},
    {M | VKEY_BACK, CMD_Undo},                  {M | VKEY_INSERT, CMD_UndoUndo},
};
// The count must stay below KEY_TABLE_ROWS, because KeyTablesCreate writes no end row of its own
// and relies on a zeroed row after the last default.
static_assert(sizeof(DefaultBindings) / sizeof(DefaultBindings[0]) == 60, "60 default keys");

// Columns: first character, second character (0: one stroke), modifiers, command row.
static const struct { uint8_t first, second; uint16_t flags; int16_t row; } DefaultSequences[] = {
    {'1', 0, C, CMD_Help1},             {'2', 0, C, CMD_Help2},
    {'3', 0, C, CMD_Help3},             {'4', 0, C, CMD_Help4},
    {'5', 0, C, CMD_Help5},             {'1', 0, C | S, CMD_HelpOnCursor1},
    {'2', 0, C | S, CMD_HelpOnCursor2}, {'3', 0, C | S, CMD_HelpOnCursor3},
    {'4', 0, C | S, CMD_HelpOnCursor4}, {'5', 0, C | S, CMD_HelpOnCursor5},
    {'@', 0, C, CMD_KeyMacroStart},     {'A', 0, C, CMD_MoveLeftWord},
    {'C', 0, C, CMD_ScrollDownPage},    {'D', 0, C, CMD_MoveRightChar},
    {'E', 0, C, CMD_MoveUpChar},        {'F', 0, C, CMD_MoveRightWord},
    {'G', 0, C, CMD_DeleteChar},        {'H', 0, C, CMD_DeleteBack},
    {'I', 0, C, CMD_CharTab},           {'K', 'B', C, CMD_BlockSelect},
    {'K', 'C', C, CMD_BlockPaste},      {'K', 'K', C, CMD_BlockCopy},
    {'K', 'N', C, CMD_FileOpen},        {'K', 'O', C, CMD_FileOriginal},
    {'K', 'Q', C, CMD_FileClose},       {'K', 'S', C, CMD_FileSave},
    {'K', 'X', C, CMD_FileSaveQuit},    {'K', 'Y', C, CMD_BlockCut},
    {'K', '"', C, CMD_BlockToCapital},  {'K', '\'', C, CMD_BlockToSmall},
    {'L', 0, C, CMD_SearchRepeat},      {'O', 'C', C, CMD_WindowCascade},
    {'O', 'Y', C, CMD_WindowTileYoko},  {'O', 'T', C, CMD_WindowTileTate},
    {'O', 'U', C, CMD_DeleteLinePopPush}, {'P', 0, C, CMD_CharControl},
    {'Q', '0', C, CMD_MoveLastJump},    {'Q', 'A', C, CMD_ReplaceString},
    {'Q', 'F', C, CMD_SearchString},    {'Q', 'H', C, CMD_SearchWordDown},
    {'Q', 'J', C, CMD_SearchWordUp},    {'Q', 'R', C, CMD_MoveFileTop},
    {'Q', 'C', C, CMD_MoveFileBottom},  {'Q', 'D', C, CMD_MoveRightLine},
    {'Q', 'L', C, CMD_MoveLastModify},  {'Q', 'S', C, CMD_MoveLeftLine},
    {'Q', 'Y', C, CMD_DeleteEndLine},   {'Q', '[', C, CMD_SearchPair},
    {'Q', ']', C, CMD_SearchPair},      {'R', 0, C, CMD_ScrollUpPage},
    {'S', 0, C, CMD_MoveLeftChar},      {'T', 0, C, CMD_DeleteWord},
    {'U', 0, C, CMD_DeleteLinePop},     {'W', 0, C, CMD_ScrollUpLine},
    {'X', 0, C, CMD_MoveDownChar},      {'Y', 0, C, CMD_DeleteLine},
    {'Z', 0, C, CMD_ScrollDownLine},    {'[', '|', C, CMD_ModifyResetAll},
    {'[', '_', C, CMD_MarkResetAll},    {'[', '0', C, CMD_MoveLineX},
    {'[', '1', C, CMD_MoveLineX},       {'[', '2', C, CMD_MoveLineX},
    {'[', '3', C, CMD_MoveLineX},       {'[', '4', C, CMD_MoveLineX},
    {'[', '5', C, CMD_MoveLineX},       {'[', '6', C, CMD_MoveLineX},
    {'[', '7', C, CMD_MoveLineX},       {'[', '8', C, CMD_MoveLineX},
    {'[', '9', C, CMD_MoveLineX},       {'[', '+', C, CMD_MoveLineX},
    {'[', '-', C, CMD_MoveLineX},       {'[', '!', C, CMD_CharTime},
    {'[', '"', C, CMD_CharDate},        {'[', '@', C, CMD_CharDate},
    {']', 0, C, CMD_CharChangeAlpha},   {'^', 0, C, CMD_MarkSearchDown},
    {'\\', 0, C, CMD_MarkSearchUp},     {'_', 0, C, CMD_KeyMacroExec},
};
static_assert(sizeof(DefaultSequences) / sizeof(DefaultSequences[0]) == 78,
              "78 default sequences");

// ---- the tables ----------------------------------------------------------

int KeyBindingCount() {
  // Counted afresh on each call by scanning to the end row; a missing table counts as 0. Without
  // an end row the scan stops at KEY_TABLE_ROWS, and that result is what KeyTablesCheck looks for.
  int n = 0;
  if (KeyBindings)
    while (n < KEY_TABLE_ROWS && KeyBindings[n].code) n++;
  return n;
}

int KeySequenceCount() {
  int n = 0;
  if (KeySequences)
    while (n < KEY_TABLE_ROWS && KeySequences[n].first) n++;
  return n;
}

// Needs both tables, and frees only rows before the end rows. Default rows hold null pointers,
// which free ignores, so defaults and file rows need no distinction.
static void FreeRows() {
  int nb = KeyBindingCount(), ns = KeySequenceCount();
  for (int i = 0; i < nb; i++) {
    std::free(KeyBindings[i].value);
    std::free(KeyBindings[i].label);
  }
  for (int i = 0; i < ns; i++) std::free(KeySequences[i].value);
}

int KeyTablesCreate() {
  // Makes a second call start over: stored rows and their texts are released before the new tables
  // replace the pointers.
  KeyTablesDestroy();
  // calloc matters here: the zeroed rows after the defaults serve as the end row.
  KeyBindings = (KeyBinding *)std::calloc(KEY_TABLE_ROWS, sizeof(KeyBinding));
  KeySequences = (KeySequence *)std::calloc(KEY_TABLE_ROWS, sizeof(KeySequence));
  if (!KeyBindings || !KeySequences || !CommandNameIndexCreate()) {
    TRACE("key tables: no memory");
    KeyTablesDestroy();
    return 0;
  }
  // Defaults go in unsorted; KeyTablesResolve puts them in order along with any file rows.
  int i = 0;
  for (const auto &d : DefaultBindings) KeyBindings[i++] = {d.code, nullptr, nullptr, d.row};
  i = 0;
  for (const auto &d : DefaultSequences)
    KeySequences[i++] = {d.first, d.second, nullptr, d.flags, d.row};
  KeyBindingRowsWritten = 0;
  KeySequenceRowsWritten = 0;
  return 1;
}

void KeyTablesDestroy() {
  // If only one table was allocated, KeyTablesCreate failed before storing anything, so no row
  // owns a text and freeing the array is enough.
  if (KeyBindings && KeySequences) FreeRows();
  std::free(KeyBindings);
  std::free(KeySequences);
  KeyBindings = nullptr;
  KeySequences = nullptr;
  CommandNameIndexFree();
}

// ---- one line of section Key ----------------------------------------------

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Cuts the line by writing zeros over the blanks, so the tokens point into the caller's buffer and
// live as long as it does. Quoted tokens keep their quotes, which later tell a text from a command
// name: CTRL kb = "a b" gives the four tokens CTRL, kb, = and "a b". Anything after the tenth
// token is ignored.
int KeyLineSplit(char *p, char **tokens) {
  int n = 0;
  while (n < KEY_LINE_TOKENS) {
    while (IsBlank(*p)) p++;
    if (!*p) break;
    tokens[n++] = p;
    // Blanks inside quotes must not end the token. A missing closing quote makes the token run to
    // the end of the line.
    if (*p == '"') {  // to the closing quote; "" is a quote inside
      for (p++; *p; p++) {
        if (*p != '"') continue;
        if (p[1] != '"') break;
        p++;
      }
    }
    while (*p && !IsBlank(*p)) p++;
    // At the terminator the loop must stop; stepping over it would read past the string.
    if (!*p) break;
    *p++ = 0;
  }
  return n;
}

// Stops at the first single quote mark after the opening one, so "a""b"x yields a"b and the x is
// dropped. A token without an opening quote is copied from its first character. Output is cut to
// size - 1 bytes and terminated.
void KeyTokenUnquote(const char *t, char *out, int size) {
  int n = 0;
  if (*t == '"') t++;
  for (; *t && n < size - 1; t++) {
    if (*t == '"') {
      if (t[1] != '"') break;
      t++;
    }
    out[n++] = *t;
  }
  if (size > 0) out[n] = 0;
}

// Drops every lead byte that has no valid trail byte after it.
static void DropLoneLeads(char *s) {
  // Works in place: w never gets ahead of r, since bytes are only copied or skipped.
  unsigned char *r = (unsigned char *)s, *w = r;
  while (*r) {
    if (IsSjisLead(*r)) {
      // Testing r[1] first keeps the two-byte copy from running over the terminator when the lead
      // byte is the last one.
      if (r[1] && IsSjisTrail(r[1])) {
        *w++ = *r++;
        *w++ = *r++;
      } else {
        // Only the lead byte goes; the byte after it is examined on its own in the next round.
        r++;
      }
    } else {
      *w++ = *r++;
    }
  }
  *w = 0;
}

// The comparison is case-sensitive, so HOME is a key while home is not found and ParseKey takes it
// as characters. 0 means not found, which works because no named entry has code 0.
static int KeyNameFind(const char *name) {
  for (int i = 0; KeyNameTable[i].key; i++)
    if (std::strcmp(KeyNameTable[i].name, name) == 0) return KeyNameTable[i].key;
  return 0;
}

static bool IsScrollName(const char *name) {
  for (const auto &s : ScrollNames)
    if (std::strcmp(s, name) == 0) return true;
  return false;
}

// 0 means the token is no modifier, which ends the modifier loop in KeyLineParse. These words are
// therefore never taken as a key there, SCROLL included, although KeyNameTable lists it.
static int ModifierKeyword(const char *t) {
  if (std::strcmp(t, "CTRL") == 0) return KEY_CTRL;
  if (std::strcmp(t, "SHIFT") == 0) return KEY_SHIFT;
  if (std::strcmp(t, "MENU") == 0) return KEY_ALT;
  if (std::strcmp(t, "SCROLL") == 0) return KEY_SCROLLBAR;
  return 0;
}

static uint8_t UpperAscii(char c) { return (uint8_t)(c >= 'a' && c <= 'z' ? c - 32 : c); }

// The key part: a name of the table makes a key row, any other token a
// sequence of its first two characters.
static int ParseKey(const char *t, int mods, KeyLine *out) {
  // Names are tried before characters, so F1 is the function key while f1 becomes the sequence F,
  // 1.
  int vk = KeyNameFind(t);
  if (vk) {
    if ((mods & KEY_SCROLLBAR) && !IsScrollName(t)) return KEYLINE_BAD_SCROLL;
    // Kind bits are still clear here; KeyLineStore adds them. SHIFT F5 gives 116 | 0x100 = 0x174.
    out->code = (uint16_t)(vk | mods);
    return KEYLINE_OK;
  }
  // Shift alone is not enough for a character row: it takes Ctrl or Alt. The scroll-bar bit is
  // refused because it goes only with the six scroll names.
  if ((mods & KEY_SCROLLBAR) || !(mods & (KEY_CTRL | KEY_ALT))) return KEYLINE_NO_MODIFIER;
  out->sequence = 1;
  // Letters are stored in upper case, as in the default rows, so CTRL kb and CTRL KB both store K,
  // B. Characters after the second are ignored.
  out->first = UpperAscii(t[0]);
  out->second = t[1] ? UpperAscii(t[1]) : 0;
  out->flags = (uint16_t)mods;
  return KEYLINE_OK;
}

// The first character picks the kind: # a key-macro file, $ a macro, a quote a text, anything else
// a command name. Only a command sets commandIndex; for the others it keeps the -1 from
// KeyLineParse.
static int ParseValue(const char *t, KeyLine *out) {
  if (*t == '#' || *t == '$') {
    out->kind = *t == '#' ? KEY_KIND_KMFILE : KEY_KIND_MACRO;
    std::snprintf(out->value, sizeof out->value, "%s", t + 1);
  } else if (*t == '"') {
    out->kind = KEY_KIND_TEXT;
    KeyTokenUnquote(t, out->value, sizeof out->value);
    // A line cut at KEY_LINE_MAX - 1 bytes can end in half a double-byte character, and this
    // removes the stray half.
    DropLoneLeads(out->value);
  } else {
    out->commandIndex = CommandIndexByName(t);
    if (out->commandIndex < 0) return KEYLINE_BAD_COMMAND;
  }
  return KEYLINE_OK;
}

int KeyLineParse(const char *raw, KeyLine *out) {
  char line[KEY_LINE_MAX];
  char *tok[KEY_LINE_TOKENS];
  std::memset(out, 0, sizeof *out);
  out->commandIndex = -1;
  // Works on a copy because KeyLineSplit writes into the line, while the caller still needs the
  // raw text for the error log.
  std::snprintf(line, sizeof line, "%s", raw);
  int n = KeyLineSplit(line, tok), i = 0, mods = 0;
  // Modifiers may come in any order and may repeat, since they are OR-ed: CTRL SHIFT gives 0x300.
  // The first other token is the key.
  for (int m; i < n && (m = ModifierKeyword(tok[i])) != 0; i++) mods |= m;
  if (i >= n) return KEYLINE_NO_KEY;
  int rc = ParseKey(tok[i++], mods, out);
  if (rc) return rc;
  // The equals sign has to be a token of its own, with blanks around it. In CTRL a=X the whole of
  // a=X is read as the key, and the line is refused here.
  if (i >= n || std::strcmp(tok[i], "=") != 0) return KEYLINE_NO_EQUALS;
  if (++i >= n) return KEYLINE_BAD_COMMAND;
  rc = ParseValue(tok[i++], out);
  if (rc) return rc;
  // Only key rows carry a label. A further token after a sequence's value, or an unquoted one, is
  // ignored without refusing the line.
  if (i < n && tok[i][0] == '"' && !out->sequence) {
    out->hasLabel = 1;
    KeyTokenUnquote(tok[i], out->label, sizeof out->label);
  }
  return KEYLINE_OK;
}

static char *CopyText(const char *s) {
  size_t n = std::strlen(s) + 1;
  char *p = (char *)std::malloc(n);
  if (p) std::memcpy(p, s, n);
  return p;
}

// The tables change only after parsing, the limit check and the copy of the value have succeeded,
// so a refused line leaves rows and counters as they were.
int KeyLineStore(const char *raw) {
  KeyLine k;
  int rc = KeyLineParse(raw, &k);
  if (rc) return rc;
  int *count = k.sequence ? &KeySequenceRowsWritten : &KeyBindingRowsWritten;
  // Missing tables are reported as full too. The last permitted row is 1023, which puts its end
  // row at 1024, inside the 1026 allocated.
  if (!KeyBindings || !KeySequences || *count >= KEY_TABLE_LIMIT) return KEYLINE_FULL;
  char *value = nullptr, *label = nullptr;
  if (k.kind) {
    value = CopyText(k.value);
    if (!value) {
      TRACE("key line: no memory for the value");
      return KEYLINE_NO_MEMORY;
    }
  }
  if (k.hasLabel) {
    label = CopyText(k.label);
    // A missing label is not worth losing the binding for, so the row is stored without one.
    if (!label) TRACE("key line: no memory for the label");
  }
  int16_t index = (int16_t)(k.kind ? -1 : k.commandIndex);
  // The first stored line lands on row 0 and the end row behind it cuts off the defaults of that
  // table. The other table keeps its defaults until a line for it arrives. Overwritten default
  // rows own no memory, so nothing has to be freed.
  int at = (*count)++;
  if (k.sequence) {
    KeySequences[at] = {k.first, k.second, value, (uint16_t)(k.flags | k.kind), index};
    KeySequences[at + 1] = {0, 0, nullptr, 0, 0};
  } else {
    KeyBindings[at] = {(uint16_t)(k.code | k.kind), value, label, index};
    KeyBindings[at + 1] = {0, nullptr, nullptr, 0};
  }
  return KEYLINE_OK;
}

void KeyDefinitionsLoad(ProfileHandle *profile, const char *path) {
  char line[PROFILE_LINE_MAX];
  static_assert((int)KEY_LINE_MAX >= (int)PROFILE_LINE_MAX, "a key line takes what the profile gives");
  for (int more = ProfileFirstLine(profile, "Key", line); more;
       more = ProfileNextLine(profile, line)) {
    // A refused line is logged and reading goes on, so one mistake does not cost the rest of the
    // section.
    if (KeyLineStore(line) == KEYLINE_OK) continue;
    char log[PROFILE_LINE_MAX + 300];
    // The path is limited to 260 bytes, so with line number, separators and a full line the text
    // still fits into PROFILE_LINE_MAX + 300.
    std::snprintf(log, sizeof log, "%.260s %u:%s\r\n", path ? path : "",
                  (unsigned)profile->lineNumber, line);
    Host.iniErrorLog(log);
  }
}

static void LogFileLine(const char *path, unsigned line, const char *text) {
  char log[WPATH_BUF + 300];
  std::snprintf(log, sizeof log, "%.260s %u:%s\r\n", path ? path : "", line, text);
  Host.iniErrorLog(log);
}

void KeyFileCheck(ProfileHandle *profile, const char *path) {
  ProfileScan scan = {};
  int shown = 0;
  for (int kind; (kind = ProfileNextProblem(profile, &scan)) != 0;) {
    // The first 20 problems get a line each; the 21st is replaced by the note that further ones
    // are left out, and the scan ends.
    if (shown++ == KEY_FILE_PROBLEMS_SHOWN) {
      LogFileLine(path, (unsigned)scan.line, "これ以降の読めない行は省略します");
      break;
    }
    char text[160];
    if (kind == PROFILE_LINE_LONG)
      std::snprintf(text, sizeof text, "行が長すぎます(%d バイトまで) このセクションの以降の行は読まれません",
                    PROFILE_LINE_MAX - 1);
    else
      std::snprintf(text, sizeof text, "制御文字を含む行は読み飛ばします");
    LogFileLine(path, (unsigned)scan.line, text);
  }
  static const char *const Sections[] = {"Key",      "MenuBar",  "PopupMenu", "KeyMenu",
                                         "ToolBar",  "ToolBar2", "ToolBar3",  "ToolBar4",
                                         "StatusBar", "Macro"};
  // One known section is enough to accept the file. Only when none is found does the complaint
  // follow, with line number 0 because it concerns the whole file.
  for (const char *section : Sections)
    if (ProfileSectionLine(profile, section)) return;
  LogFileLine(path, 0, "キー定義のセクション([Key] [MenuBar] など)がありません");
}

void KeyFileUnreadable(const char *path, uint32_t error) {
  char text[SYSTEM_ERROR_TEXT_SIZE + 64];
  FindRecord rec;
  bool tooLarge = false;
  // Without an open error the size tells the two remaining cases apart: a file of PROFILE_MAX_FILE
  // bytes or more is too large, anything else is reported as lack of memory. FindEnd is called
  // only after a successful FindFirst.
  if (error == 0 && FindFirst(path ? path : "", &rec) == 0) {
    tooLarge = rec.size >= PROFILE_MAX_FILE;
    FindEnd();
  }
  if (tooLarge) {
    std::snprintf(text, sizeof text, "ファイルが大きすぎます(%u バイト未満まで)",
                  (unsigned)PROFILE_MAX_FILE);
  } else {
    char reason[SYSTEM_ERROR_TEXT_SIZE];
    std::snprintf(text, sizeof text, "ファイルを読めません(%s)",
                  error ? SystemErrorText(error, reason) : "メモリが足りません");
  }
  LogFileLine(path, 0, text);
}

// ---- resolve and sort ------------------------------------------------------

static bool BindingBefore(const KeyBinding &a, const KeyBinding &b) {
  // Scroll-bar rows come after all others, then the virtual key decides, then the modifiers. Kind
  // bits are left out, so a text and a command on the same key compare equal and the stable sort
  // keeps their file order.
  int sa = (a.code & KEY_SCROLLBAR) != 0, sb = (b.code & KEY_SCROLLBAR) != 0;
  if (sa != sb) return sa < sb;
  if ((a.code & 0xFF) != (b.code & 0xFF)) return (a.code & 0xFF) < (b.code & 0xFF);
  return (a.code & KEY_MODIFIERS) < (b.code & KEY_MODIFIERS);
}

static bool SequenceBefore(const KeySequence &a, const KeySequence &b) {
  if (a.first != b.first) return a.first < b.first;
  if ((a.flags & KEY_MODIFIERS) != (b.flags & KEY_MODIFIERS))
    return (a.flags & KEY_MODIFIERS) < (b.flags & KEY_MODIFIERS);
  // A single stroke has second 0 and so sorts before two-stroke rows with the same first character
  // and modifiers. KeySequenceFind then meets it first.
  return a.second < b.second;
}

// Text and key-macro-file rows: -1; macro rows: the negated macro command id
// (0 when it could not be registered); command rows keep the row they named.
static int16_t ResolvedIndex(uint16_t kind, const char *value, int16_t index) {
  if (kind == KEY_KIND_TEXT || kind == KEY_KIND_KMFILE) return -1;
  // The minus sign keeps macro ids apart from row numbers: id 5 is stored as -5. A failed
  // registration gives 0, which is also a valid row number, so users of the index must look at the
  // kind bits first.
  if (kind == KEY_KIND_MACRO) return (int16_t)-Host.registerMacroCommand(value ? value : "");
  return index;
}

// Has to run after the key file is loaded, since KeyLineStore leaves macro rows at -1 and appends
// in file order. Rows stored afterwards stay unresolved and unsorted until it runs again.
void KeyTablesResolve() {
  int nb = KeyBindingCount(), ns = KeySequenceCount();
  for (int i = 0; i < nb; i++) {
    KeyBinding &r = KeyBindings[i];
    r.commandIndex = ResolvedIndex(r.code & KEY_KIND, r.value, r.commandIndex);
  }
  for (int i = 0; i < ns; i++) {
    KeySequence &r = KeySequences[i];
    r.commandIndex = ResolvedIndex(r.flags & KEY_KIND, r.value, r.commandIndex);
  }
  KeyRowsSort(KeyBindings, nb, KeySequences, ns);
}

// The counts must leave out the end row. Its zero key would sort to the front and make the table
// look empty.
void KeyRowsSort(KeyBinding *keys, int nb, KeySequence *seqs, int ns) {
  if (nb > 0) std::stable_sort(keys, keys + nb, BindingBefore);
  if (ns > 0) std::stable_sort(seqs, seqs + ns, SequenceBefore);
}

// Returns 1 for a missing table or one without an end row, 2 for a command row whose index is
// outside the command table. Rows of other kinds are passed over, as their index may be negative.
int KeyTablesCheck() {
  if (!KeyBindings || !KeySequences) return 1;
  int nb = KeyBindingCount(), ns = KeySequenceCount();
  if (nb >= KEY_TABLE_ROWS || ns >= KEY_TABLE_ROWS) return 1;
  for (int i = 0; i < nb; i++)
    if (!(KeyBindings[i].code & KEY_KIND) &&
        (KeyBindings[i].commandIndex < 0 || KeyBindings[i].commandIndex >= COMMAND_COUNT))
      return 2;
  for (int i = 0; i < ns; i++)
    if (!(KeySequences[i].flags & KEY_KIND) &&
        (KeySequences[i].commandIndex < 0 || KeySequences[i].commandIndex >= COMMAND_COUNT))
      return 2;
  return 0;
}

// ---- lookups -----------------------------------------------------------------

int KeyBindingFind(int code) {
  // Kind bits are masked off in the row only, so code must come without them. The scroll-bar bit
  // does count: a key and the scroll-bar action of the same name are different bindings.
  int n = KeyBindingCount();
  for (int i = 0; i < n; i++)
    if ((KeyBindings[i].code & KEY_CODE) == code) return i;
  return -1;
}

// Meant for two steps. With the defaults, Ctrl+K is first looked up with withPrefix 0 and gives -1
// with *isPrefix 1; the next key B with withPrefix 1 then finds the row K, B.
int KeySequenceFind(int first, int second, int modifiers, int withPrefix, int *isPrefix) {
  int n = KeySequenceCount();
  *isPrefix = 0;
  for (int i = 0; i < n; i++) {
    const KeySequence &r = KeySequences[i];
    if (r.first != first || (r.flags & KEY_CODE) != modifiers) continue;
    if (r.second == 0) {
      // A single-stroke row ends the search at once, so *isPrefix reflects only rows above it. In
      // sorted tables those never include its own two-stroke rows, and the single stroke wins.
      if (!withPrefix) return i;
    } else {
      *isPrefix = 1;
      if (withPrefix && r.second == second) return i;
    }
  }
  return -1;
}

static uint16_t HeldModifiers() {
  return (uint16_t)((Host.keyHeld(VKEY_SHIFT) ? KEY_SHIFT : 0) |
                    (Host.keyHeld(VKEY_CONTROL) ? KEY_CTRL : 0) |
                    (Host.keyHeld(VKEY_MENU) ? KEY_ALT : 0));
}

// The command of the first row of that key with the held modifiers, -1 none.
static int HeldKeyCommand(int vk) {
  int i = KeyBindingFind((vk & 0xFF) | HeldModifiers());
  // Only the first match counts. If it is a text or macro row the answer is -1, even if a later
  // duplicate names a command.
  if (i < 0 || (KeyBindings[i].code & KEY_KIND)) return -1;
  return KeyBindings[i].commandIndex;
}

int IsHelpKey(int vk) { return HeldKeyCommand(vk) == CMD_Help; }

// Returns the command id only when the pressed key is bound to one of the MenuBar1..9 or
// MenuKey1..9 commands, otherwise 0.
uint32_t MenuKeyCommand(int vk) {
  int row = HeldKeyCommand(vk);
  if (row < 0) return 0;
  uint32_t id = CommandTable[row].id;
  bool menuBar = id >= IDM_MenuBar1 && id <= IDM_MenuBar9;
  bool menuKey = id >= IDM_MenuKey1 && id <= IDM_MenuKey9;
  return menuBar || menuKey ? id : 0;
}

// ---- writing a row back as a line ------------------------------------------

// SHIFT, CTRL, MENU, then SCROLL: a scroll-bar row may carry modifiers too
// (Ctrl held on the bar), and dropping them would change the binding.
static void ModifierWords(uint16_t bits, char *out, int size) {
  // Size is not checked word by word: all four words take 23 characters plus the terminator, and
  // the caller's buffer has 32.
  out[0] = 0;
  int n = 0;
  if (bits & KEY_SHIFT) n += std::snprintf(out + n, size - n, " SHIFT");
  if (bits & KEY_CTRL) n += std::snprintf(out + n, size - n, " CTRL");
  if (bits & KEY_ALT) n += std::snprintf(out + n, size - n, " MENU");
  if (bits & KEY_SCROLLBAR) n += std::snprintf(out + n, size - n, " SCROLL");
  // Each word brings its own leading blank; this removes the first. Moving strlen(out) bytes from
  // out + 1 includes the terminator.
  if (out[0] == ' ') std::memmove(out, out + 1, std::strlen(out));
}

// A text in quotes with every quote doubled.
static void QuoteText(const char *s, char *out, int size) {
  int n = 0;
  if (n < size - 1) out[n++] = '"';
  // The limit size - 3 leaves room for a doubled quote, the closing quote and the terminator, so a
  // text that is cut is still closed properly.
  for (; *s && n < size - 3; s++) {
    if (*s == '"') out[n++] = '"';
    out[n++] = *s;
  }
  if (n < size - 1) out[n++] = '"';
  out[n] = 0;
}

// Puts back the mark that ParseValue looks for: quotes, # or $. Only a command row uses index, so
// the negated id of a macro row never reaches CommandName.
static void ValueText(uint16_t kind, const char *value, int index, char *out, int size) {
  if (!value) value = "";
  switch (kind) {
    case KEY_KIND_TEXT: QuoteText(value, out, size); break;
    case KEY_KIND_KMFILE: std::snprintf(out, size, "#%s", value); break;
    case KEY_KIND_MACRO: std::snprintf(out, size, "$%s", value); break;
    default: std::snprintf(out, size, "%s", CommandName(index)); break;
  }
}

// Gives an empty string for a code outside the table.
static const char *KeyNameOf(int vk) {
  for (int i = 0; KeyNameTable[i].key; i++)
    if (KeyNameTable[i].key == vk) return KeyNameTable[i].name;
  return "";
}

static void LineText(uint16_t bits, const char *key, const char *value, const char *label,
                     char *out, int size) {
  char mods[32], quoted[KEY_LINE_MAX * 2];
  ModifierWords(bits, mods, sizeof mods);
  // Two tabs after fewer than 8 characters, one otherwise, line the keys up in column 16 for up to
  // 15 characters of modifiers with tab stops of 8. A row without modifiers starts with tabs,
  // which KeyLineSplit skips.
  int n = std::snprintf(out, size, "%s%s%s\t= %s", mods, std::strlen(mods) < 8 ? "\t\t" : "\t",
                        key, value);
  // snprintf returns the full length wanted, so n >= size means the line was already cut and there
  // is no room for a label.
  if (label && n >= 0 && n < size) {
    QuoteText(label, quoted, sizeof quoted);
    std::snprintf(out + n, size - n, "\t%s", quoted);
  }
}

void KeyBindingLineText(const KeyBinding *row, char *out, int size) {
  char value[KEY_LINE_MAX * 2];
  ValueText(row->code & KEY_KIND, row->value, row->commandIndex, value, sizeof value);
  LineText(row->code, KeyNameOf(row->code & 0xFF), value, row->label, out, size);
}

void KeySequenceLineText(const KeySequence *row, char *out, int size) {
  char value[KEY_LINE_MAX * 2], key[4] = {0, 0, 0, 0};
  ValueText(row->flags & KEY_KIND, row->value, row->commandIndex, value, sizeof value);
  // Lower case matters when reading back. U, P written as UP would match the key name and become
  // the arrow key, while up is taken as two characters and raised to upper case again.
  key[0] = (char)(row->first >= 'A' && row->first <= 'Z' ? row->first + 32 : row->first);
  key[1] = (char)(row->second >= 'A' && row->second <= 'Z' ? row->second + 32 : row->second);
  // A key that begins with a quote reads as a quoted token, which runs to the
  // next quote: close it after the second character ("x" reads back as the
  // characters '"' and 'x'; "" already ends itself).
  if (key[0] == '"' && key[1] && key[1] != '"') key[2] = '"';
  LineText(row->flags, key, value, nullptr, out, size);
}
