// keystate, Win32 side: the keyboard state and the keyboard layout's own key
// names.
#include <windows.h>

#include <cstdio>

#include "editor/commands/cmdhost.h"
#include "lib/modid.h"

MODULE_ID("keystate", 1);

int PlatformKeyHeld(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// The page, end, home, arrow, insert and delete keys are asked for as extended
// keys first (their names on the numeric pad differ).
int PlatformKeyNameText(int vk, char *out, int size) {
  if (size <= 0) return 0;
  out[0] = 0;
  LONG scan = (LONG)MapVirtualKeyA((UINT)vk, 0) << 16;
  bool extended = (vk >= 33 && vk <= 40) || vk == 45 || vk == 46;
  int n = 0;
  if (extended) n = GetKeyNameTextA(scan | (1L << 24), out, size);
  if (n <= 0) n = GetKeyNameTextA(scan, out, size);
  if (n <= 0) {
    std::snprintf(out, size, "???");
    n = 3;
  }
  return n;
}
