// opendlg -- open, new, save-as and append, and section OpenDialog (see
// opendlg.h).
//
// Invariants:
//  1. A name from a dialog or a macro reaches a file only after
//     CheckTargetName: normalised, no prefix, no wildcard, no directory, no
//     reserved device.
//  2. Save As never gives a document the path another open document holds:
//     two documents never write one file.
//  3. An append goes through a temporary copy of the target in the target's
//     directory, which replaces the target in one step only when everything
//     was written: a failed append leaves the target byte for byte as it
//     was (its end-of-file mark 0x1A included).
//  4. The open-read-only state is one-shot: every flow puts it back to 0.
//  5. The opener gets the real names the selector chose, whole (blanks,
//     ';' lists split by the selector), never a display text.
#include "editor/commands/opendlg.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/filelist.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/store/save.h"
#include "editor/store/selection.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/yerror.h"

// Takes a file name from a dialog, a macro line or a caller, checks it and hands it to the store
// to open, save under a new name or append to. Open enters a start directory, runs the selector or
// the common dialog as ExtOpenDialog says, opens what was chosen and restores the directory. Save
// As and append share a loop that asks, checks and asks again, and touch the disk only after its
// last question. OpenDlg holds the dialog options, history and last directory between calls, and
// section OpenDialog is loaded into it and saved from it. Dialog results reach the command layer
// through CommandError, which the open flows set themselves and the save and append commands
// derive from a return value.
MODULE_ID("opendlg", 2);

HOST_RECORD_DEFINE(FileDialogHooks, FileDialogHook, FILE_DIALOG_HOOK_ROWS)

int FileSelectCancelled(FileSelectRecord *) { return FSEL_CANCELLED; }

// State shared by the section's loading and saving and by the flows. lastDir is written by both
// open dialogs and by Save As, and enterStartDir reads it. A negative chosenSlot means that no
// pattern slot has been picked yet.
OpenDialogState OpenDlg = {0, 1, 0, 0, 1, {}, {}, {}, -1, ""};

static const char Section[] = "OpenDialog";
static const char TitleOpen[] = "開く";
static const char TitleSaveAs[] = "名前を付けて保存";
static const char TitleAppend[] = "ファイルへ追加";

// The HELP_ numbers are passed to the message boxes that ask a question; boxes that only inform
// pass 0. COPY_PIECE is the read size of copyTarget, and ARG_NAME_MAX leaves out the terminating
// zero.
enum {
  HELP_SAVEAS_EXISTS = 402,
  HELP_SAVEAS_OPEN = 418,
  HELP_APPEND_NEW = 422,
  HELP_APPEND_OPEN = 423,
  COPY_PIECE = 16384,
  ARG_NAME_MAX = 255,
};

// ---- section OpenDialog ---------------------------------------------------------------

static const char *const SortNames[] = {"NAME", "EXT", "DATE", "RDATE"};

// Passes the section name for the first key of a run and then empties the caller's pointer, so
// later keys go out with an empty section name. A run therefore needs its own pointer, freshly set
// to Section, and must stay on one handle.
static void readKey(ProfileHandle *h, const char **section, const char *key, char *out, int size) {
  SettingsStore.readString(h, *section, key, out, size);
  *section = "";
}
static void writeKey(ProfileHandle *h, const char **section, const char *key, const char *value) {
  SettingsStore.writeString(h, *section, key, value);
  *section = "";
}
// An empty value gives dflt. Otherwise only the exact texts "TRUE" and "1" are on: case counts
// here, so "true" reads as 0 even where dflt is 1.
static int32_t readBool(ProfileHandle *h, const char **section, const char *key, int32_t dflt) {
  char v[16];
  readKey(h, section, key, v, sizeof v);
  if (!v[0]) return dflt;
  return !std::strcmp(v, "TRUE") || !std::strcmp(v, "1");
}

// Each option is set whatever the store returns, so an empty section resets all five to their
// defaults.
void LoadOpenDialogOptions(ProfileHandle *h) {
  const char *s = Section;
  char v[16];
  readKey(h, &s, "SORT", v, sizeof v);
  // Set first, so that an empty or unknown SORT text falls back to the name order. The index into
  // SortNames is itself the stored value; reordering that table would change what saved settings
  // mean.
  OpenDlg.sort = FSORT_NAME;
  for (int i = 0; i < 4; i++)
    if (!std::strcmp(v, SortNames[i])) OpenDlg.sort = i;
  readKey(h, &s, "YOKO", v, sizeof v);
  // Two values exist: empty or "1" gives 1, and other text gives 3. SaveOpenDialogOptions writes
  // just "1" or "3".
  OpenDlg.yoko = !v[0] || !std::strcmp(v, "1") ? 1 : 3;
  // The key's spelling is part of the profile format: SaveOpenDialogOptions writes the same
  // letters, and changing one side alone would lose the setting.
  OpenDlg.printBinary = readBool(h, &s, "PrintBinray", 0);
  OpenDlg.printBackup = readBool(h, &s, "PrintBackup", 0);
  OpenDlg.backSpaceDir = readBool(h, &s, "BackSpaceDir", 1);
}

void SaveOpenDialogOptions(ProfileHandle *h) {
  const char *s = Section;
  // sort comes back from the selector's record and indexes SortNames below, so a value outside
  // 0..3 is saved as "NAME".
  int sort = OpenDlg.sort >= 0 && OpenDlg.sort < 4 ? OpenDlg.sort : 0;
  writeKey(h, &s, "SORT", SortNames[sort]);
  writeKey(h, &s, "YOKO", OpenDlg.yoko == 3 ? "3" : "1");
  writeKey(h, &s, "PrintBinray", OpenDlg.printBinary ? "TRUE" : "FALSE");
  writeKey(h, &s, "PrintBackup", OpenDlg.printBackup ? "TRUE" : "FALSE");
  writeKey(h, &s, "BackSpaceDir", OpenDlg.backSpaceDir ? "TRUE" : "FALSE");
}

// Changes the text in place and steps over double-byte characters whole, so a trail byte equal to
// from stays as it is. A lead byte directly before the terminator is treated as a single byte,
// which keeps the loop from running past the end.
static void replaceChars(char *s, char from, char to) {
  for (char *p = s; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == from) *p = to;
  }
}

// Slots 0..3 are fixed, slot 4 is the user's OpenType, the rest are empty. openWithSelector runs
// it again before each dialog, because OpenType may have changed and slot 0 may still hold the
// pattern of an earlier call.
static void setupPatternSlots() {
  static const char *const Fixed[] = {"*.*", "*.c;*.h;*.cpp", "*.asm;*.inc", "*.txt;*.doc"};
  for (int i = 0; i < 4; i++)
    std::snprintf(OpenDlg.patterns[i], OPEN_PATTERN_SIZE, "%s", Fixed[i]);
  std::snprintf(OpenDlg.patterns[4], OPEN_PATTERN_SIZE, "%s", OpenType);
  for (int i = 5; i < OPEN_PATTERN_SLOTS; i++) OpenDlg.patterns[i][0] = 0;
}

// History entries are packed: with File1 empty and File2 "*.c", "*.c" lands in history[0].
// Favourite directories keep their numbers instead, so an empty Dir1 leaves dirs[0] empty.
int LoadOpenDialogLists(ProfileHandle *h) {
  const char *s = Section;
  char key[16], v[WPATH_BUF];
  int n = 0;
  for (int i = 0; i < OPEN_HISTORY; i++) OpenDlg.history[i][0] = 0;
  for (int i = 0; i < OPEN_HISTORY; i++) {
    std::snprintf(key, sizeof key, "File%u", (unsigned)(i + 1));
    readKey(h, &s, key, v, sizeof v);
    SjisTruncate(v, OPEN_HISTORY_TEXT);
    // Pattern lists are stored with commas and used with semicolons: "*.c,*.h" in the profile
    // becomes "*.c;*.h" here. SaveOpenDialogLists does the reverse.
    replaceChars(v, ',', ';');
    if (v[0]) std::snprintf(OpenDlg.history[n++], OPEN_HISTORY_SIZE, "%s", v);
  }
  for (int i = 0; i < OPEN_FAVOURITES; i++) {
    std::snprintf(key, sizeof key, "Dir%u", (unsigned)(i + 1));
    readKey(h, &s, key, v, sizeof v);
    // Cut to what the slot holds before the copy, so snprintf has nothing left to cut and cannot
    // split a double-byte character.
    SjisTruncate(v, OPEN_FAVOURITE_SIZE - 1);
    std::snprintf(OpenDlg.dirs[i], OPEN_FAVOURITE_SIZE, "%s", v);
  }
  setupPatternSlots();
  return 1;
}

void SaveOpenDialogLists(ProfileHandle *h) {
  const char *s = Section;
  char key[16], v[OPEN_HISTORY_SIZE];
  for (int i = 0; i < OPEN_HISTORY; i++) {
    std::snprintf(key, sizeof key, "File%u", (unsigned)(i + 1));
    // The separators are exchanged in a copy, since the entry itself stays in use with its
    // semicolons.
    std::snprintf(v, sizeof v, "%s", OpenDlg.history[i]);
    replaceChars(v, ';', ',');
    writeKey(h, &s, key, v);
  }
  for (int i = 0; i < OPEN_FAVOURITES; i++) {
    std::snprintf(key, sizeof key, "Dir%u", (unsigned)(i + 1));
    writeKey(h, &s, key, OpenDlg.dirs[i]);
  }
}

// Moves text to the front of the history. With A, B, C in the first slots, pushing C finds it at
// 2, shifts A and B down one and gives C, A, B; a new text pushes out the last slot. An empty text
// is ignored. The local copy is taken first, so text may point into the history itself.
void PushHistory(const char *text) {
  char entry[OPEN_HISTORY_SIZE];
  std::snprintf(entry, sizeof entry, "%s", text);
  SjisTruncate(entry, OPEN_HISTORY_TEXT);
  if (!entry[0]) return;
  int from = OPEN_HISTORY - 1;  // the slot that goes: an equal entry, else the oldest
  for (int i = 0; i < OPEN_HISTORY; i++)
    if (!ComparePathNames(OpenDlg.history[i], entry)) {
      from = i;
      break;
    }
  // Runs from the high slot down, so each entry is copied before it is overwritten.
  for (int i = from; i > 0; i--) std::memcpy(OpenDlg.history[i], OpenDlg.history[i - 1], OPEN_HISTORY_SIZE);
  std::memcpy(OpenDlg.history[0], entry, OPEN_HISTORY_SIZE);
}

// ---- names ---------------------------------------------------------------------------

int IsReservedDeviceName(const char *name) {
  // The numbered ports are not in this list; the last test of the function handles them.
  static const char *const Devices[] = {"CON", "PRN", "AUX", "NUL", "CLOCK$", "CONIN$", "CONOUT$"};
  // last ends up at the final path component. Double-byte characters are skipped because a
  // Shift-JIS trail byte can have the value of a backslash, and a colon counts only as the second
  // character, after a drive letter.
  const char *last = name;
  for (const char *p = name; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '/' || *p == '\\' || (*p == ':' && p == name + 1)) last = p + 1;
  }
  char base[16];
  int n = 0;
  // An extension does not stop a name from being a device: "C:/tmp/nul.txt" leaves "NUL" in base
  // and is refused. Letters are raised to upper case to match the table.
  while (last[n] && last[n] != '.' && last[n] != ':' && n < (int)sizeof base - 1) {
    base[n] = (char)std::toupper((unsigned char)last[n]);
    n++;
  }
  if (last[n] && last[n] != '.' && last[n] != ':') return 0;  // longer than any device
  while (n > 0 && base[n - 1] == ' ') n--;
  base[n] = 0;
  for (const char *d : Devices)
    if (!std::strcmp(base, d)) return 1;
  // COM1 to COM9 and LPT1 to LPT9. The length test comes first, so "COM" and "COM10" do not match
  // and base[3] is a real character when it is read.
  return n == 4 && (!std::strncmp(base, "COM", 3) || !std::strncmp(base, "LPT", 3)) &&
         base[3] >= '1' && base[3] <= '9';
}

// Rewrites name in place as a normalised path, so the buffer must have the room NormalizePath
// needs; the flows here pass WPATH_BUF bytes. The result is NAME_OK or a reason, and nameUsable
// takes a nonzero value as a refusal.
uint32_t CheckTargetName(char *name) {
  if (!name[0] || HasNamePrefix(name) || std::strpbrk(name, "*?")) return NAME_INVALID;
  if (IsReservedDeviceName(name)) return NAME_DEVICE;
  // Tested before NormalizePath, so an overlong name never reaches it.
  if (std::strlen(name) >= WPATH_MAX) return BVERR_FILENAME_EXCED_RANGE;
  if (uint32_t rc = NormalizePath(name)) return rc;
  // Normalising may change the last component, so the device test is repeated on the form that
  // would be opened.
  if (IsReservedDeviceName(name)) return NAME_DEVICE;
  if (IsDirectory(name)) return NAME_INVALID;
  return NAME_OK;
}

// A refused name: a device name in a message (it must not pass unnoticed),
// anything else in the status bar with a beep.
static void reportName(const char *title, const char *name, uint32_t rc) {
  if (rc == NAME_DEVICE) {
    char why[FILE_ERROR_TEXT_SIZE];
    FileErrorText(FILE_ERROR_BAD_NAME, why);
    MessageDialogPrintf(title, MD_OK | MD_ESCAPE | MD_ICON, 0,
                        "%s\nデバイス名は使えません\n%s", name, why);
    return;
  }
  // NAME_INVALID is this module's own result and is turned into a file error number; other codes
  // are passed on as they are.
  FileDialogHook.fileErrorBeep(rc == NAME_INVALID ? (uint32_t)FILE_ERROR_BAD_NAME : rc);
}

// Checks and normalises a target name: true when it may be written, else
// the refusal is said.
static bool nameUsable(const char *title, char *name) {
  uint32_t bad = CheckTargetName(name);
  if (bad) reportName(title, name, bad);
  return !bad;
}

// A missing name or an empty path counts as untitled as well. Save As relies on this: it uses
// doc->path only after this test has said no.
static bool isUntitled(const Document *doc) {
  return !doc->name || !std::strcmp(doc->name, UntitledName) || !doc->path || !doc->path[0];
}

// The open document (0..39) other than doc whose file is name, -1 none.
static int otherDocHolding(const Document *doc, const char *name) {
  // With doc null no slot is left out, which is how the append flow asks whether the file is open
  // at all. Slots without a window or a path are passed over.
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    const Document *d = &DocumentTable[slot];
    if (d == doc || !d->firstWindow || !d->path || !d->path[0]) continue;
    if (!ComparePathNames(d->path, name)) return slot;
  }
  // The store's own search is asked as well, and its answer counts only when it is not doc itself,
  // so a document never conflicts with its own file.
  int found = FindDocByPath(name);
  return found >= 0 && &DocumentTable[found] != doc ? found : -1;
}

// The common dialog with the input method closed around it.
static int commonDialog(char *path, const char *initial, int type) {
  // The value returned by closing decides whether the input method is opened again, so one that
  // was already off stays off.
  int ime = IMEOffFileDlg ? FileDialogHook.imeOpen(0) : 0;
  int rc = FileDialogHook.commonDialog(path, initial, type);
  if (IMEOffFileDlg && ime) FileDialogHook.imeOpen(1);
  return rc;
}

// ---- open ---------------------------------------------------------------------------

static void rememberDirOf(const char *path) {
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(path, drive, dir, nullptr, nullptr);
  std::snprintf(OpenDlg.lastDir, sizeof OpenDlg.lastDir, "%s%s", drive, dir);
}

// The path is quoted so that FileOpenArgName reads it back as one argument even when it holds
// blanks or commas.
static void recordOpen(const char *path) {
  KeyMacroRecord(0, "%s \"%s\"", CurrentCommandName(), path);
}

// The only window shows an empty untitled document never changed: it goes
// when a file opens.
static void closeEmptyUntitled() {
  // The tests together make sure that no text is lost: a second view, a path, a change, bytes in
  // memory or more than one row each keep the window.
  if (CountOpenViews() != 1) return;
  WindowRef w = Host.activeDocWindow();
  Document *doc = w ? Host.viewWindow(w) : nullptr;
  if (!doc || !isUntitled(doc) || doc->modified || doc->bytesInMemory || doc->totalRows > 1) return;
  FileHook.closeWindow(w);
}

// A given startDir comes first. Without one, lastDir is used unless it is empty or OpenCurDir is
// on; then the remembered directory is. If the choice cannot be entered the remembered directory
// is tried, and with none the result is false. With no directory to enter at all it is true and
// the flow stays where it is.
static bool enterStartDir(const char *startDir) {
  const char *own = RememberedDirectory && RememberedDirectory[0] ? RememberedDirectory : nullptr;
  const char *dir = startDir;
  if (!dir) dir = OpenCurDir || !OpenDlg.lastDir[0] ? own : OpenDlg.lastDir;
  if (dir && SetCurrentDir(dir) == 0) return true;
  return own ? SetCurrentDir(own) == 0 : !dir;
}

// The two explicit encodings keep their own type; any other selector result opens as OPENDOC_FILE.
static int openType(int selectorResult) {
  return selectorResult == FSEL_SJIS ? OPENDOC_SJIS
         : selectorResult == FSEL_EUC ? OPENDOC_EUC
                                      : OPENDOC_FILE;
}

static void openWithSelector(const char *pattern, int freeSlots) {
  static FileSelectRecord r;
  // The record is static and would otherwise carry over the choices of the previous dialog.
  std::memset(&r, 0, sizeof r);
  setupPatternSlots();
  char pat[WPATH_BUF + OPEN_PATTERN_SIZE] = "";
  if (pattern && pattern[0]) {
    std::snprintf(pat, sizeof pat, "%s", pattern);
    const char *slash = SjisStrRChr(pat, '/');
    const char *namePart = slash ? slash + 1 : pat;
    std::snprintf(OpenDlg.patterns[0], OPEN_PATTERN_SIZE, "%s",
                  std::strlen(namePart) >= OPEN_PATTERN_SIZE ? "*.*" : namePart);
    OpenDlg.chosenSlot = 0;
  } else {
    // Slot 4 is only good while OpenType has text. When it has been emptied the choice is dropped,
    // and the next line falls back to slot 0.
    if (OpenDlg.chosenSlot == 4 && !OpenType[0]) OpenDlg.chosenSlot = -1;
    if (OpenDlg.chosenSlot < 0) OpenDlg.chosenSlot = OpenType[0] ? 4 : 0;
    std::snprintf(pat, sizeof pat, "%s", OpenDlg.patterns[OpenDlg.chosenSlot]);
    if (!pat[0]) std::strcpy(pat, "*.*");
  }
  size_t n = std::strlen(pat);
  if (n && pat[n - 1] == ':') std::strcat(pat, "/*.*");
  char further[WPATH_BUF] = "";
  // Only the first pattern goes through NormalizePath. For "*.c;*.h" the tail ";*.h" is set aside
  // and put back behind the full path of "*.c" when r.path is built.
  if (char *semi = SjisStrChr(pat, ';')) {
    std::snprintf(further, sizeof further, "%s", semi);
    *semi = 0;
  }
  // A pattern that cannot be normalised does not end the flow: after a beep the dialog shows all
  // files of the current directory, and the further patterns are dropped with the bad one.
  if (NormalizePath(pat)) {
    Host.beep();
    std::strcpy(pat, "*.*");
    NormalizePath(pat);
    further[0] = 0;
  }
  std::snprintf(r.path, sizeof r.path, "%s%s", pat, further);
  r.owner = nullptr;
  r.freeSlots = freeSlots < OPEN_CHOSEN_MAX ? freeSlots : OPEN_CHOSEN_MAX;
  std::snprintf(r.title, sizeof r.title, "%s", TitleOpen);
  r.sort = OpenDlg.sort;
  r.printBinary = OpenDlg.printBinary;
  r.printBackup = OpenDlg.printBackup;
  r.yoko = OpenDlg.yoko;
  r.chosenSlot = OpenDlg.chosenSlot;
  r.backSpaceDir = OpenDlg.backSpaceDir;
  // Mode 1 asks for read-only, mode 0 follows the OpenReadOnly setting, and mode 2 starts with
  // read-only off whatever the setting says.
  r.readOnly = OpenReadOnlyMode == 1 || (OpenReadOnlyMode == 0 && OpenReadOnly);
  int ime = IMEOffFileDlg ? FileDialogHook.imeOpen(0) : 0;
  int rc = FileDialogHook.selectDialog(&r);
  if (IMEOffFileDlg && ime) FileDialogHook.imeOpen(1);
  OpenReadOnlyMode = 0;
  // Options changed in the dialog are kept even when it was cancelled, which is why they are
  // copied back before rc is tested.
  OpenDlg.sort = r.sort;
  OpenDlg.printBinary = r.printBinary;
  OpenDlg.printBackup = r.printBackup;
  OpenDlg.chosenSlot = r.chosenSlot;
  OpenDlg.yoko = r.yoko;
  OpenDlg.backSpaceDir = r.backSpaceDir;
  char here[WPATH_BUF];
  // The directory that is current after the dialog becomes the next start, also on a cancel. It
  // must be read here, because OpenFilesFlow restores the old one on return.
  if (GetCurrentDir(here, sizeof here)) {
    AddTrailingSlash(here);
    std::snprintf(OpenDlg.lastDir, sizeof OpenDlg.lastDir, "%s", here);
  }
  if (rc == FSEL_CANCELLED) {
    CommandError = 1;
    return;
  }
  closeEmptyUntitled();
  // The answer is passed on as 1 or 2 and not 0, since 0 would mean following the setting again
  // instead of the user's choice.
  OpenReadOnlyMode = r.readOnly ? 1 : 2;
  int type = openType(rc);
  // Counted again after closeEmptyUntitled, which may have freed a slot since the count taken
  // before the dialog.
  int slots = CountFreeDocSlots(nullptr);
  for (int i = 0; i < r.chosenCount && i < slots; i++) {
    // Twice the path size, so that directory and name are joined whole and an overlong result is
    // reported below instead of being cut into another file's name.
    char path[WPATH_BUF * 2];
    std::snprintf(path, sizeof path, "%s%s", r.path, r.chosen[i]);
    if (std::strlen(path) >= WPATH_MAX || NormalizePath(path)) {
      FileDialogHook.fileErrorBeep(BVERR_FILENAME_EXCED_RANGE);
      // A bad name costs only itself; the remaining chosen files are still opened.
      continue;
    }
    if (OpenDocWindow(path, type, -1) == OPENDOC_OK) recordOpen(path);
  }
  OpenReadOnlyMode = 0;
}

static void openWithCommonDialog(const char *pattern) {
  char path[WPATH_BUF] = "";
  // A pattern from the caller wins, then the user's OpenType, then all files.
  const char *initial = pattern && pattern[0] ? pattern : OpenType[0] ? OpenType : "*.*";
  int rc = commonDialog(path, initial, FDLG_OPEN);
  if (rc == FDLG_CANCELLED) {
    CommandError = 1;
    return;
  }
  OpenReadOnlyMode = rc == FDLG_CHOSEN_READ_ONLY ? 1 : 2;
  if (uint32_t e = NormalizePath(path)) {
    FileDialogHook.fileErrorBeep(e);
    OpenReadOnlyMode = 0;
    CommandError = 1;
    return;
  }
  // Placed after the cancel and name checks, so the empty window stays when there is nothing to
  // open.
  closeEmptyUntitled();
  if (OpenDocWindow(path, OPENDOC_FILE, -1) == OPENDOC_OK)
    recordOpen(path);
  else
    CommandError = 1;
  OpenReadOnlyMode = 0;
  rememberDirOf(path);
}

// The start directory is entered before the pattern is normalised, so relative patterns resolve
// against it. No dialog appears when no document slot is free or no start directory can be
// entered.
void OpenFilesFlow(const char *startDir, const char *pattern) {
  int freeSlots = CountFreeDocSlots(nullptr);
  if (freeSlots <= 0) return;
  if (!enterStartDir(startDir)) return;
  if (ExtOpenDialog)
    openWithSelector(pattern, freeSlots);
  else
    openWithCommonDialog(pattern);
  RestoreCurrentDir();
}

// ---- save as ------------------------------------------------------------------------

int SaveAsFlow(Document *doc, const char *given) {
  // Returns 1 when the document was saved or the name is its own, and 0 on a refusal, a cancel or
  // a failed save.
  if (!doc || doc->kind != DOC_KIND_FILE) return 0;
  char name[WPATH_BUF];
  // Going round again means asking for another name. With a given name the same one would come
  // back without end, so the questions below return 0 in that case instead of continuing.
  for (;;) {
    if (given) {
      std::snprintf(name, sizeof name, "%s", given);
    } else {
      name[0] = 0;
      const char *initial = isUntitled(doc) ? "" : doc->path;
      if (!isUntitled(doc)) {
        char dir[WPATH_BUF];
        // The dialog starts in the document's directory. That directory also becomes lastDir, so a
        // later open may start there too.
        rememberDirOf(doc->path);
        std::snprintf(dir, sizeof dir, "%s", OpenDlg.lastDir);
        SetCurrentDir(dir);
      }
      int rc = commonDialog(name, initial, FDLG_SAVE_AS);
      RestoreCurrentDir();
      if (rc == FDLG_CANCELLED) return 0;
    }
    if (!nameUsable(TitleSaveAs, name)) return 0;
    // Tested before the other questions: the document's own file exists, and would otherwise bring
    // up the replace question.
    if (!isUntitled(doc) && !ComparePathNames(name, doc->path)) {
      FileDialogHook.statusText("同名のため保存しません");
      Host.beep();
      return 1;
    }
    if (otherDocHolding(doc, name) >= 0) {
      int answer = MessageDialogPrintf(TitleSaveAs, MD_OK | MD_CANCEL | MD_ICON, HELP_SAVEAS_OPEN,
                                       "%s\nこの名前はすでに同名で編集中です\n"
                                       "別の名前を指定してください",
                                       name);
      if (given || answer != 1) return 0;
      continue;
    }
    if (FileExists(name)) {
      int answer = MessageDialogPrintf(TitleSaveAs, MD_YES | MD_NO | MD_CANCEL | MD_ICON,
                                       HELP_SAVEAS_EXISTS,
                                       "%s\nこのファイルはすでに存在します\n既存ファイルを置き換えますか?",
                                       name);
      // 6 is Yes and 7 is No. No asks for another name, while a cancel, or No for a given name,
      // ends the flow.
      if (answer == 7 && !given) continue;
      if (answer != 6) return 0;
    }
    break;
  }
  if (KeyMacroRecording) KeyMacroStop();
  CompactBlocks(doc);
  // The document takes the new path only after the save succeeded; after a failure it still
  // belongs to its old file. The title and the recent list come after SetDocPath because they show
  // the new name.
  if (!SaveDocWithStatus(doc, name)) return 0;
  SetDocPath(name, doc);
  doc->newFile = 0;
  FileDialogHook.retitle(doc);
  UpdateRecentList(doc, 0);
  RefreshRecentList();
  return 1;
}

int SaveAsForSaver(Document *doc) { return SaveAsFlow(doc, nullptr); }

// ---- append -------------------------------------------------------------------------

static bool hasSelection(const Document *doc) { return doc->selectionState != SEL_NONE; }

// The source of an append: the document, or its selection copied into the
// cut buffer (box selections into the box cut buffer).
static Document *appendSource(Document *doc) {
  if (!hasSelection(doc)) return doc;
  // Read before BlockCopy, so that the buffer chosen below does not depend on what copying does to
  // the selection state.
  bool box = doc->selectionState == SEL_BOX || doc->selectionState == SEL_BOX_EXTEND;
  BlockCopy(doc);
  return DocAt(box ? DOC_BOX_CUT_SLOT : DOC_CUT_SLOT);
}

// Copies the target's bytes into out, without a final end-of-file mark.
static int copyTarget(const char *target, FileHandle out) {
  FileHandle in = WOpen(target, WOPEN_READ);
  if (in == BV_NO_FILE) return 0;
  static uint8_t buf[COPY_PIECE];
  // The size comes from seeking to the end, with 0xFFFFFFFF as the failure value. An empty target
  // skips the loop and counts as copied.
  uint32_t size = WSeek(in, 0, 2);
  int rc = size != 0xFFFFFFFFu && WSeek(in, 0, 0) == 0;
  uint8_t last = 0;
  uint32_t done = 0;
  while (rc && done < size) {
    int32_t got = WRead(in, buf, sizeof buf);
    // A read that ends before size is a failure, so a shortened copy can never replace the target.
    if (got <= 0) {
      rc = 0;
      break;
    }
    done += (uint32_t)got;
    int32_t keep = got;
    // Only the last byte of the file is tested; a 0x1A further inside is copied as it is. For
    // 16385 bytes ending in the mark, the first piece is written whole and the second, one byte
    // long, leaves keep at 0 and writes nothing.
    if (done >= size) {
      last = buf[got - 1];
      if (last == 0x1A) keep--;  // the end-of-file mark: the text goes on there
    }
    if (keep > 0 && WWrite(out, buf, (uint32_t)keep) != keep) rc = 0;
  }
  // done can pass size when the file grew while it was being read; that copy is refused too.
  if (rc && done != size) rc = 0;
  if (!rc) TRACE("%s %d", target, (int)LastError());
  WClose(in);
  return rc;
}

// Writes target + the source into a temporary file and puts it in the
// target's place: 1 and *added (bytes of the source), or 0 with the target
// untouched.
static int appendThroughCopy(Document *src, const char *target, bool exists, uint32_t *added) {
  char temp[WPATH_BUF];
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(target, drive, dir, nullptr, nullptr);
  // temp goes in as the target's directory and comes back as the temporary file's name. Sharing
  // the directory lets the final rename replace the target without copying between volumes.
  std::snprintf(temp, sizeof temp, "%s%s", drive, dir);
  FileHandle h = MakeTempFile(temp, WOPEN_WRITE | WOPEN_DENYALL);
  if (h == BV_NO_FILE) {
    TRACE("%s %d", temp, (int)LastError());
    return 0;
  }
  int rc = !exists || copyTarget(target, h);
  // Taken after the old bytes, so the difference is the source's share alone: a target of 100
  // bytes with a final mark gives 99, and a source writing 20 bytes gives 119, so *added is 20.
  uint32_t before = rc ? WTell(h) : 0;
  if (rc) rc = WriteDocWhole(src, h, target);
  uint32_t after = rc ? WTell(h) : 0;
  // Flush and close errors count as failures, since a full disk may show up only here. The close
  // also runs after an error and comes before the rename, because the file was opened denying all
  // sharing.
  if (rc && WFlush(h) != 0) rc = 0;
  if (WClose(h) != 0) rc = 0;
  // The temporary file takes the target's place, so it needs the target's access rights before the
  // rename.
  if (rc && exists) CopyFileSecurity(target, temp);
  if (rc && RenameReplacing(temp, target) != 0) {
    TRACE("%s %d", target, (int)LastError());
    rc = 0;
  }
  if (!rc) {
    DeleteFileRetry(temp);
    return 0;
  }
  *added = after - before;
  return 1;
}

// 1 when an existing file may be written.
static bool writable(const char *name) {
  FileHandle h = WOpen(name, WOPEN_WRITE);
  if (h == BV_NO_FILE) return false;
  WClose(h);
  return true;
}

int AppendToFileFlow(Document *doc, const char *given) {
  if (!doc) return 0;
  char name[WPATH_BUF];
  bool exists = false;
  for (;;) {
    if (given) {
      std::snprintf(name, sizeof name, "%s", given);
    } else {
      name[0] = 0;
      int rc = commonDialog(name, "", hasSelection(doc) ? FDLG_APPEND_SELECTION : FDLG_APPEND);
      if (rc == FDLG_CANCELLED) return 0;
    }
    if (!nameUsable(TitleAppend, name)) return 0;
    // Null means that doc's own file is refused as well: appending to a file that is being edited
    // would change it behind the open document.
    if (otherDocHolding(nullptr, name) >= 0) {
      int answer = MessageDialogPrintf(TitleAppend, MD_OK | MD_CANCEL | MD_ICON, HELP_APPEND_OPEN,
                                       "%s\nこのファイル名は同名で編集中のため\n"
                                       "追加書き込みできません",
                                       name);
      if (given || answer != 1) return 0;
      continue;
    }
    exists = FileExists(name) != 0;
    int answer = 0;  // a given name is created without asking
    if (!exists && !given) {
      answer = MessageDialogPrintf(TitleAppend, MD_YES | MD_NO | MD_CANCEL | MD_ICON,
                                   HELP_APPEND_NEW,
                                   "%s\nこのファイルはディスクにありません\n"
                                   "新しく作るファイルですか？",
                                   name);
      // No needs no test for a given name here, because the question is asked only when the name
      // came from the dialog.
      if (answer == 7) continue;
      if (answer != 6) return 0;
    }
    if (!exists) DebugPrint("[appendname=%s %d]", name, answer);
    break;
  }
  // The append replaces the target and never opens it for writing, so this trial open is where
  // write protection is noticed.
  if (exists && !writable(name)) {
    MessageDialogPrintf(TitleAppend, MD_OK | MD_ESCAPE | MD_ICON, 0,
                        "%s\n書き込み禁止のため追加保存できません", name);
    return 0;
  }
  // Fetched only after the last question, because for a selection it overwrites the cut buffer,
  // which a cancelled append should leave alone.
  Document *src = appendSource(doc);
  if (!src) return 0;
  CompactBlocks(src);
  uint32_t added = 0;
  if (!appendThroughCopy(src, name, exists, &added)) return 0;
  const char *slash = SjisStrRChr(name, '/');
  char text[WPATH_BUF + 64];
  std::snprintf(text, sizeof text, "%ld バイト %s に追加しました", (long)added,
                slash ? slash + 1 : name);
  FileDialogHook.statusText(text);
  return 1;
}

// ---- the commands ---------------------------------------------------------------------

static void CmdFileOpen(Document *) {
  // Cleared first, because the flow itself only ever sets it, for instance on a cancel.
  CommandError = 0;
  OpenFilesFlow(nullptr, nullptr);
}

static void CmdFileNew(Document *) {
  CommandError = OpenDocWindow(UntitledName, OPENDOC_SJIS, 0) != OPENDOC_OK;
}

static void CmdFileSaveAs(Document *doc) {
  CommandError = 0;
  if (SaveAsFlow(doc, nullptr) != 1) CommandError = 1;
}

static void CmdFileAppend(Document *doc) {
  CommandError = 0;
  if (AppendToFileFlow(doc, nullptr) != 1) CommandError = 1;
}

// Reads the first argument of a macro line: FileOpen "C:/My Docs/a.txt" gives C:/My Docs/a.txt,
// while without quotes the name would end at the blank. A missing closing quote, an empty name or
// one above ARG_NAME_MAX bytes gives 0 with out empty. out must hold ARG_NAME_MAX + 1 bytes.
int FileOpenArgName(const char *line, char *out) {
  out[0] = 0;
  const char *p = line;
  while (*p && *p != ' ' && *p != '\t' && *p != ',') p++;  // the command's name
  while (*p == ' ' || *p == '\t' || *p == ',') p++;
  const char *end;
  if (*p == '"') {
    end = std::strchr(++p, '"');
    if (!end) return 0;
  } else {
    end = p;
    while (*end && *end != ' ' && *end != '\t' && *end != ',') end += IsSjisLead((unsigned char)*end) && end[1] ? 2 : 1;
  }
  size_t n = (size_t)(end - p);
  if (!n || n > ARG_NAME_MAX) return 0;
  std::memcpy(out, p, n);
  out[n] = 0;
  return 1;
}

// Opens without a dialog and without recording. CommandError is set on failure and not cleared on
// success.
static void FileOpenArg(Document *, const char *line) {
  char path[WPATH_BUF];
  if (!FileOpenArgName(line, path) || NormalizePath(path)) {
    CommandError = 1;
    return;
  }
  if (OpenDocWindow(path, OPENDOC_FILE, -1) != OPENDOC_OK) CommandError = 1;
}

void OpenDialogBindCommands() {
  CommandBind(CMD_FileOpen, CmdFileOpen);
  CommandBind(CMD_FileNew, CmdFileNew);
  CommandBind(CMD_FileSaveAs, CmdFileSaveAs);
  CommandBind(CMD_FileAppend, CmdFileAppend);
  KeyMacroBindArg("FileOpen", FileOpenArg);
  // Gives the slots valid patterns from the start. OpenType may be read later than this, since
  // openWithSelector fills them again.
  setupPatternSlots();
}
