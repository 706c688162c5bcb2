// fkeys -- the function-key button cache and the state of one button.
// Invariant: Cache[(n - 1) * 8 + Shift + 2 * Ctrl + 4 * Alt] is FKEY_UNKNOWN,
// FKEY_UNBOUND, or the KeyBinding row bound to F<n> with those modifiers; it
// is cleared whenever the key tables may have changed (FKeyButtonsInvalidate).
// The bars themselves (which buttons carry which key, repainting) are the
// tool bars' own.
#include "editor/commands/fkeys.h"

#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/vkeys.h"
#include "editor/store/letter.h"
#include "lib/modid.h"

MODULE_ID("fkeys", 1);

static int Cache[FKEY_CACHE_SIZE];
static int LastCode = -1;   // -1: the cache must be rebuilt

static void CacheClear() {
  for (int &c : Cache) c = FKEY_UNKNOWN;
}

void FKeyButtonsInvalidate() { LastCode = -1; }
int FKeyButtonsCode() { return LastCode; }
void FKeyButtonsSetCode(int code) { LastCode = code; }

static int CacheIndex(int n, int modifiers) {
  return (n - 1) * 8 + ((modifiers & KEY_SHIFT) ? 1 : 0) + ((modifiers & KEY_CTRL) ? 2 : 0) +
         ((modifiers & KEY_ALT) ? 4 : 0);
}

// The binding row of F<n> with the modifiers, or FKEY_UNBOUND.
static int BindingRow(int n, int modifiers) {
  int code = (VKEY_F1 + n - 1) | (modifiers & KEY_MODIFIERS);
  if (n > FKEY_CACHED) {
    int row = KeyBindingFind(code);
    return row < 0 ? FKEY_UNBOUND : row;
  }
  if (LastCode == -1) CacheClear();
  int &slot = Cache[CacheIndex(n, modifiers)];
  if (slot == FKEY_UNKNOWN) {
    int row = KeyBindingFind(code);
    slot = row < 0 ? FKEY_UNBOUND : row;
  }
  return slot;
}

int FKeyButtonLookup(int n, int modifiers, Document *doc, FKeyButtonState *out) {
  *out = {0, "", 0};
  if (n < 1 || n > FKEY_LAST || !KeyBindings) return 0;
  int row = BindingRow(n, modifiers);
  if (row == FKEY_UNBOUND) return 1;  // empty and disabled
  const KeyBinding &b = KeyBindings[row];
  int kind = b.code & KEY_KIND;
  if (kind == KEY_KIND_MACRO) {
    out->command = b.commandIndex;  // the macro command id, negated
    if (b.label) out->label = b.label;
  } else if (kind == 0 && b.commandIndex >= 0 && b.commandIndex < COMMAND_COUNT) {
    out->command = (int32_t)CommandTable[b.commandIndex].id;
    out->label = b.label ? b.label : CommandTable[b.commandIndex].label;
  } else if (b.label) {
    out->label = b.label;
  }
  if (n > FKEY_CACHED)  // not cached: by the command, as an ordinary button
    out->enabled = out->command < 0 ? 1 : out->command ? IsCommandEnabled(doc, out->command, 1) : 0;
  else if (kind == KEY_KIND_TEXT)
    out->enabled = doc && IsEditable(doc);
  else if (kind == KEY_KIND_KMFILE || kind == KEY_KIND_MACRO)
    out->enabled = 1;
  else
    out->enabled = IsCommandEnabled(doc, -(b.commandIndex + 1), 1);
  return 1;
}
