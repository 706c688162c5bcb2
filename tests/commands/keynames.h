// Fixed key names for the command tests: the Windows names depend on the
// keyboard layout, so the tests name the keys themselves.
#ifndef BV_TESTS_KEYNAMES_H
#define BV_TESTS_KEYNAMES_H

#include <cstdio>

inline int TestKeyName(int vk, char *out, int size) {
  static const struct { int vk; const char *name; } names[] = {
    {8, "Backspace"}, {16, "Shift"}, {17, "Ctrl"}, {18, "Alt"}, {27, "Esc"}, {33, "Page Up"},
  };
  const char *name = "";
  char f[8];
  for (const auto &n : names)
    if (n.vk == vk) name = n.name;
  if (vk >= 112 && vk <= 135) {
    std::snprintf(f, sizeof f, "F%d", vk - 111);
    name = f;
  }
  return std::snprintf(out, size, "%s", name);
}

#endif
