// keydef -- editing copies of the key tables, the binding and command list
// lines, the usage marks, the listing files and the writer of section Key.
// Invariants:
//   (1) while the copies exist every row of them owns its value and label
//       (private copies of the live strings), so discarding frees exactly
//       what was made and committing frees exactly the live rows' strings;
//   (2) the copies keep the tables' sort order after every store;
//   (3) the writer never produces a text the profile reader would refuse:
//       below PROFILE_MAX_FILE bytes, every binding line within the line
//       limit; otherwise the old key file is left as it was;
//   (4) every line of the old key file outside its Key sections is written
//       back byte for byte; of the Key sections only the lines that are
//       bindings go (the tables hold them), comments and lines the reader
//       refuses stay.
#include "editor/commands/keydef.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/menu.h"
#include "editor/commands/vkeys.h"
#include "editor/store/error.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/yprofile.h"

// Gives a key dialog private copies of the key tables to edit, and turns key tables into list
// lines, listing files and the text of the key file. KeyEditBegin makes the copies, KeyEditLoad
// takes a row out into a KeyEditState, KeyEditStore and KeyEditDelete change the copies, and
// KeyEditCommit or KeyEditDiscard ends the editing. Row numbers run through both tables, key rows
// first and sequences behind them. KeySectionWrite takes its bindings from the copies, so it has
// to run before they are committed or discarded. The usage map has a life of its own, from
// CommandUsageBuild to CommandUsageFree.
MODULE_ID("keydef", 1);

KeyEditTables KeyEdit;

// Null in gives null out, so a null result means lack of memory only when the source was not null;
// the callers test both.
static char *CopyText(const char *s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char *p = (char *)std::malloc(n);
  if (p) std::memcpy(p, s, n);
  return p;
}

// A row with code 0 ends the table; the bound keeps the count inside a table that has no such row.
static int CountKeys(const KeyBinding *t) {
  int n = 0;
  if (t)
    while (n < KEY_TABLE_ROWS && t[n].code) n++;
  return n;
}

static int CountSeqs(const KeySequence *t) {
  int n = 0;
  if (t)
    while (n < KEY_TABLE_ROWS && t[n].first) n++;
  return n;
}

int KeyEditKeyCount() { return CountKeys(KeyEdit.keys); }
int KeyEditSeqCount() { return CountSeqs(KeyEdit.seqs); }
// With 40 key rows and 5 sequences, rows 0 to 39 are keys and rows 40 to 44 are sequences.
int KeyEditRowCount() { return KeyEditKeyCount() + KeyEditSeqCount(); }

// Leaves the freed pointers in the rows, so the caller has to release the arrays straight
// afterwards.
static void FreeCopyStrings() {
  int nk = KeyEditKeyCount(), ns = KeyEditSeqCount();
  for (int i = 0; i < nk; i++) {
    std::free(KeyEdit.keys[i].value);
    std::free(KeyEdit.keys[i].label);
  }
  for (int i = 0; i < ns; i++) std::free(KeyEdit.seqs[i].value);
}

void KeyEditDiscard() {
  // When one array is missing, KeyEditBegin failed before it copied a row, so the other one owns
  // no strings yet.
  if (KeyEdit.keys && KeyEdit.seqs) FreeCopyStrings();
  std::free(KeyEdit.keys);
  std::free(KeyEdit.seqs);
  KeyEdit = {};
}

int KeyEditBegin() {
  // A second call drops the changes of an editing that was not committed.
  KeyEditDiscard();
  // Zero-filled arrays matter: the first unused row is the end row the counts stop at.
  KeyEdit.keys = (KeyBinding *)std::calloc(KEY_TABLE_ROWS, sizeof(KeyBinding));
  KeyEdit.seqs = (KeySequence *)std::calloc(KEY_TABLE_ROWS, sizeof(KeySequence));
  if (!KeyEdit.keys || !KeyEdit.seqs || !KeyBindings || !KeySequences) {
    TRACE("key dialog: no memory for the copies");
    KeyEditDiscard();
    return 0;
  }
  int nk = KeyBindingCount(), ns = KeySequenceCount();
  bool whole = true;
  for (int i = 0; i < nk; i++) {
    // The row copy brings the live string pointers along; the next two lines replace them at once,
    // with null if memory fails, so a discard cannot free strings of the live table.
    KeyEdit.keys[i] = KeyBindings[i];
    KeyEdit.keys[i].value = CopyText(KeyBindings[i].value);
    KeyEdit.keys[i].label = CopyText(KeyBindings[i].label);
    // A row whose source string is null is complete without one; only a failed copy of an existing
    // string clears `whole`.
    whole = whole && (!KeyBindings[i].value || KeyEdit.keys[i].value) &&
            (!KeyBindings[i].label || KeyEdit.keys[i].label);
  }
  for (int i = 0; i < ns; i++) {
    KeyEdit.seqs[i] = KeySequences[i];
    KeyEdit.seqs[i].value = CopyText(KeySequences[i].value);
    whole = whole && (!KeySequences[i].value || KeyEdit.seqs[i].value);
  }
  if (!whole) {
    TRACE("key dialog: no memory for the strings");
    KeyEditDiscard();
    return 0;
  }
  KeyRowsSort(KeyEdit.keys, nk, KeyEdit.seqs, ns);
  return 1;
}

void KeyEditCommit() {
  if (!KeyEdit.keys || !KeyEdit.seqs || !KeyBindings || !KeySequences) return;
  int nk = KeyBindingCount(), ns = KeySequenceCount();
  // The live strings go first: once the rows are copied over, their pointers would be lost.
  for (int i = 0; i < nk; i++) {
    std::free(KeyBindings[i].value);
    std::free(KeyBindings[i].label);
  }
  for (int i = 0; i < ns; i++) std::free(KeySequences[i].value);
  // The whole arrays are copied, unused rows included, so a table that became shorter brings its
  // end row along and no old row stays behind it.
  std::memcpy(KeyBindings, KeyEdit.keys, KEY_TABLE_ROWS * sizeof(KeyBinding));
  std::memcpy(KeySequences, KeyEdit.seqs, KEY_TABLE_ROWS * sizeof(KeySequence));
  std::free(KeyEdit.keys);  // the strings belong to the live tables now
  std::free(KeyEdit.seqs);
  KeyEdit = {};
  // Both calls wait until the live tables hold the new rows.
  KeyTablesResolve();
  KeyCachesReset();
}

// ---- one binding -------------------------------------------------------------------

void KeyEditLoad(int row, KeyEditState *s) {
  std::memset(s, 0, sizeof *s);
  s->row = -1;
  s->commandIndex = -1;
  int nk = KeyEditKeyCount();
  // A row outside the tables leaves the cleared state with row -1, which KeyEditStore takes as a
  // new binding.
  if (row < 0 || row >= KeyEditRowCount()) return;
  s->row = row;
  const char *value, *label = nullptr;
  if (row < nk) {
    const KeyBinding &r = KeyEdit.keys[row];
    // One word of the table holds both the key with its modifiers and the kind of function; the
    // state keeps them apart and KeyEditStore joins them again.
    s->code = (uint16_t)(r.code & KEY_CODE);
    s->kind = (uint16_t)(r.code & KEY_KIND);
    s->commandIndex = r.commandIndex;
    value = r.value;
    label = r.label;
  } else {
    const KeySequence &r = KeyEdit.seqs[row - nk];
    s->sequence = 1;
    s->first = r.first;
    s->second = r.second;
    s->mods = (uint16_t)(r.flags & KEY_MODIFIERS);
    s->kind = (uint16_t)(r.flags & KEY_KIND);
    s->commandIndex = r.commandIndex;
    value = r.value;
  }
  // Values and labels longer than the state's fields are cut here.
  std::snprintf(s->value, sizeof s->value, "%s", value ? value : "");
  std::snprintf(s->label, sizeof s->label, "%s", label ? label : "");
}

// strchr also finds the terminator, so this returns true for 0; the caller has to rule out an
// empty first stroke itself.
static bool FirstCharAllowed(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("^\\[]_@", c) != nullptr;
}

static bool KeyNameKnown(int vk) {
  for (int i = 0; KeyNameTable[i].key; i++)
    if (KeyNameTable[i].key == vk) return true;
  return false;
}

// Relies on the four arrow codes being consecutive, as the Arrows names do.
static bool IsScrollAction(int vk) {
  return vk == VKEY_PRIOR || vk == VKEY_NEXT || (vk >= VKEY_LEFT && vk <= VKEY_DOWN);
}

int KeyEditKeyValid(const KeyEditState *s) {
  if (s->sequence) {
    // Shift alone is not enough to start a sequence, and the scroll bar keys cannot be part of
    // one.
    if (!(s->mods & (KEY_CTRL | KEY_ALT)) || (s->mods & KEY_SCROLLBAR)) return 0;
    if (!s->first || !FirstCharAllowed(s->first)) return 0;
    // The second stroke: any visible ASCII character (a blank would end the
    // key's token in the file).
    return s->second == 0 || (s->second > 0x20 && s->second < 0x7F);
  }
  int vk = s->code & 0xFF;
  if (!KeyNameKnown(vk) || vk == 145) return 0;  // SCROLL is always the keyword
  // The scroll bar bit goes only with the four arrows, page up and page down.
  return !(s->code & KEY_SCROLLBAR) || IsScrollAction(vk);
}

// Looks for another row with the same keys, whatever function it has. The state's own row is
// passed over, so storing a binding with its keys unchanged is no clash. The result is a row
// number through both tables, or -1.
int KeyEditSameKeys(const KeyEditState *s) {
  int nk = KeyEditKeyCount(), ns = KeyEditSeqCount();
  if (!s->sequence) {
    for (int i = 0; i < nk; i++)
      if (i != s->row && (KeyEdit.keys[i].code & KEY_CODE) == (s->code & KEY_CODE)) return i;
    return -1;
  }
  // A sequence clashes only when both strokes and the modifiers agree; one that merely begins with
  // the same stroke does not count.
  for (int i = 0; i < ns; i++) {
    const KeySequence &r = KeyEdit.seqs[i];
    if (nk + i != s->row && r.first == s->first && r.second == s->second &&
        (r.flags & KEY_MODIFIERS) == (s->mods & KEY_MODIFIERS))
      return nk + i;
  }
  return -1;
}

// Kind 0 is a command and needs a valid table index; the other kinds need a text that is not
// empty.
int KeyEditFunctionValid(const KeyEditState *s) {
  if (s->kind == 0) return s->commandIndex >= 0 && s->commandIndex < COMMAND_COUNT;
  return s->value[0] != 0;
}

void KeyValueEscapeTabs(const char *value, char *out, int size) {
  int n = 0;
  // Stopping two short of the end leaves room for a two-byte step and the terminator: with size 8
  // the last step starts at 5 at the latest, fills 5 and 6, and the 0 goes to 7.
  for (const unsigned char *p = (const unsigned char *)value; *p && n < size - 2; p++) {
    if (*p == '\t') {
      out[n++] = '\\';
      out[n++] = 't';
    } else if (IsSjisLead(*p) && p[1]) {
      out[n++] = (char)*p++;
      out[n++] = (char)*p;
    } else {
      out[n++] = (char)*p;
    }
  }
  if (size > 0) out[n < size ? n : size - 1] = 0;
  SjisTruncate(out, size - 1);
}

void KeyValueUnescapeTabs(char *text) {
  // Works in place because the text only shrinks: w can never overtake r.
  unsigned char *r = (unsigned char *)text, *w = r;
  while (*r) {
    // Double-byte characters are copied whole, since a trail byte may equal a backslash and be
    // followed by a t.
    if (IsSjisLead(*r) && r[1]) {
      *w++ = *r++;
      *w++ = *r++;
    } else if (r[0] == '\\' && r[1] == 't') {
      *w++ = '\t';
      r += 2;
    } else {
      *w++ = *r++;
    }
  }
  *w = 0;
}

static void RemoveRow(int row) {
  int nk = KeyEditKeyCount(), ns = KeyEditSeqCount();
  if (row < 0) return;
  if (row < nk) {
    std::free(KeyEdit.keys[row].value);
    std::free(KeyEdit.keys[row].label);
    // Moves the end row too: with 5 rows, removing row 3 moves two, row 4 and the empty row behind
    // it.
    std::memmove(KeyEdit.keys + row, KeyEdit.keys + row + 1, (nk - row) * sizeof(KeyBinding));
  } else if (row < nk + ns) {
    int i = row - nk;
    std::free(KeyEdit.seqs[i].value);
    std::memmove(KeyEdit.seqs + i, KeyEdit.seqs + i + 1, (ns - i) * sizeof(KeySequence));
  }
}

void KeyEditDelete(int row) {
  if (!KeyEdit.keys || row < 0 || row >= KeyEditRowCount()) return;
  RemoveRow(row);
  KeyEdit.changed = 1;
}

// Puts the state into the copies as a changed or a new row and returns where the row stands after
// sorting. On -1 the tables are as they were, since the limit and the memory are checked before a
// row is touched.
int KeyEditStore(const KeyEditState *s) {
  if (!KeyEdit.keys || !KeyEdit.seqs) return -1;
  int nk = KeyEditKeyCount(), ns = KeyEditSeqCount();
  // A row can be overwritten only within its own table. A key turned into a sequence, or the
  // reverse, is removed from one table and appended to the other.
  bool inPlace = s->row >= 0 && (s->row >= nk) == (s->sequence != 0);
  if (!inPlace && (s->sequence ? ns : nk) >= KEY_TABLE_LIMIT) return -1;
  // The new strings are made before the old ones are freed, so lack of memory loses no binding.
  char *value = s->kind ? CopyText(s->value) : nullptr;
  char *label = !s->sequence && s->label[0] ? CopyText(s->label) : nullptr;
  if ((s->kind && !value) || (!s->sequence && s->label[0] && !label)) {
    TRACE("key dialog: no memory for a binding");
    std::free(value);
    std::free(label);
    return -1;
  }
  // A command keeps its own table index; a macro gets 0 and the other text kinds get -1.
  int16_t index = (int16_t)(s->kind ? (s->kind == KEY_KIND_MACRO ? 0 : -1) : s->commandIndex);
  // From here nk may be one too high, which is why the append positions below are counted afresh;
  // nk is used only where nothing was removed.
  if (s->row >= 0 && !inPlace) RemoveRow(s->row);
  int at;
  if (!s->sequence) {
    at = inPlace ? s->row : KeyEditKeyCount();
    if (inPlace) {
      std::free(KeyEdit.keys[at].value);
      std::free(KeyEdit.keys[at].label);
    }
    KeyEdit.keys[at] = {(uint16_t)((s->code & KEY_CODE) | s->kind), value, label, index};
    // An appended row takes the place of the end row, so a new one is written behind it.
    if (!inPlace) KeyEdit.keys[at + 1] = {0, nullptr, nullptr, 0};
  } else {
    at = inPlace ? s->row - nk : KeyEditSeqCount();
    if (inPlace) std::free(KeyEdit.seqs[at].value);
    KeyEdit.seqs[at] = {s->first, s->second, value,
                        (uint16_t)((s->mods & KEY_MODIFIERS) | s->kind), index};
    if (!inPlace) KeyEdit.seqs[at + 1] = {0, 0, nullptr, 0, 0};
  }
  KeyEdit.changed = 1;
  nk = KeyEditKeyCount();
  ns = KeyEditSeqCount();
  KeyRowsSort(KeyEdit.keys, nk, KeyEdit.seqs, ns);
  // Find the row again after sorting: it is the one holding these strings
  // and keys.
  for (int i = 0; i < nk && !s->sequence; i++) {
    // The strings are compared by address: they were allocated just now, so another row with equal
    // text cannot match. A command without a label has no strings, and there the keys and the
    // index decide.
    const KeyBinding &r = KeyEdit.keys[i];
    if ((r.code & KEY_CODE) == (s->code & KEY_CODE) && r.value == value && r.label == label &&
        r.commandIndex == index)
      return i;
  }
  for (int i = 0; i < ns && s->sequence; i++) {
    const KeySequence &r = KeyEdit.seqs[i];
    if (r.first == s->first && r.second == s->second && r.value == value &&
        (r.flags & KEY_MODIFIERS) == (s->mods & KEY_MODIFIERS) && r.commandIndex == index)
      return nk + i;
  }
  return 0;
}

// ---- the key choices ---------------------------------------------------------------

static const uint8_t ScrollChoices[6] = {VKEY_UP, VKEY_DOWN, VKEY_LEFT, VKEY_RIGHT, VKEY_PRIOR,
                                         VKEY_NEXT};
// In the order of ScrollChoices, as one index serves both arrays.
static const char *const ScrollChoiceNames[6] = {"scroll ↑", "scroll ↓", "scroll ←",
                                                 "scroll →", "scroll pageup ", "scroll pagedown"};
// Indexed by the distance from VKEY_LEFT: left, up, right, down.
static const char *const Arrows[4] = {"←", "↑", "→", "↓"};

// The choices are the rows of KeyNameTable followed by the scroll bar keys: KEY_NAME_COUNT gives
// the scroll bar bit with VKEY_UP, KEY_NAME_COUNT + 1 the same with VKEY_DOWN. Codes carry no
// Shift, Ctrl or Alt, and 0 means no such choice.
uint16_t KeyChoiceCode(int i) {
  if (i >= 0 && i < KEY_NAME_COUNT) return KeyNameTable[i].key;
  if (i >= KEY_NAME_COUNT && i < KEY_CHOICE_COUNT)
    return (uint16_t)(KEY_SCROLLBAR | ScrollChoices[i - KEY_NAME_COUNT]);
  return 0;
}

// Follows the numbering of KeyChoiceCode. An ordinary key that the system cannot name shows its
// name from KeyNameTable with " ?" behind it.
void KeyChoiceName(int i, char *out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  if (i >= KEY_NAME_COUNT && i < KEY_CHOICE_COUNT) {
    std::snprintf(out, size, "%s", ScrollChoiceNames[i - KEY_NAME_COUNT]);
    return;
  }
  if (i < 0 || i >= KEY_NAME_COUNT) return;
  int vk = KeyNameTable[i].key;
  if (vk >= VKEY_LEFT && vk <= VKEY_DOWN) {
    std::snprintf(out, size, "%s", Arrows[vk - VKEY_LEFT]);
    return;
  }
  char name[64] = "";
  Host.keyNameText(vk, name, sizeof name);
  if (name[0] && std::strcmp(name, "???") != 0)  // "???": the system has no name
    std::snprintf(out, size, "%s", name);
  else
    std::snprintf(out, size, "%s ?", KeyNameTable[i].name);
}

// The reverse of KeyChoiceCode; Shift, Ctrl and Alt are masked off first, so a key is found
// whichever of them it is bound with.
int KeyChoiceIndex(uint16_t code) {
  for (int i = 0; i < KEY_CHOICE_COUNT; i++)
    if (KeyChoiceCode(i) == (code & (0xFF | KEY_SCROLLBAR))) return i;
  return -1;
}

// ---- list lines ----------------------------------------------------------------------

static const char *KeyTableName(int vk) {
  for (int i = 0; KeyNameTable[i].key; i++)
    if (KeyNameTable[i].key == vk) return KeyNameTable[i].name;
  return "";
}

// The key part of a key row: the modifiers as three letters or "SCROLL ",
// then the key.
static void KeyPart(uint16_t code, char *out, int size) {
  int vk = code & 0xFF;
  char name[64] = "";
  // The arrows are tested before the scroll bar bit, so they get the same sign with and without
  // it.
  if (vk >= VKEY_LEFT && vk <= VKEY_DOWN)
    std::snprintf(name, sizeof name, "%s", Arrows[vk - VKEY_LEFT]);
  else if ((code & KEY_SCROLLBAR) && (vk == VKEY_PRIOR || vk == VKEY_NEXT))
    std::snprintf(name, sizeof name, "%s", vk == VKEY_PRIOR ? "PAGEUP" : "PAGEDOWN");
  else
    Host.keyNameText(vk, name, sizeof name);
  if (!name[0] || std::strcmp(name, "???") == 0)  // the system has no name: the file's
    std::snprintf(name, sizeof name, "%s", KeyTableName(vk));
  // Each modifier has a fixed column, so keys line up in the list: Shift with Alt gives "S M "
  // before the name, Ctrl alone " C  ".
  if (code & KEY_SCROLLBAR)
    std::snprintf(out, size, "SCROLL %s", name);
  else
    std::snprintf(out, size, "%c%c%c %s", (code & KEY_SHIFT) ? 'S' : ' ',
                  (code & KEY_CTRL) ? 'C' : ' ', (code & KEY_ALT) ? 'M' : ' ', name);
}

// Changes the capitals A to Z only; digits and signs pass as they are.
static char LowerAscii(uint8_t c) { return (char)(c >= 'A' && c <= 'Z' ? c + 32 : c); }

static void SeqPart(uint8_t first, uint8_t second, uint16_t flags, char *out, int size) {
  // Ctrl with K and then B gives " C  kb". Without a second stroke a blank stands in its place,
  // and the loop below removes it.
  std::snprintf(out, size, "%c%c%c %c%c", (flags & KEY_SHIFT) ? 'S' : ' ',
                (flags & KEY_CTRL) ? 'C' : ' ', (flags & KEY_ALT) ? 'M' : ' ', LowerAscii(first),
                second ? LowerAscii(second) : ' ');
  size_t n = std::strlen(out);
  while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

// Pads to the value column and appends the value; 0 for an unresolved command.
static int ValuePart(uint16_t kind, const char *value, int index, char *out, int size) {
  // A key part that already reaches the value column is not cut; the value then follows it
  // directly.
  int n = (int)std::strlen(out);
  while (n < KEYDEF_VALUE_COLUMN && n < size - 1) out[n++] = ' ';
  out[n] = 0;
  if (!value) value = "";
  switch (kind) {
    case KEY_KIND_TEXT: std::snprintf(out + n, size - n, "\"%s\"", value); break;
    case KEY_KIND_KMFILE: std::snprintf(out + n, size - n, "キーマクロ %s", value); break;
    case KEY_KIND_MACRO: std::snprintf(out + n, size - n, "マクロ %s", value); break;
    default: {
      // Empties the key part as well, so a caller that looks only at the text finds nothing to
      // show.
      if (index < 0 || index >= COMMAND_COUNT) {
        out[0] = 0;
        return 0;
      }
      const CommandEntry &c = CommandTable[index];
      std::snprintf(out + n, size - n, "%-20s %s", c.name,
                    c.description[0] ? c.description : "使用不可");
    }
  }
  SjisTruncate(out, size - 1);
  return 1;
}

int KeyBindingListLine(const KeyBinding *r, char *out, int size) {
  KeyPart(r->code, out, size);
  return ValuePart(r->code & KEY_KIND, r->value, r->commandIndex, out, size);
}

int KeySequenceListLine(const KeySequence *r, char *out, int size) {
  SeqPart(r->first, r->second, r->flags, out, size);
  return ValuePart(r->flags & KEY_KIND, r->value, r->commandIndex, out, size);
}

// Reads the copies, so the line shows changes that are not committed yet. A row outside the tables
// gives 0 and an empty text.
int KeyEditListLine(int row, char *out, int size) {
  int nk = KeyEditKeyCount();
  if (size > 0) out[0] = 0;
  if (row < 0 || row >= KeyEditRowCount()) return 0;
  return row < nk ? KeyBindingListLine(&KeyEdit.keys[row], out, size)
                  : KeySequenceListLine(&KeyEdit.seqs[row - nk], out, size);
}

// The same numbering over the live tables, which may differ from the copies while the dialog is
// open.
int KeyLiveListLine(int row, char *out, int size) {
  int nk = KeyBindingCount();
  if (size > 0) out[0] = 0;
  if (row < 0 || row >= nk + KeySequenceCount()) return 0;
  return row < nk ? KeyBindingListLine(&KeyBindings[row], out, size)
                  : KeySequenceListLine(&KeySequences[row - nk], out, size);
}

void KeyEditKeysText(const KeyEditState *s, char *out, int size) {
  char part[96];
  if (s->sequence)
    SeqPart(s->first, s->second, s->mods, part, sizeof part);
  else
    KeyPart(s->code, part, sizeof part);
  // Skips the columns of absent modifiers, which only the list needs: " C  kb" becomes "C  kb".
  const char *p = part;
  while (*p == ' ') p++;
  std::snprintf(out, size, "%s", p);
}

// ---- the command list and the usage marks -------------------------------------------

static uint8_t *UsageMap;

// Builds one byte for each command id: the low bits under USAGE_MENU hold the number of the menu
// it stands in, the others are flags for popup menus, the tool bar and the status line. A map
// built earlier is freed first. Either id array may be null.
int CommandUsageBuild(const uint32_t *toolIds, int toolCount, const uint32_t *statusIds,
                      int statusCount) {
  CommandUsageFree();
  UsageMap = (uint8_t *)std::calloc(USAGE_MAP_SIZE, 1);
  if (!UsageMap) {
    TRACE("usage map: no memory");
    return 0;
  }
  const MenuDefinition &bar = MenuDefinitions[MENU_BAR];
  int position = 0;
  // For each node, the number of the top-level menu it lies under, counted from 1; 0 means none.
  // Without this array the menu numbers are left out and the other marks are still set.
  int *topOf = bar.count > 0 ? (int *)std::calloc((size_t)bar.count, sizeof(int)) : nullptr;
  for (int i = 0; topOf && i < bar.count; i++) {
    const MenuNode &n = bar.nodes[i];
    // A parent has to stand before its children, so that its number is known when they are
    // reached; a node that breaks this is treated as top level.
    if (n.parent < 0 || n.parent >= i) {
      topOf[i] = n.kind == MENUNODE_POPUP ? ++position : 0;
      continue;
    }
    topOf[i] = topOf[n.parent];
    // The first menu found wins: joining the numbers 1 and 2 in the same bits would give 3, a
    // different menu. A number above USAGE_MENU is left out because it would run into the flag
    // bits.
    if (n.kind == MENUNODE_ITEM && n.id < USAGE_MAP_SIZE && topOf[i] && topOf[i] <= USAGE_MENU &&
        !(UsageMap[n.id] & USAGE_MENU))
      UsageMap[n.id] |= (uint8_t)topOf[i];
  }
  std::free(topOf);
  const MenuDefinition &pop = MenuDefinitions[MENU_POPUPS];
  for (int i = 0; i < pop.count; i++)
    if (pop.nodes[i].kind == MENUNODE_ITEM && pop.nodes[i].id < USAGE_MAP_SIZE)
      UsageMap[pop.nodes[i].id] |= USAGE_POPUP;
  for (int i = 0; toolIds && i < toolCount; i++)
    if (toolIds[i] < USAGE_MAP_SIZE) UsageMap[toolIds[i]] |= USAGE_TOOL;
  for (int i = 0; statusIds && i < statusCount; i++)
    if (statusIds[i] < USAGE_MAP_SIZE) UsageMap[statusIds[i]] |= USAGE_STATUS;
  return 1;
}

void CommandUsageFree() {
  std::free(UsageMap);
  UsageMap = nullptr;
}

// Adds what fits and leaves the text already in out untouched; a full buffer is not an error.
static void Append(char *out, int size, const char *text) {
  int n = (int)std::strlen(out);
  if (n >= size - 1) return;
  std::snprintf(out + n, size - n, "%s", text);
  SjisTruncate(out + n, size - 1 - n);
}

// Appends to text, which must already be a terminated string. An item of the third menu that is
// also on the tool bar adds "<MenuBar3><Tool>".
void CommandUsageText(uint32_t id, char *text, int size) {
  if (!UsageMap || id >= USAGE_MAP_SIZE) return;
  uint8_t bits = UsageMap[id];
  char part[24];
  if (bits & USAGE_MENU) {
    std::snprintf(part, sizeof part, "<MenuBar%d>", bits & USAGE_MENU);
    Append(text, size, part);
  }
  if (bits & USAGE_POPUP) Append(text, size, "<Popup>");
  if (bits & USAGE_TOOL) Append(text, size, "<Tool>");
  if (bits & USAGE_STATUS) Append(text, size, "<Status>");
}

// The bits of every category but the last, which takes the rest.
static uint32_t OtherCategoriesMask() {
  uint32_t m = 0;
  for (const auto &c : CommandCategory) m |= c.mask;
  return m;
}

// Fills rows with command table indexes, at most max, and returns how many. A command carrying the
// bits of several categories is listed in each of them.
int CommandRowsOfCategory(int category, int *rows, int max) {
  if (category < 0 || category >= COMMAND_CATEGORY_COUNT) return 0;
  uint32_t mask = CommandCategory[category].mask;
  int n = 0;
  for (int r = 0; r < COMMAND_COUNT && n < max; r++) {
    const CommandEntry &c = CommandTable[r];
    // Commands without a description are not offered for choice.
    if (!c.description[0]) continue;
    uint32_t bits = c.flags & CMDF_CATEGORY;
    // A category with mask 0 takes the commands that none of the other masks covers.
    if (mask ? (bits & mask) != 0 : (bits & OtherCategoriesMask()) == 0) rows[n++] = r;
  }
  return n;
}

void CommandChoiceLine(int row, char *out, int size) {
  if (row < 0 || row >= COMMAND_COUNT) {
    if (size > 0) out[0] = 0;
    return;
  }
  std::snprintf(out, size, "%-22s%s", CommandTable[row].name, CommandTable[row].description);
  SjisTruncate(out, size - 1);
}

// Stops at the caller's max or at KEYDEF_FUNC_ENTRIES, whichever is reached first, and skips
// commands without a description.
int FunctionListRows(int *rows, int max) {
  int n = 0;
  for (int r = 0; r < COMMAND_COUNT && n < max && n < KEYDEF_FUNC_ENTRIES; r++)
    if (CommandTable[r].description[0]) rows[n++] = r;
  return n;
}

void FunctionListLine(int row, char *out, int size) {
  if (row < 0 || row >= COMMAND_COUNT) {
    if (size > 0) out[0] = 0;
    return;
  }
  std::snprintf(out, size, "%-20s %s", CommandTable[row].name, CommandTable[row].description);
  SjisTruncate(out, size - 1);
}

void CommandKeysAndUsage(int row, char *out, int size, int limit) {
  if (size <= 0) return;
  // BoundKeysText comes first and the usage marks are appended to what it leaves, so they are what
  // gets cut when out is short.
  out[0] = 0;
  if (row < 0 || row >= COMMAND_COUNT) return;
  BoundKeysText(row, out, size, limit);
  CommandUsageText(CommandTable[row].id, out, size);
}

// ---- listing files ---------------------------------------------------------------------

int ListingBegin(ListingText *t) {
  t->length = 0;
  // The room above the cap is for the last line: ListingAdd may start one at KEYDEF_LIST_CAP - 1
  // and add up to 2 * KEYDEF_LINE bytes with its line end.
  t->text = (char *)std::malloc(KEYDEF_LIST_CAP + 2 * KEYDEF_LINE + 2);
  if (!t->text) TRACE("listing: no memory");
  return t->text != nullptr;
}

int ListingAdd(ListingText *t, const char *line) {
  if (!t->text || t->length >= KEYDEF_LIST_CAP) return 0;
  size_t n = std::strlen(line);
  if (n > 2 * KEYDEF_LINE - 2) n = 2 * KEYDEF_LINE - 2;
  std::memcpy(t->text + t->length, line, n);
  t->length += (uint32_t)n;
  t->text[t->length++] = '\r';
  t->text[t->length++] = '\n';
  // 0 here means that the listing is now full, although this line is still in it; callers stop
  // adding.
  return t->length < KEYDEF_LIST_CAP;
}

void ListingFree(ListingText *t) {
  std::free(t->text);
  t->text = nullptr;
  t->length = 0;
}

int ListingWrite(const ListingText *t, const char *path) {
  FileHandle f = WOpen(path, WOPEN_CREATE | WOPEN_WRITE);
  if (f == BV_NO_FILE) {
    TRACE("%s %d", path, (int)LastError());
    return 0;
  }
  // An empty listing leaves an empty file, without a write call.
  int32_t n = t->length ? WWrite(f, t->text, t->length) : 0;
  if (n != (int32_t)t->length) TRACE("%d %u %d", (int)n, (unsigned)t->length, (int)LastError());
  WClose(f);
  return 1;
}

void KeyListingText(ListingText *t) {
  char line[KEYDEF_LINE];
  int rows = KeyBindingCount() + KeySequenceCount();
  // A row whose command cannot be resolved is passed over; only a full listing ends the loop.
  for (int i = 0; i < rows; i++)
    if (KeyLiveListLine(i, line, sizeof line) && !ListingAdd(t, line)) break;
}

void FunctionListingText(ListingText *t) {
  int rows[KEYDEF_FUNC_ENTRIES];
  int n = FunctionListRows(rows, KEYDEF_FUNC_ENTRIES);
  char entry[KEYDEF_LINE], keys[KEYDEF_LINE], line[2 * KEYDEF_LINE];
  for (int i = 0; i < n; i++) {
    FunctionListLine(rows[i], entry, sizeof entry);
    CommandKeysAndUsage(rows[i], keys, sizeof keys, KEYDEF_VALUE_MAX);
    // The keys start in a fixed column behind the padded entry, and line has room for both texts
    // at full length.
    std::snprintf(line, sizeof line, "%-65s %s", entry, keys);
    if (!ListingAdd(t, line)) break;
  }
}

// ---- the writer of section Key --------------------------------------------------------

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A line of the old text: its bytes (with CR LF) and its content (after the
// leading blanks, without the line end).
struct OldLine {
  const char *start, *content;
  uint32_t length, contentLength;
};

// Splits off the line at offset `at`, which must be below length, and returns the offset of the
// next one. "  a=b\r\n" has length 7 and the content "a=b" of length 3; blanks behind the content
// stay in it. A last line without a line end runs to the end of the text.
static uint32_t NextLine(const char *text, uint32_t length, uint32_t at, OldLine *l) {
  const char *p = text + at, *end = text + length;
  l->start = p;
  const char *lf = (const char *)std::memchr(p, '\n', (size_t)(end - p));
  const char *stop = lf ? lf + 1 : end;
  l->length = (uint32_t)(stop - p);
  const char *c = p;
  while (c < stop && IsBlank(*c)) c++;
  const char *e = stop;
  while (e > c && (e[-1] == '\n' || e[-1] == '\r')) e--;
  l->content = c;
  l->contentLength = (uint32_t)(e - c);
  return (uint32_t)(stop - text);
}

// Compares five characters without regard to case, so a header followed by more text on its line
// counts as well.
static bool IsKeyHeader(const OldLine &l) {
  static const char header[] = "[key]";
  if (l.contentLength < 5) return false;
  for (int i = 0; i < 5; i++) {
    char c = l.content[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c + 32);
    if (c != header[i]) return false;
  }
  return true;
}

// What a line of an old Key section is: 0 dropped (empty, or a binding of
// the first section, which the tables hold), 1 kept before the bindings, 2
// kept after them (a line too long for the reader, which would stop the walk
// of the section), 3 kept as a comment (a binding of a later Key section:
// the reader never read it, and it stays without effect).
static int KeptKind(const OldLine &l, bool firstSection) {
  if (l.contentLength == 0) return 0;
  // The 4 leaves room for the "; " and the CR LF that may be added. This test also has to precede
  // the copy into raw, which would not hold a longer line.
  if (l.contentLength + 4 >= PROFILE_LINE_MAX) return 2;
  if (l.content[0] == ';') return 1;
  char raw[PROFILE_LINE_MAX];
  std::memcpy(raw, l.content, l.contentLength);
  raw[l.contentLength] = 0;
  for (uint32_t i = 0; i < l.contentLength; i++)
    if ((unsigned char)raw[i] < 0x20 && raw[i] != '\t') return 1;  // the reader skips it
  KeyLine parsed;
  if (KeyLineParse(raw, &parsed) != KEYLINE_OK) return 1;
  return firstSection ? 0 : 3;
}

struct TextOut {
  char *out;
  uint32_t size, length;
  bool full;
};

static void Put(TextOut *t, const char *bytes, uint32_t n) {
  // Once a piece does not fit, `full` stays set and later pieces are refused too, so the text
  // never has a gap and the caller need test only once at the end. The length stays below size:
  // with size 10 and 6 bytes used, 3 more fit and 4 do not. The 64-bit sum cannot wrap.
  if (t->full || (uint64_t)t->length + n >= t->size) {
    t->full = true;
    return;
  }
  std::memcpy(t->out + t->length, bytes, n);
  t->length += n;
}

static void PutLine(TextOut *t, const char *bytes, uint32_t n) {
  Put(t, bytes, n);
  Put(t, "\r\n", 2);
}

// The kept lines of the old Key sections: before the bindings (which 1) or
// after them (which 2).
static void PutKeptLines(TextOut *t, const char *old, uint32_t oldLength, int which) {
  int section = 0;  // Key sections seen
  bool inKey = false;
  OldLine l;
  for (uint32_t at = 0; at < oldLength;) {
    at = NextLine(old, oldLength, at, &l);
    if (l.contentLength && l.content[0] == '[') {
      // Any section header ends a Key section or begins the next; the headers themselves are not
      // kept, since the caller writes a single one.
      inKey = IsKeyHeader(l);
      section += inKey;
      continue;
    }
    if (!inKey) continue;
    int kind = KeptKind(l, section == 1);
    // Turned into a comment, a binding of a later section stays without effect when all Key
    // sections are merged into one.
    if (kind == 3 && which == 1) Put(t, "; ", 2);
    if (kind == which || (kind == 3 && which == 1)) PutLine(t, l.content, l.contentLength);
  }
}

// Builds the new file in four steps: the lines outside the Key sections, one [Key] header with the
// kept lines, the bindings, and last the overlong lines. Several old Key sections thus become one
// at the end of the file. The old text must not overlap out, and *outLength stays 0 unless the
// result is KEYWRITE_OK.
int KeySectionText(const char *old, uint32_t oldLength, const KeyBinding *keys,
                   const KeySequence *seqs, char *out, uint32_t outSize, uint32_t *outLength) {
  uint32_t limit = outSize < (uint32_t)PROFILE_MAX_FILE ? outSize : (uint32_t)PROFILE_MAX_FILE;
  TextOut t = {out, limit, 0, false};
  *outLength = 0;
  bool inKey = false;
  OldLine l;
  // Lines before the first section header count as outside and are copied too.
  for (uint32_t at = 0; at < oldLength;) {
    at = NextLine(old, oldLength, at, &l);
    if (l.contentLength && l.content[0] == '[') inKey = IsKeyHeader(l);
    if (!inKey) Put(&t, l.start, l.length);
  }
  // If the last copied line had no line end, the header would be joined to it and not be found as
  // a section.
  if (t.length && out[t.length - 1] != '\n') Put(&t, "\r\n", 2);
  PutLine(&t, "[Key]", 5);
  PutKeptLines(&t, old, oldLength, 1);
  char line[KEY_LINE_MAX * 3];
  int nk = CountKeys(keys), ns = CountSeqs(seqs);
  for (int i = 0; i < nk + ns; i++) {
    if (i < nk)
      KeyBindingLineText(&keys[i], line, sizeof line);
    else
      KeySequenceLineText(&seqs[i - nk], line, sizeof line);
    uint32_t n = (uint32_t)std::strlen(line);
    // One binding too long for the reader refuses the whole text, so a file with a binding missing
    // is not written.
    if (n + 2 >= PROFILE_LINE_MAX) return KEYWRITE_LINE_LONG;
    PutLine(&t, line, n);
  }
  PutKeptLines(&t, old, oldLength, 2);
  if (t.full) return KEYWRITE_TOO_LARGE;
  *outLength = t.length;
  return KEYWRITE_OK;
}

int KeySectionWrite(const char *path) {
  if (!path || !path[0] || !KeyEdit.keys) return KEYWRITE_NO_FILE;
  ProfileHandle *h = ProfileOpen(path);
  if (!h || h->file == BV_NO_FILE) {
    TRACE("%s %d", path, (int)LastError());
    ProfileClose(h);
    return KEYWRITE_NO_FILE;
  }
  // The new text needs a buffer of its own, because KeySectionText still reads the old one from
  // h->buffer while it writes.
  char *text = (char *)std::malloc(PROFILE_MAX_FILE);
  if (!text) {
    TRACE0();
    ProfileClose(h);
    return KEYWRITE_FAILED;
  }
  uint32_t length = 0;
  int rc = KeySectionText(h->buffer, h->length, KeyEdit.keys, KeyEdit.seqs, text,
                          PROFILE_MAX_FILE, &length);
  // Nothing has been put into h yet, so a refusal leaves the old key file as it is.
  if (rc != KEYWRITE_OK) {
    std::free(text);
    ProfileClose(h);
    return rc;
  }
  std::memcpy(h->buffer, text, length);
  std::free(text);
  h->length = length;
  // The positions of earlier reading refer to the replaced text and would point into the wrong
  // lines.
  h->lineStart = h->nextLine = nullptr;
  h->walkPos = h->sectionPos = 0;
  h->walkLine = h->sectionLine = 0;
  if (!ProfileSave(h, path)) {
    TRACE("%s %s %d", path, "key file not replaced", (int)LastError());
    return KEYWRITE_FAILED;
  }
  return KEYWRITE_OK;
}
