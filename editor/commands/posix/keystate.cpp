// keystate, POSIX side: no keyboard on the host.  Nothing is held, and key
// names come from a small fixed table so that key texts are the same in
// every test run.
#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "lib/modid.h"
#include "editor/commands/vkeys.h"

MODULE_ID("keystate", 1);

int PlatformKeyHeld(int) { return 0; }

int PlatformKeyNameText(int vk, char *out, int size) {
  static const struct { int vk; const char *name; } names[] = {
    {VKEY_BACK, "Backspace"}, {VKEY_TAB, "Tab"}, {VKEY_RETURN, "Enter"},
    {VKEY_SHIFT, "Shift"}, {VKEY_CONTROL, "Ctrl"}, {VKEY_MENU, "Alt"},
    {VKEY_ESCAPE, "Esc"}, {VKEY_SPACE, "Space"}, {VKEY_PRIOR, "Page Up"},
    {VKEY_NEXT, "Page Down"}, {VKEY_END, "End"}, {VKEY_HOME, "Home"},
    {VKEY_INSERT, "Insert"}, {VKEY_DELETE, "Delete"},
  };
  if (size <= 0) return 0;
  char buf[16] = "";
  for (const auto &n : names)
    if (n.vk == vk) std::snprintf(buf, sizeof buf, "%s", n.name);
  if (!buf[0] && vk >= VKEY_F1 && vk <= VKEY_F24) std::snprintf(buf, sizeof buf, "F%d", vk - VKEY_F1 + 1);
  if (!buf[0] && ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))) buf[0] = (char)vk;
  std::snprintf(out, size, "%s", buf);
  return (int)std::strlen(out);
}
