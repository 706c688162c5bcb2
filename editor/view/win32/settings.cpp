// settings, Win32 side: the registry set under HKEY_CURRENT_USER.  Keys are
// opened and created with query value, set value, create subkey, enumerate
// subkeys and notify (0x1F), non-volatile.  A value read is outside input:
// it counts only when it is REG_SZ and fits the caller's buffer with its
// terminator.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/view/settings.h"

static const REGSAM settingsAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                     KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
static_assert(settingsAccess == 0x1F, "the rights the settings keys are opened with");

uintptr_t RegistryOpenSection(int n, const char *section, int create) {
  char path[300];
  int len = section[0] ? snprintf(path, sizeof path, "Software\\tovelu\\BV\\%d\\%s", n, section)
                       : snprintf(path, sizeof path, "Software\\tovelu\\BV\\%d", n);
  if (len < 0 || len >= (int)sizeof path) return 0;
  HKEY key = nullptr;
  LONG rc = create ? RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     settingsAccess, nullptr, &key, nullptr)
                   : RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, settingsAccess, &key);
  return rc == ERROR_SUCCESS ? (uintptr_t)key : 0;
}

void RegistryCloseKey(uintptr_t key) { RegCloseKey((HKEY)key); }

int RegistryQueryString(uintptr_t key, const char *name, char *out, int size) {
  DWORD type = 0, n = (DWORD)size;
  if (RegQueryValueExA((HKEY)key, name, nullptr, &type, (BYTE *)out, &n) != ERROR_SUCCESS)
    return -1;
  if (type != REG_SZ) return -1;
  // The stored text need not carry its terminator; it must fit one.
  if (n > 0 && out[n - 1] == 0) return 0;
  if (n >= (DWORD)size) return -1;
  out[n] = 0;
  return 0;
}

int RegistrySetString(uintptr_t key, const char *name, const char *value) {
  DWORD n = (DWORD)strlen(value) + 1;
  LONG rc = RegSetValueExA((HKEY)key, name, 0, REG_SZ, (const BYTE *)value, n);
  return rc == ERROR_SUCCESS ? 0 : -1;
}
