// instreg -- the registry entries of an installation: file associations,
// "App Paths", "Uninstall", the context-menu handler, and their removal with
// the editor's user settings.
//
// Invariants:
//  1. Only document types of the system's own ("ZAROREVO" and a dot) are
//     removed; an extension taken over by another program stays its owner's.
//  2. Keys are enumerated in full before any is deleted, so deleting never
//     shifts the enumeration.
//  3. An extension key that holds more than the system's value loses only
//     that value.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wwindow.h"
#include "setup/win32/setupsys.h"
#include "shell/menu/bvclsid.h"

// Turns the paths and option texts of an installation into registry values, and takes them out
// again on removal. The registering functions build their texts in local buffers and write through
// SetText, while removal goes through DeleteTree. The two halves meet in the registry itself:
// RegisterAssociations stores an extension's former type as "OldName" under the new type, and
// RestoreExtension reads it back before RemoveAssociation deletes that type. RegisterAppPath
// likewise leaves the value from which InstalledFolder finds an earlier installation. Failures
// during removal gather in RegistryErrors, which RemoveRegistry looks at last.
MODULE_ID("instreg", 2);

static const char AppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BVW32.EXE";
static const char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BV";
static const char ClsidKey[] = "CLSID\\" SHELL_EXT_CLSID_TEXT;
static const char ServerKey[] = "CLSID\\" SHELL_EXT_CLSID_TEXT "\\InProcServer32";
static const char HandlerKey[] = "*\\shellex\\ContextMenuHandlers\\" SHELL_EXT_CLSID_TEXT;
static const REGSAM Access = 0x1F;

// Set by RegError and not cleared in this module, so one failed removal is enough for
// RemoveRegistry's closing message.
int RegistryErrors;

// Reads a key's unnamed value. Returns 0 or a Windows error code, and buf is an empty string after
// every failure. A value of another type than REG_SZ, REG_EXPAND_SZ included, counts as
// ERROR_INVALID_DATA.
int ReadKeyDefault(HKEY root, const char *subkey, char *buf, DWORD size) {
  HKEY k;
  buf[0] = 0;
  LONG r = RegOpenKeyExA(root, subkey, 0, KEY_QUERY_VALUE, &k);
  if (r != ERROR_SUCCESS) return (int)r;
  DWORD type = 0, n = size;
  r = RegQueryValueExA(k, nullptr, nullptr, &type, (BYTE *)buf, &n);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ || n == 0) {
    buf[0] = 0;
    return r != ERROR_SUCCESS ? (int)r : ERROR_INVALID_DATA;
  }
  // The registry may hold a text without its terminator, so one is added. A value that fills the
  // buffer exactly loses its last byte to it: size 256 and n 256 write buf[255].
  buf[n < size ? n : size - 1] = 0;
  return 0;
}

// Sets a text value (null name: the unnamed one), creating the key: 1 or 0.
static int SetText(HKEY root, const char *key, const char *name, const char *value) {
  HKEY k;
  if (RegCreateKeyExA(root, key, 0, nullptr, REG_OPTION_NON_VOLATILE, Access, nullptr, &k,
                      nullptr) != ERROR_SUCCESS) {
    DebugPrint("err open %s", key);
    return 0;
  }
  LONG r = RegSetValueExA(k, name, 0, REG_SZ, (const BYTE *)value, (DWORD)strlen(value) + 1);
  RegCloseKey(k);
  return r == ERROR_SUCCESS;
}

static void Backslashed(const char *path, char *out) {
  snprintf(out, WPATH_BUF, "%s", path);
  ToBackslashes(out);
}

// Returns the number of extensions that could not be written; one the user declines is skipped and
// not counted. haveOld ends as 1 only when another program's type is being replaced with the
// user's consent.
int RegisterAssociations(HWND owner, const char *list) {
  char ext[ASSOC_WORDS_MAX][ASSOC_EXT_MAX + 1];
  int n = SplitExtensions(list, ext, ASSOC_WORDS_MAX), failed = 0;
  for (int i = 0; i < n; i++) {
    char type[ASSOC_TEXT], old[256], command[256], key[ASSOC_TEXT];
    snprintf(type, sizeof type, ASSOC_PREFIX "%s", ext[i]);
    int haveOld = ReadKeyDefault(HKEY_CLASSES_ROOT, ext[i], old, sizeof old) == 0;
    // Without this a reinstall would store our own type as its "OldName", and removal would point
    // the extension back at the type it is about to delete.
    if (haveOld && lstrcmpiA(old, type) == 0) haveOld = 0;  // ours already
    if (haveOld) {
      // For .TXT owned by "txtfile" this is "txtfile\shell\open\command".
      snprintf(key, sizeof key, "%s\\shell\\open\\command", old);
      if (ReadKeyDefault(HKEY_CLASSES_ROOT, key, command, sizeof command) == 0) {
        if (IsEditorCommand(command, Paths.editor))
          haveOld = 0;
        else if (!AskYes(owner, InstallTitle,
                         "すでに [%s] は [%s] に関連付けされています。\n"
                         "ＢＶで使用するように置き換えますか？",
                         ext[i] + 1, command))
          continue;
      } else {
        // A former type without an open command is still the extension's
        // owner: it is kept, so removing the system gives the extension back.
        if (!AskYes(owner, InstallTitle,
                    "すでに [%s] は関連付けされています。\nＢＶで使用するように置き換えますか？",
                    ext[i] + 1))
          continue;
      }
    }
    char description[ASSOC_TEXT], open[ASSOC_TEXT], icon[ASSOC_TEXT];
    int index = DescribeExtension(ext[i], description, sizeof description);
    // Both texts are made before the first write, so a path too long for them leaves this
    // extension's keys untouched.
    int ok = FormatOpenCommand(Paths.editor, open, sizeof open) == 0 &&
             FormatIconValue(Paths.editor, index, icon, sizeof icon) == 0;
    ok = ok && SetText(HKEY_CLASSES_ROOT, ext[i], nullptr, type);
    ok = ok && SetText(HKEY_CLASSES_ROOT, type, nullptr, description);
    snprintf(key, sizeof key, "%s\\shell\\open\\command", type);
    ok = ok && SetText(HKEY_CLASSES_ROOT, key, nullptr, open);
    snprintf(key, sizeof key, "%s\\DefaultIcon", type);
    ok = ok && SetText(HKEY_CLASSES_ROOT, key, nullptr, icon);
    // Written only for a replaced owner. On a reinstall haveOld is 0, so an "OldName" from the
    // earlier run stays as it was.
    if (ok && haveOld) ok = SetText(HKEY_CLASSES_ROOT, type, "OldName", old);
    if (!ok) failed++;
  }
  return failed;
}

// Returns 0 on success, as RegisterUninstall does; RegisterContextMenu returns 1 on success
// instead.
int RegisterAppPath(void) {
  char editor[WPATH_BUF], folder[WPATH_BUF];
  Backslashed(Paths.editor, editor);
  Backslashed(Paths.folder, folder);
  int ok = SetText(HKEY_LOCAL_MACHINE, AppPathKey, nullptr, editor) &&
           SetText(HKEY_LOCAL_MACHINE, AppPathKey, "Path", folder);
  return ok ? 0 : 1;
}

int RegisterUninstall(void) {
  // The quotes, the blank and "/u" add 5 bytes to the path, within the 8 spare ones.
  char setup[WPATH_BUF], command[WPATH_BUF + 8];
  Backslashed(Paths.setup, setup);
  // The quotes keep a path with blanks together as one program name.
  snprintf(command, sizeof command, "\"%s\" /u", setup);
  int ok = SetText(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName", "テキストエディタＢＶ") &&
           SetText(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString", command);
  return ok ? 0 : 1;
}

// The handler entry comes last, so the shell is not pointed at the class before its library and
// threading model are registered. A failure stops the chain but leaves the earlier values in
// place.
int RegisterContextMenu(void) {
  char server[WPATH_BUF + 16], folder[WPATH_BUF];
  Backslashed(Paths.folder, folder);
  snprintf(server, sizeof server, "%s\\BVMENU.DLL", folder);
  return SetText(HKEY_CLASSES_ROOT, ClsidKey, nullptr, "BVMenu") &&
         SetText(HKEY_CLASSES_ROOT, ServerKey, nullptr, server) &&
         SetText(HKEY_CLASSES_ROOT, ServerKey, "ThreadingModel", "Apartment") &&
         SetText(HKEY_CLASSES_ROOT, HandlerKey, nullptr, "");
}

// Gives the folder of the registered editor: "C:\BV\BVW32.EXE" yields "C:\BV". Use folder only
// when the result is 1, as it may have been written to before a path without a drive is refused.
int InstalledFolder(char *folder) {
  char editor[WPATH_BUF];
  if (ReadKeyDefault(HKEY_LOCAL_MACHINE, AppPathKey, editor, sizeof editor) != 0) return 0;
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(editor, drive, dir, nullptr, nullptr);
  if (snprintf(folder, WPATH_BUF, "%s%s", drive, dir) >= WPATH_MAX || !drive[0]) return 0;
  StripTrailingSlash(folder);
  return 1;
}

// --- removal ------------------------------------------------------------------

static void RegError(const char *format, ...) __attribute__((format(printf, 1, 2)));
static void RegError(const char *format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  RegistryErrors = 1;
  DebugPrint("err:[%s]", text);
  MessageBoxA(nullptr, text, "ＢＶ：レジストリの削除", MB_OK | MB_ICONEXCLAMATION);
}

// Deletes a key and everything below it: 1, or 0.
static int DeleteTree(HKEY root, const char *key) {
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 0;
  char name[300];
  for (;;) {
    // The call overwrites n with the name's length, so it must be set anew each round.
    DWORD n = sizeof name;
    // Index 0 each time: once a subkey is deleted, the next one takes its place.
    if (RegEnumKeyExA(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // Going on after a failure would meet the same subkey at index 0 forever.
    if (!DeleteTree(k, name)) {
      RegCloseKey(k);
      return 0;
    }
  }
  RegCloseKey(k);
  return RegDeleteKeyA(root, key) == ERROR_SUCCESS;
}

// The key is opened first only to tell a missing entry, which passes silently, from one that
// cannot be deleted.
static void RemoveEntry(HKEY root, const char *key) {
  HKEY k;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  RegCloseKey(k);
  if (!DeleteTree(root, key)) RegError("[%s]を削除できませんでした", key);
}

static void RemoveContextMenu(void) {
  const char *keys[] = {ServerKey, ClsidKey, HandlerKey};
  for (const char *key : keys) DeleteTree(HKEY_CLASSES_ROOT, key);
}

// The extension key .EXT: given back to its former type, or gone; one that
// holds more than the system's value keeps the rest.
static void RestoreExtension(const char *dotted, const char *type) {
  char value[100];
  if (ReadKeyDefault(HKEY_CLASSES_ROOT, dotted, value, sizeof value) != 0 ||
      lstrcmpiA(value, type) != 0)
    return;  // another program owns it now
  HKEY t;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, type, 0, KEY_READ, &t) != ERROR_SUCCESS) {
    RegError("[%s]を開けませんでした", type);
    return;
  }
  char old[100];
  DWORD kind = 0, n = sizeof old;
  // n counts the terminator, so a length of 1 is an empty name and means no former owner.
  int haveOld = RegQueryValueExA(t, "OldName", nullptr, &kind, (BYTE *)old, &n) == ERROR_SUCCESS &&
                kind == REG_SZ && n > 1;
  RegCloseKey(t);
  if (haveOld) {
    old[n < sizeof old ? n : sizeof old - 1] = 0;
    DebugPrint("Restore %s=%s ", dotted, old);
    if (!SetText(HKEY_CLASSES_ROOT, dotted, nullptr, old))
      RegError("[%s]を削除できませんでした", dotted);
    return;
  }
  HKEY e;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, dotted, 0, KEY_ALL_ACCESS, &e) != ERROR_SUCCESS) {
    RegError("[%s]を開けませんでした", dotted);
    return;
  }
  DWORD subkeys = 0, values = 0;
  RegQueryInfoKeyA(e, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  // The unnamed value is counted too, so 1 is ours alone; an added "Content Type" makes it 2 and
  // the key stays.
  if (subkeys > 0 || values > 1) {
    RegDeleteValueA(e, nullptr);  // others' entries stay
    RegCloseKey(e);
    return;
  }
  RegCloseKey(e);
  DebugPrint("del %s ", dotted);
  if (!DeleteTree(HKEY_CLASSES_ROOT, dotted)) RegError("[%s]を削除できませんでした", dotted);
}

static int RemoveAssociation(const char *type) {
  // The prefix is 8 bytes without its terminator, so "ZAROREVO.TXT" + 8 is ".TXT".
  DebugPrint("delete[%s]", type + sizeof ASSOC_PREFIX - 1);
  RestoreExtension(type + sizeof ASSOC_PREFIX - 1, type);
  if (!DeleteTree(HKEY_CLASSES_ROOT, type)) {
    RegError("[%s]を削除できませんでした", type);
    return 0;
  }
  return 1;
}

static void RemoveAssociations(void) {
  enum { MAX_TYPES = 512 };
  // Static because 512 names of 257 bytes, about 128 KB, are a lot for the stack.
  static char names[MAX_TYPES][257];
  int count = 0;
  char name[257];
  for (DWORD i = 0; count < MAX_TYPES; i++) {
    DWORD n = sizeof name;
    LONG r = RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &n, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r == ERROR_SUCCESS && IsAssocTypeName(name)) strcpy(names[count++], name);
  }
  for (int i = 0; i < count; i++) RemoveAssociation(names[i]);
}

static void RemoveUserSettings(void) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\tovelu\\BV", 0, KEY_READ, &k) != ERROR_SUCCESS)
    return;
  RegCloseKey(k);
  if (!DeleteTree(HKEY_CURRENT_USER, "Software\\tovelu\\BV")) {
    RegError("[%s]を削除できませんでした", "BV");
    return;
  }
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\tovelu", 0, KEY_READ, &k) != ERROR_SUCCESS) {
    RegError("[%s]を開けませんでした", "Software\\tovelu");
    return;
  }
  // Starts at 1 so that a failed query reads as "not empty" and the parent key is kept.
  DWORD subkeys = 1, values = 0;
  RegQueryInfoKeyA(k, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                   nullptr, nullptr, nullptr);
  RegCloseKey(k);
  if (subkeys == 0 && RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\tovelu") != ERROR_SUCCESS)
    RegError("[%s]を削除できませんでした", "tovelu");
}

// Returns 0 when the user declines, but the entries above the question are already gone by then. A
// result of 1 does not mean that everything could be deleted.
int RemoveRegistry(HWND owner) {
  RemoveEntry(HKEY_LOCAL_MACHINE, AppPathKey);
  if (IsWindows4()) {
    RemoveEntry(HKEY_LOCAL_MACHINE, UninstallKey);
    RemoveContextMenu();
  }
  if (!AskYes(owner, UninstallTitle, "ＢＶで使用したレジストリを削除します\nよろしいですか？"))
    return 0;
  RemoveAssociations();
  RemoveUserSettings();
  if (RegistryErrors)
    MessageBoxA(owner, "一部のレジストリは削除できませんでした\n", UninstallTitle,
                MB_OK | MB_ICONEXCLAMATION);
  return 1;
}
