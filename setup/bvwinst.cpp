// bvwinst -- the installer's platform-free part (see bvwinst.h).
//
// Invariants:
//  1. Every text built here fits the caller's buffer or is not built at all:
//     a result that would be cut is refused, never shortened.
//  2. Paths are scanned character by character: a 0x5C trail byte of a kanji
//     is never taken for a separator.
#include "setup/bvwinst.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/store/paths.h"
#include "lib/modid.h"
#include "lib/wstr.h"
#include "setup/setupids.h"

// Works out the texts and decisions an installer needs without calling the system: install paths,
// association values, root-folder checks, the clean-up batch and the resource parts of a key file.
// Callers pass in strings and buffers and get results back, and no state is kept here beyond
// constant tables. SetInstallPaths feeds SetInstallFolder, which derives the other paths; the
// association and batch builders turn such paths back to backslashes before quoting them. The
// builders that return an int status give 0 for success and 1 for refusal.
MODULE_ID("bvwinst", 2);

// Extensions are stored without the dot. DescribeExtension takes the first match and ignores case,
// so ".TXT" finds "txt".
const ExtensionDefault ExtensionDefaults[] = {
    {8, "txt", "テキスト文書(txt)"},
    {9, "c", "ｃ言語ソース(c)"},
    {9, "cpp", "ｃ++言語ソース(cpp)"},
    {9, "h", "ｃ言語ヘッダ(h)"},
    {10, "asm", "アセンブラ(asm)"},
    {10, "inc", "アセンブラ(inc)"},
    {11, "mac", "マクロ(mac)"},
    {12, "ini", "初期化ファイル(ini)"},
    {13, "htf", "ヘルプファイル(htf)"},
    {7, "buh", "ＢＶユーザヘルプファイル(buh)"},
};
const int ExtensionDefaultCount = sizeof ExtensionDefaults / sizeof ExtensionDefaults[0];

// B*.MAC is a pattern, so code walking this table cannot treat each entry as a literal file name.
const UninstallFileEntry UninstallFiles[] = {
    {1, "BVW32.EXE"},    {1, "BVW.CNT"},      {1, "BVLIB95.DLL"},  {1, "WINAPI32.TXT"},
    {1, "BVVERCHG.COM"}, {1, "BVW.FTS"},      {1, "BVW.FTG"},      {1, "BVW.GID"},
    {1, "BVDRAG.DLL"},   {1, "BVMENU.DLL"},   {1, "BVICON.DLL"},   {1, "MORVA.ICO"},
    {1, "RELCAP.COM"},   {1, "SYMINDEX.EXE"}, {1, "BVW.HLP"},      {1, "BVHELP.DLL"},
    {1, "BVW.INI"},      {1, "BVW.BAK"},      {1, "BVWMODE.INI"},  {1, "BVWMODE.BAK"},
    {1, "BVWKEY.INI"},   {1, "BVWKEY.BAK"},
    {0, "BUHELP.BUH"},   {0, "BSHORT.TXT"},   {0, "KEYWORD.TXT"},  {0, "BVFIND1.TXT"},
    {1, "README.TXT"},
    {-1, "BVWMAC32.DLL"},
    {1, "BVWMAC.CNT"},   {1, "BVWMAC.FTS"},   {1, "BVWMAC.FTG"},   {1, "BVWMAC.GID"},
    {1, "BMSAMPLE.GID"}, {1, "BMSAMPLE.FTS"}, {1, "BMSAMPLE.FTG"},
    {0, "BKAO.TXT"},
    {1, "BMSAMPLE.HLP"}, {1, "BVWMAC.HLP"},   {1, "READMEM.TXT"},  {1, "SAMPLE.LZH"},
    {0, "B*.MAC"},
    {1, "RELCAP.EXE"},  // the capture program as this system builds it
};
const int UninstallFileCount = sizeof UninstallFiles / sizeof UninstallFiles[0];

// snprintf returns the length it wanted, or a negative value on error. n equal to size already
// means a cut text, because the terminating zero needs a byte too.
static int Fits(int n, int size) { return n >= 0 && n < size; }

// Trailing slashes are trimmed first, so "C:\BVW\" gives "C:/BVW" and then "C:/BVW/SETUP.EXE". A
// root "C:\" is kept as "C:", and the joining slash restores it.
int SetInstallFolder(const char *folder, InstallPaths *paths) {
  char dir[WPATH_BUF];
  size_t n = strlen(folder);
  if (n >= WPATH_BUF) return 1;
  memcpy(dir, folder, n + 1);
  ToSlashes(dir);
  while (n > 0 && dir[n - 1] == '/' && LastChar(dir) == '/') dir[--n] = 0;
  static const char *const names[] = {"SETUP.EXE", "BVW.INI", "BVWMODE.INI",
                                      "BVWKEY.INI", "BVW32.EXE"};
  char *outs[] = {paths->setup, paths->profile, paths->format, paths->keys, paths->editor};
  // All five paths are built here first, so a folder that is too long leaves the caller's paths
  // untouched.
  InstallPaths next;
  char *nextOuts[] = {next.setup, next.profile, next.format, next.keys, next.editor};
  for (int i = 0; i < 5; i++)
    if (!Fits(snprintf(nextOuts[i], WPATH_BUF, "%s/%s", dir, names[i]), WPATH_MAX))
      return 1;
  memcpy(paths->folder, dir, n + 1);
  for (int i = 0; i < 5; i++) strcpy(outs[i], nextOuts[i]);
  return 0;
}

int SetInstallPaths(const char *setupPath, InstallPaths *paths) {
  char drive[WFN_DRIVE], dir[WFN_PART], folder[WPATH_BUF];
  WFnSplit(setupPath, drive, dir, nullptr, nullptr);
  if (!Fits(snprintf(folder, sizeof folder, "%s%s", drive, dir), WPATH_MAX)) return 1;
  return SetInstallFolder(folder, paths);
}

// Turns "txt; c" into ".TXT" and ".C" and returns how many were stored. An extension that is too
// long is skipped whole, and those beyond max are dropped; duplicates are kept. Comparing bytes is
// enough because none of these separators can be a Shift-JIS trail byte.
int SplitExtensions(const char *list, char (*out)[ASSOC_EXT_MAX + 1], int max) {
  int count = 0;
  const char *p = list;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == ';' || *p == ':') p++;
    const char *start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != ';' && *p != ':') p++;
    size_t n = (size_t)(p - start);
    // n is 0 when the list ends in separators; n + 1 counts the added dot.
    if (n == 0 || n + 1 > ASSOC_EXT_MAX || count >= max) continue;
    out[count][0] = '.';
    memcpy(out[count] + 1, start, n);
    out[count][n + 1] = 0;
    SjisStrUpr(out[count]);
    count++;
  }
  return count;
}

static int SameNoCase(const char *a, const char *b) {
  for (; *a && *b; a++, b++)
    if (tolower((unsigned char)*a) != tolower((unsigned char)*b)) return 0;
  // True only if both strings ended together, so "c" does not match "cpp".
  return *a == *b;
}

int DescribeExtension(const char *dotted, char *description, int size) {
  const char *ext = dotted[0] == '.' ? dotted + 1 : dotted;
  for (int i = 0; i < ExtensionDefaultCount; i++)
    if (SameNoCase(ExtensionDefaults[i].ext, ext)) {
      snprintf(description, size, "%s", ExtensionDefaults[i].description);
      return ExtensionDefaults[i].icon;
    }
  snprintf(description, size, "ＢＶエディタ文書(%s)", ext);
  return 7;
}

static int Backslashed(const char *path, char *out, int size) {
  if (!Fits((int)strlen(path), size)) return 1;
  strcpy(out, path);
  ToBackslashes(out);
  return 0;
}

// Yields "C:\BVW\BVW32.EXE" "%1", quotes included, so that paths with spaces stay one argument. On
// failure out becomes an empty string.
int FormatOpenCommand(const char *editorPath, char *out, int size) {
  char path[WPATH_BUF];
  if (Backslashed(editorPath, path, sizeof path) ||
      !Fits(snprintf(out, size, "\"%s\" \"%%1\"", path), size)) {
    if (size > 0) out[0] = 0;
    return 1;
  }
  return 0;
}

int FormatIconValue(const char *editorPath, int icon, char *out, int size) {
  char path[WPATH_BUF];
  if (Backslashed(editorPath, path, sizeof path) ||
      !Fits(snprintf(out, size, "%s,%d", path, icon), size)) {
    if (size > 0) out[0] = 0;
    return 1;
  }
  return 0;
}

// Accepts the exact command FormatOpenCommand would write, or any command containing bvw32.exe in
// any case, whatever its folder. If the own command cannot be built, the search still decides.
int IsEditorCommand(const char *command, const char *editorPath) {
  char own[ASSOC_TEXT];
  if (!FormatOpenCommand(editorPath, own, sizeof own) && strcmp(command, own) == 0) return 1;
  static const char exe[] = "bvw32.exe";
  size_t n = sizeof exe - 1;
  for (const char *p = command; *p; p++) {
    if (strlen(p) >= n) {
      size_t i = 0;
      while (i < n && tolower((unsigned char)p[i]) == exe[i]) i++;
      if (i == n) return 1;
    }
    // Steps over the trail byte, which may equal 'b' (0x62) and would otherwise start a false
    // match in the middle of a kanji.
    if (IsSjisLead((unsigned char)*p) && p[1]) p++;
  }
  return 0;
}

int IsAssocTypeName(const char *name) {
  static const char prefix[] = ASSOC_PREFIX;
  size_t n = sizeof prefix - 1;
  // A name shorter than the prefix fails at its terminating zero, so nothing past its end is read.
  for (size_t i = 0; i < n; i++)
    if (toupper((unsigned char)name[i]) != prefix[i]) return 0;
  return name[n] == '.' && name[n + 1] != 0;
}

static int IsSeparator(char c) { return c == '\\' || c == '/'; }

int IsRootFolder(const char *path) {
  size_t n = strlen(path);
  if (n >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // \\server\share\folder: the folder must name something inside the share.
    int separators = 0;
    const char *afterShare = nullptr;
    for (const char *p = path + 2; *p; p++) {
      // For \\server\share\x the second separator after the server name leaves afterShare at "x",
      // so it is no root; \\server\share, with or without a final separator, is one.
      if (IsSeparator(*p) && ++separators == 2) afterShare = p + 1;
      if (IsSjisLead((unsigned char)*p) && p[1]) p++;
    }
    return afterShare == nullptr || *afterShare == 0 || IsSeparator(*afterShare);
  }
  // Covers "C:" and "C:\", and the empty path as well.
  return n <= 3;
}

// Doubles each percent sign, since a batch file would otherwise expand it as a variable: "100%"
// becomes "100%%" and needs six bytes with its zero.
int EscapeBatchText(const char *text, char *out, int size) {
  int k = 0;
  for (const char *p = text; *p; p++) {
    int need = (*p == '%') ? 2 : 1;
    if (k + need >= size) {
      if (size > 0) out[0] = 0;
      return 1;
    }
    out[k++] = *p;
    if (*p == '%') out[k++] = '%';
  }
  out[k] = 0;
  return 0;
}

// The batch waits for setup to end, because a running program cannot be deleted, and deletes
// itself last, as the interpreter still reads from it. The escape buffers hold twice a path,
// enough even if every character is a percent sign.
int FormatSelfDeleteBatch(const char *setupPath, const char *batchPath, int win95,
                          char *out, int size) {
  char setup[WPATH_BUF], batch[WPATH_BUF], setupEsc[2 * WPATH_BUF], batchEsc[2 * WPATH_BUF];
  int n;
  if (Backslashed(setupPath, setup, sizeof setup) ||
      Backslashed(batchPath, batch, sizeof batch) ||
      EscapeBatchText(setup, setupEsc, sizeof setupEsc) ||
      EscapeBatchText(batch, batchEsc, sizeof batchEsc))
    n = -1;
  else if (win95)
    n = snprintf(out, size, "start /w \"%s\" /w\r\ndel \"%s\"\r\ndel \"%s\"", setupEsc,
                 setupEsc, batchEsc);
  else
    n = snprintf(out, size, "start /w setup.exe /w\r\ndel \"%s\"\r\ndel \"%s\"", setupEsc,
                 batchEsc);
  if (!Fits(n, size)) {
    if (size > 0) out[0] = 0;
    return 1;
  }
  return 0;
}

// The function key choice always selects the status part, but affects the layout part only when
// the layout is neither DOS nor Windows. Unrecognised values fall to the author layout, the icon
// toolbar and the 444 variants.
void KeyFileParts(int layout, int fkeys, int toolbar, int parts[KEY_FILE_PARTS]) {
  int five = fkeys == IDC_FKEYS_555;
  parts[0] = layout == IDC_LAYOUT_DOS   ? IDR_LAYOUT_DOS
             : layout == IDC_LAYOUT_WIN ? IDR_LAYOUT_WIN
             : five                     ? IDR_LAYOUT_AUTHOR_555
                                        : IDR_LAYOUT_AUTHOR_444;
  parts[1] = toolbar == IDC_TOOL_TEXT ? IDR_TOOLBAR_TEXT : IDR_TOOLBAR_ICONS;
  parts[2] = five ? IDR_STATUS_555 : IDR_STATUS_444;
}
