// keytext -- the texts that name keys: modifier and key names as the keyboard
// layout gives them, the keys bound to a command for tooltips, menus and the
// key dialog.  Reads the key tables, changes nothing; every output is cut to
// the caller's size without splitting a double-byte character.
#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/vkeys.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("keytext", 1);

// Appends text to out (holding size bytes), never splitting a character.
static void Append(char *out, int size, const char *text) {
  int n = (int)std::strlen(out);
  if (n >= size - 1) return;
  std::snprintf(out + n, size - n, "%s", text);
  SjisTruncate(out + n, size - 1 - n);
}

static void AppendKeyName(char *out, int size, int vk) {
  char name[64] = "";
  Host.keyNameText(vk, name, sizeof name);
  Append(out, size, name);
}

void ModifierText(int code, char *out, int size) {
  if (size <= 0) return;
  out[0] = 0;
  static const struct { int bit, vk; } mods[] = {
      {KEY_CTRL, VKEY_CONTROL}, {KEY_SHIFT, VKEY_SHIFT}, {KEY_ALT, VKEY_MENU}};
  for (const auto &m : mods)
    if (code & m.bit) {
      AppendKeyName(out, size, m.vk);
      Append(out, size, " ");
    }
  if (code & KEY_SCROLLBAR) Append(out, size, "SCROLL ");
}

void KeyText(int code, char *out, int size) {
  static const char *const arrows[] = {"←", "↑", "→", "↓"};
  char name[64] = "";
  int vk = code & 0xFF;
  if (vk >= VKEY_LEFT && vk <= VKEY_DOWN)
    std::snprintf(name, sizeof name, "%s", arrows[vk - VKEY_LEFT]);
  else
    Host.keyNameText(vk, name, sizeof name);
  if (size <= 0) return;
  out[0] = 0;
  if (!name[0]) return;
  ModifierText(code, out, size);
  Append(out, size, name);
}

// "<mods>" and the one or two characters; Ctrl with "[" is the Escape key.
static void SequenceText(const KeySequence &r, char *out, int size) {
  char chars[3] = {(char)r.first, (char)r.second, 0};
  out[0] = 0;
  if ((r.flags & KEY_CTRL) && r.first == '[') {
    ModifierText(r.flags & KEY_MODIFIERS & ~KEY_CTRL, out, size);
    AppendKeyName(out, size, VKEY_ESCAPE);
    Append(out, size, " ");
    chars[0] = (char)r.second;
    chars[1] = 0;
  } else {
    ModifierText(r.flags & KEY_MODIFIERS, out, size);
  }
  Append(out, size, chars);
}

// Whether a row of this kind and index is bound to `target` (a command row,
// or with a macro command id the negated id of a macro row).
static bool BoundTo(uint16_t kind, int16_t index, int target) {
  if (target < 0) return kind == KEY_KIND_MACRO && index == target;
  return kind == 0 && index == target;
}

void BoundKeysText(int commandIndex, char *out, int size, int limit) {
  if (size <= 0) return;
  out[0] = 0;
  int target = commandIndex >= 6001 && commandIndex <= 7000 ? -commandIndex : commandIndex;
  bool brackets = limit >= 0;
  int found = 0;
  char key[128];
  int nb = KeyBindingCount(), ns = KeySequenceCount();
  for (int i = 0; i < nb + ns; i++) {
    if (brackets && (int)std::strlen(out) > limit) return;
    if (!brackets && found == 2) return;
    if (i < nb) {
      const KeyBinding &r = KeyBindings[i];
      if (!BoundTo(r.code & KEY_KIND, r.commandIndex, target)) continue;
      KeyText(r.code, key, sizeof key);
    } else {
      const KeySequence &r = KeySequences[i - nb];
      if (!BoundTo(r.flags & KEY_KIND, r.commandIndex, target)) continue;
      SequenceText(r, key, sizeof key);
    }
    if (brackets) {
      Append(out, size, "<");
      Append(out, size, key);
      Append(out, size, ">");
    } else {
      if (found) Append(out, size, "／");
      Append(out, size, key);
    }
    found++;
  }
}

int CommandTipText(uint32_t id, char *text, int size) {
  if (size <= 0) return 0;
  char keys[256];
  if (id >= 6001 && id <= 7000) {
    BoundKeysText((int)id, keys, sizeof keys, 95);
    std::snprintf(text, size, "%s", keys);
  } else {
    int row = CommandIndexById(id);
    if (row < 0) return 0;
    if (!text[0]) std::snprintf(text, size, "%s", CommandTable[row].description);
    BoundKeysText(row, keys, sizeof keys, 95);
    Append(text, size, " ");
    Append(text, size, keys);
  }
  if (size > 95) SjisTruncate(text, 95);
  return 1;
}

void CommandMenuKeyText(uint32_t id, char *out, int size, int usedWidth) {
  if (size <= 0) return;
  out[0] = 0;
  int row = id >= 6001 && id <= 7000 ? (int)id : CommandIndexById(id);
  if (row < 0) return;
  BoundKeysText(row, out, size, 20 - usedWidth);
  for (int n = (int)std::strlen(out); n > 0 && out[n - 1] == ' '; n--) out[n - 1] = 0;
}
