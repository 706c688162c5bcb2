// instfile -- the installer's files: making the target folder, copying the
// system's files, and writing the default profile, format settings and key
// definitions.
//
// Invariants:
//  1. A definition file the user may have edited is never lost: where a copy
//     or the key file would replace a different file, the old one is kept
//     beside it as .BAK first.
//  2. The stored default texts are the very files the build puts beside
//     bvw32.exe; the colour and display tables are written over them.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"
#include "lib/yprofile.h"
#include "setup/setupids.h"
#include "setup/win32/setupsys.h"

MODULE_ID("instfile", 1);

DWORD CheckPath(char *path) {
  char full[WPATH_BUF];
  DWORD n = GetFullPathNameA(path, WPATH_MAX, full, nullptr);
  if (n == 0) return GetLastError();
  if (n >= WPATH_MAX) return ERROR_FILENAME_EXCED_RANGE;
  size_t len = strlen(full);
  if (len > 0 && full[len - 1] == '.') full[--len] = 0;
  if (full[0] >= 'a' && full[0] <= 'z' && full[1] == ':') full[0] -= 0x20;
  strcpy(path, full);
  return 0;
}

static int MakeOne(const char *dir) {
  if (IsDirectory(dir)) return 1;
  DebugPrint("mkdir %s  ", dir);
  return CreateDirectoryA(dir, nullptr) || IsDirectory(dir);
}

int MakeFolders(const char *path) {
  char buf[WPATH_BUF];
  snprintf(buf, sizeof buf, "%s", path);
  ToBackslashes(buf);
  DebugPrint("check %s  ", buf);
  size_t start;
  if (buf[0] == '\\' && buf[1] == '\\') {
    char *server = strchr(buf + 2, '\\');
    if (!server) return 0;
    start = (size_t)(server - buf) + 1;  // the first prefix is server and share
  } else {
    start = 3;
  }
  for (size_t i = start; buf[i]; i++) {
    if (IsSjisLead((unsigned char)buf[i]) && buf[i + 1]) {
      i++;
      continue;
    }
    if (buf[i] != '\\') continue;
    buf[i] = 0;
    int ok = MakeOne(buf);
    buf[i] = '\\';
    if (!ok) return 0;
  }
  return MakeOne(buf);
}

// 1 when the two files hold the same bytes.
static int SameContents(const char *a, const char *b) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE fa = CreateFileA(a, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE fb = CreateFileA(b, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
  int same = fa != INVALID_HANDLE_VALUE && fb != INVALID_HANDLE_VALUE &&
             GetFileSize(fa, nullptr) == GetFileSize(fb, nullptr);
  static char ba[4096], bb[4096];
  while (same) {
    DWORD na = 0, nb = 0;
    if (!ReadFile(fa, ba, sizeof ba, &na, nullptr) || !ReadFile(fb, bb, sizeof bb, &nb, nullptr) ||
        na != nb || memcmp(ba, bb, na) != 0)
      same = 0;
    else if (na == 0)
      break;
  }
  if (fa != INVALID_HANDLE_VALUE) CloseHandle(fa);
  if (fb != INVALID_HANDLE_VALUE) CloseHandle(fb);
  return same;
}

// Definition files: texts a user edits after installation.
static int IsDefinitionFile(const char *name) {
  const char *dot = strrchr(name, '.');
  return dot && (!lstrcmpiA(dot, ".INI") || !lstrcmpiA(dot, ".TXT") || !lstrcmpiA(dot, ".MAC"));
}

// An existing target that differs from what replaces it goes to its .BAK name.
static void KeepUserCopy(const char *target, const char *replacement) {
  if (GetFileAttributesA(target) == INVALID_FILE_ATTRIBUTES) return;
  if (replacement && SameContents(target, replacement)) return;
  char bak[WPATH_BUF];
  BakName(target, bak);
  ToBackslashes(bak);
  SetFileAttributesA(bak, FILE_ATTRIBUTE_NORMAL);
  DeleteFileA(bak);
  MoveFileA(target, bak);
}

int CopyInstallFiles(HWND owner) {
  char src[WPATH_BUF], dst[WPATH_BUF], from[WPATH_BUF], to[WPATH_BUF];
  snprintf(src, sizeof src, "%s", SourceFolder);
  snprintf(dst, sizeof dst, "%s", Paths.folder);
  ToBackslashes(src);
  ToBackslashes(dst);
  // The same folder under two names: a file made in the target shows in the
  // source and goes from it when the target's copy is deleted.
  snprintf(to, sizeof to, "%s\\~~tmptmp.bv", dst);
  snprintf(from, sizeof from, "%s\\~~tmptmp.bv", src);
  HANDLE t = CreateFileA(to, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (t != INVALID_HANDLE_VALUE) {
    CloseHandle(t);
    int seen = GetFileAttributesA(from) != INVALID_FILE_ATTRIBUTES;
    DeleteFileA(to);
    if (seen && GetFileAttributesA(from) == INVALID_FILE_ATTRIBUTES) {
      DebugPrint("same folder\n");
      return 1;
    }
  }
  char pattern[WPATH_BUF];
  snprintf(pattern, sizeof pattern, "%s\\*.*", src);
  WIN32_FIND_DATAA fd;
  HANDLE find = FindFirstFileA(pattern, &fd);
  if (find == INVALID_HANDLE_VALUE) return 1;
  int ok = 1;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (snprintf(from, sizeof from, "%s\\%s", src, fd.cFileName) >= WPATH_MAX ||
        snprintf(to, sizeof to, "%s\\%s", dst, fd.cFileName) >= WPATH_MAX) {
      Tell(owner, MB_ICONSTOP, "コピーに失敗しました(%s)", to);
      ok = 0;
      break;
    }
    // A file the target holds already as it is stays: a program file in use
    // (the shell's context-menu library, loaded by the shell) cannot be
    // replaced, and a reinstall of the same files must not fail on it.
    if (SameContents(to, from)) {
      SetFileAttributesA(to, FILE_ATTRIBUTE_ARCHIVE);
      continue;
    }
    if (IsDefinitionFile(fd.cFileName)) KeepUserCopy(to, from);
    SetFileAttributesA(to, FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileA(from, to, FALSE)) {
      Tell(owner, MB_ICONSTOP, "コピーに失敗しました(%s)", to);
      ok = 0;
      break;
    }
    SetFileAttributesA(to, FILE_ATTRIBUTE_ARCHIVE);
  } while (FindNextFileA(find, &fd));
  FindClose(find);
  return ok;
}

// The stored default text of a resource; null when missing.
static const char *StoredText(int id, DWORD *size) {
  HRSRC r = FindResourceA(SetupInstance, MAKEINTRESOURCEA(id), (LPCSTR)RT_RCDATA);
  HGLOBAL g = r ? LoadResource(SetupInstance, r) : nullptr;
  *size = r ? SizeofResource(SetupInstance, r) : 0;
  return g ? (const char *)LockResource(g) : nullptr;
}

// Writes the stored texts ids[0..n) one after the other into a new file.
static int WriteStoredTexts(const int *ids, int n, const char *path) {
  char p[WPATH_BUF];
  snprintf(p, sizeof p, "%s", path);
  ToBackslashes(p);
  HANDLE f = CreateFileA(p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 0;
  int ok = 1;
  for (int i = 0; i < n && ok; i++) {
    DWORD size, done = 0;
    const char *text = StoredText(ids[i], &size);
    ok = text && WriteFile(f, text, size, &done, nullptr) && done == size;
  }
  CloseHandle(f);
  return ok;
}

static int WriteStored(int id, const char *path) { return WriteStoredTexts(&id, 1, path); }

// Each text is "key=value", split at its first '='.
static int WriteKeyList(ProfileHandle *h, const char *section, const char *const *list, int n) {
  int ok = 1;
  for (int i = 0; i < n; i++) {
    char key[64];
    const char *eq = strchr(list[i], '=');
    size_t k = (size_t)(eq - list[i]);
    memcpy(key, list[i], k);
    key[k] = 0;
    if (ProfileWriteString(h, section, key, eq + 1) != PROFILE_WRITTEN) ok = 0;
  }
  return ok;
}

static const char *const WhiteColors[] = {
    "Text=0 0 0", "TextBack=255 255 255", "Status=0 0 0", "StatusBack=255 255 255",
    "Comment=0 0 127", "CommentBack=255 255 255", "Tab=127 127 127", "Control=255 0 255",
    "Word1=0 0 255", "Word1Back=255 255 255", "Word2=0 0 255", "Word2Back=255 255 255",
    "Word3=0 0 255", "Word3Back=255 255 255", "Word4=0 0 255", "Word4Back=255 255 255",
    "Modify=255 255 0", "Mark=255 0 255", "Return=0 0 255", "PReturn=0 0 255",
    "ReturnLF=0 0 0", "Fold=0 0 255", "String=0 0 127", "StringBack=255 255 255",
    "ToolList=0 0 0", "ToolListBack=255 255 255", "Num=0 0 0", "NumBack=255 255 255",
};
static const char *const BlackColors[] = {
    "Text=255 255 255", "TextBack=0 0 0", "Status=255 255 255", "StatusBack=0 0 0",
    "Comment=255 255 255", "CommentBack=0 127 0", "Tab=192 192 192", "Control=255 0 255",
    "Word1=255 255 0", "Word1Back=127 127 127", "Word2=255 255 0", "Word2Back=0 0 0",
    "Word3=255 255 255", "Word3Back=127 127 127", "Word4=255 255 255", "Word4Back=0 0 255",
    "Modify=255 255 0", "Mark=255 0 255", "Return=0 255 0", "PReturn=0 255 0",
    "ReturnLF=255 0 255", "Fold=0 255 0", "String=255 255 255", "StringBack=127 127 127",
    "ToolList=255 255 255", "ToolListBack=0 0 0", "Num=255 255 255", "NumBack=0 0 0",
};
static_assert(sizeof WhiteColors == sizeof BlackColors, "one row per colour in both tables");
static const char *const SimpleDisplay[] = {
    "PrintTab=FALSE", "PrintReturn=FALSE", "PrintFold=FALSE", "PrintEOF=FALSE",
    "PrintUnderEOF=FALSE", "PrintModify=TRUE", "PrintNumber=FALSE", "PrintStatusLine=FALSE",
    "PrintVScroll=TRUE",
};
static const char *const RichDisplay[] = {
    "PrintTab=TRUE", "PrintReturn=TRUE", "PrintFold=TRUE", "PrintEOF=TRUE",
    "PrintUnderEOF=TRUE", "PrintModify=TRUE", "PrintNumber=FALSE", "PrintStatusLine=TRUE",
    "PrintVScroll=TRUE",
};
static_assert(sizeof SimpleDisplay == sizeof RichDisplay, "one row per key in both tables");

// A missing file starts as its stored default text; then the table goes in.
static int WriteTables(int id, const char *path, const char *section,
                       const char *const *list, int n, int shiftSelect) {
  if (!FileExists(path) && !WriteStored(id, path)) return 0;
  ProfileHandle *h = ProfileOpen(path);
  if (!h) return 0;
  int ok = WriteKeyList(h, section, list, n);
  if (shiftSelect >= 0) {
    ok &= ProfileWriteString(h, "Mode", "ShiftSelect", shiftSelect ? "TRUE" : "FALSE") ==
          PROFILE_WRITTEN;
    const char *paper = IsWindowsNT4() ? "海辺の思い出.BMP" : IsWindows4() ? "花見.BMP" : "CHITZ.BMP";
    ok &= ProfileWriteString(h, "Mode", "WallPaper", paper) == PROFILE_WRITTEN;
  }
  return ProfileSave(h, path) && ok;
}

int WriteProfileDefaults(void) {
  int black = Options.background == IDC_BACK_BLACK;
  int rich = Options.display == IDC_DISPLAY_RICH;
  int n = (int)(sizeof WhiteColors / sizeof WhiteColors[0]);
  int ok = WriteTables(IDR_DEFAULT_PROFILE, Paths.profile, "Color",
                       black ? BlackColors : WhiteColors, n,
                       Options.layout == IDC_LAYOUT_WIN);
  n = (int)(sizeof SimpleDisplay / sizeof SimpleDisplay[0]);
  ok &= WriteTables(IDR_DEFAULT_FORMAT, Paths.format, "MODE10",
                    rich ? RichDisplay : SimpleDisplay, n, -1);
  return ok ? 0 : 1;
}

int WriteKeyFile(HWND owner) {
  if (FileExists(Paths.keys)) {
    if (!AskYes(owner, InstallTitle,
                "すでに存在するキー定義ファイルに上書きします。\n"
                "古いキー定義ファイルの内容は失われます。\nよろしいですか？"))
      return 0;
    KeepUserCopy(Paths.keys, nullptr);  // the old one stays as BVWKEY.BAK
  }
  int parts[KEY_FILE_PARTS];
  KeyFileParts(Options.layout, Options.fkeys, Options.toolbar, parts);
  return WriteStoredTexts(parts, KEY_FILE_PARTS, Paths.keys) ? 0 : 1;
}
