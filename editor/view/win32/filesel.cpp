// filesel -- the own file selector (dialog 217) over the list entries of
// editor/store/filelist, and its preview (dialog 277).
//
// Invariants:
//  1. The names handed back are the entries' real names (FileEntry.name)
//     or the typed text, whole; the list's display texts are never read
//     back.
//  2. Only files can be marked, at most the record's free slots.
//  3. The state lives in one block allocated per call and freed when the
//     dialog ends; the list control holds pointers into it only while the
//     dialog exists.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/mode.h"
#include "editor/commands/opendlg.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/filelist.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/view/medit.h"
#include "editor/view/win32/filedlg.h"
#include "editor/view/win32/view.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"
#include "lib/yerror.h"
#include "lib/zlistbox.h"

// Shows a modal file selector and writes the chosen names, directory and options into the caller's
// FileSelectRecord. Moves to another directory or pattern pass through goToPath, which sets
// s->path, and buildList, which reads, sorts and hands the entries to showList for the list
// control. Marks exist twice: the control works on selected[], while FileEntry.marked holds them
// with the entry so that showList can restore them after a sort. Choosing ends in endWith, which
// saves what must be read while the controls still exist; FileSelectDialog then turns the dialog
// result into an FSEL_* value.
MODULE_ID("filesel", 1);

// The CODE_* values are also row numbers of the code combo box, set and read back unchanged, so
// they must match the order of CodeTexts.
enum {
  CODE_DETECT = 0,
  CODE_SJIS = 1,
  CODE_EUC = 2,
  DRIVE_TEXT = 126,
  END_LIST = 0,    // dialog results: a file chosen from the list
  END_CANCEL = 1,
  END_TYPED = 2,   // a full name typed
};

static const char MultiNameRule[] = "２つめ以降のファイルにはドライブ、ディレクトリは指定できません";
// The row number is stored as the sort value and passed to SortFileEntries, so the order of these
// texts matters.
static const char *const SortTexts[] = {"名前", "拡張子", "日付(古い順)", "日付(新しい順)"};
static const char *const CodeTexts[] = {"A:自動判定", "ShiftJIS", "EUC"};

// The last directory used on each drive letter, and each drive's text.
static char *DriveDirs[26];
// Kept between calls. An empty text means not asked yet or nothing to show; a first byte of 1
// marks a drive that is not listed.
static char DriveTexts[32][DRIVE_TEXT];

// The block points into itself (list.entries to entries, items to texts), and the control holds
// pointers to it, so it must not be copied or moved while the dialog is open.
struct SelectorState {
  FileSelectRecord *r;
  FileListing list;
  // Directory first, patterns after it; patternsOf finds the patterns by skipping the length of
  // list.dir.
  char path[WPATH_BUF + OPEN_PATTERN_SIZE];  // directory and patterns
  char *items[FILE_LIST_MAX];
  char texts[FILE_LIST_MAX][FILE_DETAIL_SIZE];
  // Shared with the list control through its record, by row number.
  uint8_t selected[FILE_LIST_MAX];
  FileEntry entries[FILE_LIST_MAX];
  int markLimit;
  int code;
  // The control's own window procedure, called by ListSubclass.
  WNDPROC listProc;
};

static SelectorState *stateOf(HWND dlg) { return (SelectorState *)GetWindowLongPtrA(dlg, DWLP_USER); }
static HWND listOf(HWND dlg) { return GetDlgItem(dlg, IDC_FSEL_LIST); }

// ---- drives -------------------------------------------------------------------------

static void driveText(char letter, char *out) {
  char root[4] = {letter, ':', '\\', 0};
  UINT type = GetDriveTypeA(root);
  out[0] = 0;
  switch (type) {
    case DRIVE_FIXED:
    case DRIVE_RAMDISK: {
      char label[64] = "", fs[32] = "";
      // When the volume cannot be read the text stays empty, and the drive is still listed by its
      // letter.
      if (!GetVolumeInformationA(root, label, sizeof label, nullptr, nullptr, nullptr, fs, sizeof fs))
        break;
      int n = 0;
      // The label "WORK" on an NTFS volume gives " [WORK] NTFS"; for "FAT" the file system is left
      // out.
      if (label[0]) n = std::snprintf(out, DRIVE_TEXT, " [%s]", label);
      // snprintf returns the length it wanted to write, so n is checked before it is used as an
      // offset.
      if (fs[0] && std::strcmp(fs, "FAT") && n >= 0 && n < DRIVE_TEXT)
        std::snprintf(out + n, DRIVE_TEXT - n, " %s", fs);
      break;
    }
    case DRIVE_REMOTE: {
      char local[3] = {letter, ':', 0}, remote[WPATH_BUF] = "";
      DWORD size = sizeof remote;
      if (WNetGetConnectionA(local, remote, &size) == NO_ERROR)
        std::snprintf(out, DRIVE_TEXT, " %s", remote);
      break;
    }
    case DRIVE_CDROM: std::snprintf(out, DRIVE_TEXT, " CDROM"); break;
    // No volume query is made for a removable drive; it is listed without a text.
    case DRIVE_REMOVABLE: break;
    default: out[0] = 1; return;  // not listed
  }
  SjisTruncate(out, 58);
}

static void addDrives(FileListing *list) {
  DWORD drives = GetLogicalDrives();
  for (int i = 0; i < 26; i++) {
    if (!(drives & (1u << i))) continue;
    char letter = (char)('A' + i);
    // A text that was found is reused under IsWindows4(). An empty one is asked for again on each
    // call, and otherwise the drives are asked every time.
    if (!DriveTexts[i][0] || !IsWindows4()) driveText(letter, DriveTexts[i]);
    if (DriveTexts[i][0] == 1) continue;
    FileListAddDrive(list, letter, DriveTexts[i]);
  }
}

int FillFileListSorted(const char *pattern, FileListing *out) {
  // Uses the global settings in OpenDlg, not a dialog's record, and passes no names to be marked.
  if (FileListRead(pattern, OpenDlg.printBinary, OpenDlg.printBackup, nullptr, 0, out) != FLIST_OK)
    return 0;
  // Added before the sort so that the drives get their place along with the files and directories.
  addDrives(out);
  SortFileEntries(out->entries, out->count, OpenDlg.sort);
  return 1;
}

void DriveDirsFree() {
  for (char *&d : DriveDirs) {
    std::free(d);
    // Cleared so that a second call, or a later rememberDriveDir, frees a null pointer and not the
    // old block.
    d = nullptr;
  }
}

static void rememberDriveDir(const char *dir) {
  // Only paths with a drive letter are remembered; a "//server/share" path has no slot.
  if (!dir[0] || dir[1] != ':') return;
  // Clearing bit 0x20 folds the case: 'c' (0x63) becomes 'C' (0x43) and gives slot 2. The range
  // check below drops what is not a letter.
  int i = (dir[0] & ~0x20) - 'A';
  if (i < 0 || i >= 26) return;
  std::free(DriveDirs[i]);
  // If the copy fails the slot stays null, and enterEntry falls back to the root of the drive.
  DriveDirs[i] = strdup(dir);
}

// ---- the list -----------------------------------------------------------------------

static void setStatusHint(HWND dlg, const char *text) {
  SetDlgItemTextA(dlg, IDC_DLG_STATUS, text);
}

static int markedCount(const SelectorState *s) {
  int n = 0;
  for (int i = 0; i < s->list.count; i++) n += s->selected[i] != 0;
  return n;
}

static void updateStatus(HWND dlg, SelectorState *s) {
  int marked = markedCount(s);
  char text[160];
  std::snprintf(text, sizeof text, "ファイル数=%3d(%3d)   ディレクトリ数=%2d　　(%2d/%2d)個選択中",
                s->list.shownFiles, s->list.allFiles, s->list.dirs, marked, s->markLimit);
  SetDlgItemTextA(dlg, IDC_FSEL_STATUS, text);
  static const int WhileNone[] = {IDC_FSEL_NAME, IDC_FSEL_TYPE, IDC_FSEL_SORT, IDC_FSEL_BINARY,
                                  IDC_FSEL_BACKUP, IDC_FSEL_CURRENT};
  // While files are marked, the controls that would change the listing or its order are off and
  // the unmark button is on; this is set again after each change of the marks.
  for (int id : WhileNone) EnableWindow(GetDlgItem(dlg, id), marked == 0);
  EnableWindow(GetDlgItem(dlg, IDC_FSEL_UNMARK), marked != 0);
}

// The texts and the control's record for the layout (1 or 3 columns).
static void showList(HWND dlg, SelectorState *s) {
  int three = s->r->yoko == 3;
  for (int i = 0; i < s->list.count; i++) {
    const FileEntry *e = &s->list.entries[i];
    if (three)
      FileColumnText(e, s->texts[i]);
    else
      FileDetailText(e, s->texts[i]);
    s->items[i] = s->texts[i];
    // Taken from the entry, not from the old selected[], which still follows the previous row
    // order.
    s->selected[i] = e->marked;
  }
  HWND list = listOf(dlg);
  ExListRecord *rec = (ExListRecord *)SendMessageA(list, EXLM_LOCK, 0, 0);
  if (!rec) return;
  // The current row is saved before the record is cleared; if the new list is too short for it,
  // the first row becomes current.
  int current = rec->current < s->list.count ? rec->current : 0;
  std::memset(rec, 0, sizeof *rec);
  rec->mode = s->markLimit;
  // The control gets the pointer, not a copy, so marks set there show up in s->selected.
  rec->selected = s->selected;
  rec->count = s->list.count;
  rec->items = s->items;
  rec->columns = three ? 3 : 1;
  rec->rows = -1;
  rec->current = current;
  rec->margin = 2;
  rec->cellWidth = three ? FILE_COLUMN_SIZE - 1 : FILE_DETAIL_SIZE - 2;
  SendMessageA(list, EXLM_UNLOCK, 0, 0);
  InvalidateRect(list, nullptr, TRUE);
  updateStatus(dlg, s);
}

static void setCodeForPath(HWND dlg, SelectorState *s) {
  int euc = 0;
  for (int i = 0; i < 4 && EUCDrive[i]; i++)
    if ((EUCDrive[i] & ~0x20) == (s->path[0] & ~0x20) && s->path[1] == ':') euc = 1;
  s->code = euc ? CODE_EUC : CODE_DETECT;
  SendDlgItemMessageA(dlg, IDC_FSEL_CODE, CB_SETCURSEL, s->code, 0);
}

// Fills the entries for s->path: 1, or 0 (a bad pattern, said).
static int buildList(HWND dlg, SelectorState *s, int keepMarks, int resetCode) {
  static char kept[FILE_LIST_MAX][FILE_ENTRY_NAME];  // the marked names while the list is read again
  static const char *chosen[FILE_LIST_MAX];
  int chosenCount = 0;
  if (keepMarks)
    for (int i = 0; i < s->list.count; i++)
      if (s->selected[i] && s->list.entries[i].kind == FENTRY_FILE) {
        // Copied out because FileListRead writes its result into the same entries the names are
        // taken from.
        std::memcpy(kept[chosenCount], s->list.entries[i].name, FILE_ENTRY_NAME);
        chosen[chosenCount] = kept[chosenCount];
        chosenCount++;
      }
  if (resetCode) setCodeForPath(dlg, s);
  int rc = FileListRead(s->path, s->r->printBinary, s->r->printBackup, chosen, chosenCount, &s->list);
  if (rc == FLIST_BAD_PATTERN) {
    char why[FILE_ERROR_TEXT_SIZE];
    MessageBoxPrintf(s->r->title, MB_ICONEXCLAMATION, "%s\n%s", s->path,
                     FileErrorText(FILE_ERROR_BAD_NAME, why));
    return 0;
  }
  if (rc != FLIST_OK) return 0;
  // The current directory follows the list; the network command later reads it back to rebuild the
  // list.
  SetCurrentDir(s->list.dir[0] ? s->list.dir : "/");
  addDrives(&s->list);
  SortFileEntries(s->list.entries, s->list.count, s->r->sort);
  char line[WPATH_BUF + 32];
  std::snprintf(line, sizeof line, "ディレクトリ %s",
                s->list.dir[0] && s->list.dir[1] == ':' && s->list.dir[2] == '/' && s->list.dir[3] == '/'
                    ? s->list.dir + 2
                    : s->list.dir);
  SetDlgItemTextA(dlg, IDC_FSEL_DIR, line);
  const char *pats = s->path + std::strlen(s->list.dir);
  SetDlgItemTextA(dlg, IDC_FSEL_NAME, pats);
  HWND list = listOf(dlg);
  if (ExListRecord *rec = (ExListRecord *)SendMessageA(list, EXLM_LOCK, 0, 0)) {
    // showList keeps the current row it finds, so a newly read list must be put back to its start
    // before that call.
    rec->current = rec->first = 0;
    SendMessageA(list, EXLM_UNLOCK, 0, 0);
  }
  showList(dlg, s);
  return 1;
}

static void reloadHistory(HWND dlg) {
  HWND combo = GetDlgItem(dlg, IDC_FSEL_NAME);
  char text[WPATH_BUF];
  // Saved and written back because resetting the combo box also clears the text in its edit field.
  GetWindowTextA(combo, text, sizeof text);
  SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  // The history is filled from the front, so the first empty slot ends it.
  for (int i = 0; i < OPEN_HISTORY && OpenDlg.history[i][0]; i++)
    SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)OpenDlg.history[i]);
  SetWindowTextA(combo, text);
}

// ---- choosing --------------------------------------------------------------------------

static void endWith(HWND dlg, SelectorState *s, int result) {
  // The code is saved in the state because FileSelectDialog needs it after the dialog and its
  // controls are gone. A cancel comes through here too, so the directory of the drive is
  // remembered even then.
  s->code = (int)SendDlgItemMessageA(dlg, IDC_FSEL_CODE, CB_GETCURSEL, 0, 0);
  s->r->readOnly = IsDlgButtonChecked(dlg, IDC_FSEL_READONLY) == BST_CHECKED;
  rememberDriveDir(s->list.dir);
  EndDialog(dlg, result);
}

// pats must not point into s->path, which is written here; callers that keep the present patterns
// copy them from patternsOf first. The new list starts without marks, and the code is chosen again
// for the new path.
static void goToPath(HWND dlg, SelectorState *s, const char *dir, const char *pats) {
  char path[sizeof s->path];
  std::snprintf(path, sizeof path, "%s", dir);
  AddTrailingSlash(path);
  std::snprintf(s->path, sizeof s->path, "%s%s", path, pats && pats[0] ? pats : "*.*");
  buildList(dlg, s, 0, 1);
}

// Returns a pointer into s->path, good until the next goToPath.
static const char *patternsOf(const SelectorState *s) { return s->path + std::strlen(s->list.dir); }

// Works out the new directory completely before goToPath rebuilds the list, then keeps the present
// patterns.
static void enterEntry(HWND dlg, SelectorState *s, const FileEntry *e) {
  char dir[WPATH_BUF];
  if (e->kind == FENTRY_ROOT) {
    std::snprintf(dir, sizeof dir, "%s", s->list.dir);
    // "c:/a/b/" is cut to "c:", and the slash added below makes it "c:/".
    if (dir[0] && dir[1] == ':')
      dir[2] = 0;
    else if (dir[0] == '/' && dir[1] == '/') {  // //server/share: the share's root
      const char *p = std::strchr(dir + 2, '/');
      // Finds the slash after the share name: "//server/share/a/" is cut to "//server/share"
      // before the slash is added.
      p = p ? std::strchr(p + 1, '/') : nullptr;
      if (p) dir[p - dir] = 0;
    }
    std::strcat(dir, "/");
  } else if (e->kind == FENTRY_DRIVE) {
    // A drive opens at the directory last used on it, or at its root when none is remembered.
    int i = (e->name[0] & ~0x20) - 'A';
    if (i >= 0 && i < 26 && DriveDirs[i])
      std::snprintf(dir, sizeof dir, "%s", DriveDirs[i]);
    else
      std::snprintf(dir, sizeof dir, "%c:/", e->name[0]);
  } else {
    std::snprintf(dir, sizeof dir, "%s%s", s->list.dir, e->name);
    // Resolves names such as ".." against the present directory; a nonzero result means failure,
    // and the list stays where it is.
    if (NormalizePath(dir)) {
      Beep();
      return;
    }
  }
  char pats[OPEN_PATTERN_SIZE];
  std::snprintf(pats, sizeof pats, "%s", patternsOf(s));
  goToPath(dlg, s, dir, pats);
}

// Typed text: a new path, a pattern, or a full name that ends the dialog.
static void applyTyped(HWND dlg, SelectorState *s, const char *typed, int fromField) {
  char text[WPATH_BUF];
  // An empty field stands for all files.
  std::snprintf(text, sizeof text, "%s", typed[0] ? typed : "*.*");
  ToSlashes(text);
  const char *semi = SjisStrChr(text, ';');
  bool wild = std::strpbrk(text, "*?") != nullptr;
  // Several entries are accepted only as patterns: "*.c;*.h" passes, "a.c;b.c" is refused.
  if (semi && !wild) {
    setStatusHint(dlg, MultiNameRule);
    Beep();
    return;
  }
  if (semi && (SjisStrChr(semi, '/') || SjisStrChr(semi, ':'))) {
    setStatusHint(dlg, MultiNameRule);
    Beep();
    return;
  }
  char path[WPATH_BUF * 2];
  // A leading '/' or a drive letter makes the text absolute; otherwise it is joined to the listed
  // directory.
  bool absolute = text[0] == '/' || (text[0] && text[1] == ':');
  std::snprintf(path, sizeof path, "%s%s", absolute ? "" : s->list.dir, text);
  size_t n = std::strlen(path);
  if (n && (path[n - 1] == '/' || path[n - 1] == ':'))
    std::strcat(path, path[n - 1] == ':' ? "/*.*" : "*.*");
  else if (!wild && IsDirectory(path))
    std::strcat(path, "/*.*");
  // Tested again, as the step above may have added a pattern to text that had none.
  wild = std::strpbrk(path, "*?") != nullptr;
  // Normalise the directory part; the patterns stay as typed.
  char dir[WPATH_BUF * 2], pats[WPATH_BUF];
  const char *cut = SjisStrRChr(path, '/');
  const char *tail = cut ? cut + 1 : path;
  std::snprintf(pats, sizeof pats, "%s", tail);
  std::snprintf(dir, sizeof dir, "%.*s", (int)(tail - path), path);
  if (!dir[0]) std::snprintf(dir, sizeof dir, "%s", s->list.dir);
  // The length is tested first, so NormalizePath is not called on a directory that is too long.
  if (std::strlen(dir) >= WPATH_MAX || NormalizePath(dir)) {
    char why[SYSTEM_ERROR_TEXT_SIZE];
    MessageBoxPrintf(s->r->title, MB_ICONEXCLAMATION, "%s\n%s", text, SystemErrorText(0, why));
    return;
  }
  AddTrailingSlash(dir);
  // No wildcard is left, so this is one file name and ends the dialog. The record's path is
  // emptied because chosen[0] holds the full name, directory included.
  if (!wild) {
    char full[WPATH_BUF * 2];
    std::snprintf(full, sizeof full, "%s%s", dir, pats);
    if (std::strlen(full) >= WPATH_MAX) {
      FileErrorBeep(BVERR_FILENAME_EXCED_RANGE);
      return;
    }
    // The history keeps the text as typed, not the joined path.
    PushHistory(typed);
    reloadHistory(dlg);
    s->r->path[0] = 0;
    std::snprintf(s->r->chosen[0], WPATH_BUF, "%s", full);
    s->r->chosenCount = 1;
    endWith(dlg, s, END_TYPED);
    return;
  }
  // Tries the directory before moving there, so an unreadable one is reported and the present list
  // stays. The two codes tested below do not stop the move.
  char probe[WPATH_BUF + 8];
  std::snprintf(probe, sizeof probe, "%s*.*", dir);
  FindRecord rec;
  if (FindFirst(probe, &rec) != 0) {
    uint32_t e = LastError();
    if (e != 18 && e != BVERR_FILE_NOT_FOUND) {
      char why[SYSTEM_ERROR_TEXT_SIZE];
      MessageBoxPrintf(s->r->title, MB_ICONEXCLAMATION, "%s\n%s", dir, SystemErrorText(e, why));
      return;
    }
  }
  FindEnd();
  goToPath(dlg, s, dir, pats);
  if (fromField) {
    PushHistory(typed);
    reloadHistory(dlg);
  }
  // With the focus in the list, the next OK acts on the current entry and not on the typed text
  // again.
  SetFocus(listOf(dlg));
}

// Negative when there is no current row, so callers check the range before using it as an index.
static int currentIndex(HWND dlg) { return (int)SendMessageA(listOf(dlg), LB_GETCURSEL, 0, 0); }

// OK means the first of these that applies: close an open drop-down, return the marked files,
// apply the typed text if the focus is outside the list, or act on the current entry.
static void onOk(HWND dlg, SelectorState *s) {
  for (int id : {IDC_FSEL_NAME, IDC_FSEL_TYPE, IDC_FSEL_SORT, IDC_FSEL_CODE}) {
    HWND c = GetDlgItem(dlg, id);
    if (SendMessageA(c, CB_GETDROPPEDSTATE, 0, 0)) {
      SendMessageA(c, CB_SHOWDROPDOWN, FALSE, 0);
      return;
    }
  }
  if (markedCount(s)) {
    s->r->chosenCount = 0;
    // Names are returned without their directory, which goes into the record's path; the loop
    // stops at the room the record has.
    for (int i = 0; i < s->list.count && s->r->chosenCount < OPEN_CHOSEN_MAX; i++)
      if (s->selected[i] && s->list.entries[i].kind == FENTRY_FILE)
        std::snprintf(s->r->chosen[s->r->chosenCount++], WPATH_BUF, "%s", s->list.entries[i].name);
    std::snprintf(s->r->path, sizeof s->r->path, "%s", s->list.dir);
    endWith(dlg, s, END_LIST);
    return;
  }
  if (GetFocus() != listOf(dlg)) {
    char typed[WPATH_BUF] = "";
    GetDlgItemTextA(dlg, IDC_FSEL_NAME, typed, sizeof typed);
    applyTyped(dlg, s, typed, 1);
    return;
  }
  int i = currentIndex(dlg);
  if (i < 0 || i >= s->list.count) return;
  const FileEntry *e = &s->list.entries[i];
  if (e->kind != FENTRY_FILE) {
    // A copy, because the move rebuilds the entries array that e points into.
    FileEntry copy = *e;
    enterEntry(dlg, s, &copy);
    return;
  }
  std::snprintf(s->r->chosen[0], WPATH_BUF, "%s", e->name);
  s->r->chosenCount = 1;
  std::snprintf(s->r->path, sizeof s->r->path, "%s", s->list.dir);
  endWith(dlg, s, END_LIST);
}

static void clearMarks(HWND dlg, SelectorState *s) {
  // Both stores are cleared; marks left in the entries would come back with the next showList.
  for (int i = 0; i < s->list.count; i++) s->selected[i] = s->list.entries[i].marked = 0;
  InvalidateRect(listOf(dlg), nullptr, FALSE);
  updateStatus(dlg, s);
}

// ---- the preview (277) ---------------------------------------------------------------

struct Preview {
  const char *path;
  int code;  // CODE_*
};

int FilePreviewFill(HWND dlg, const char *path, int docCode, int limit) {
  FileHandle h = WOpen(path, WOPEN_READ | WOPEN_SHARE);
  if (h == BV_NO_FILE) return 0;
  int code = docCode == DOC_CODE_DETECT ? DetectCode(path, h, DOC_CODE_DETECT) : docCode;
  // The buffers are static and shared by all calls, so the text is handed to the control before
  // returning.
  static uint8_t bytes[PREVIEW_BYTES];
  static char text[PREVIEW_BYTES * 3];
  // A limit of zero or less, or one above the buffer size, means the full buffer.
  if (limit <= 0 || limit > PREVIEW_BYTES) limit = PREVIEW_BYTES;
  // Detection was given the same handle, so the position is set back to the start before reading.
  WSeek(h, 0, 0);
  int32_t got = WRead(h, bytes, (uint32_t)limit);
  // Seeking to the end yields the file size, which tells PreviewText whether the whole file was
  // read.
  uint32_t size = WSeek(h, 0, 2);
  WClose(h);
  // A failed read is treated as no bytes; 0 is returned only when the file cannot be opened.
  if (got < 0) got = 0;
  PreviewText(bytes, got, code == DOC_CODE_EUC, (uint32_t)got >= size, text, sizeof text);
  SetDlgItemTextA(dlg, IDC_PREVIEW_TEXT, text);
  return 1;
}

static void fillPreview(HWND dlg, const Preview *p) {
  SetDlgItemTextA(dlg, IDC_PREVIEW_PATH, p->path);
  SendDlgItemMessageA(dlg, IDC_PREVIEW_TEXT, WM_SETFONT, (WPARAM)GetStockObject(SYSTEM_FIXED_FONT), FALSE);
  CheckDlgButton(dlg, IDC_PREVIEW_QUERY, QueryDelPreView ? BST_CHECKED : BST_UNCHECKED);
  // Translates the combo row into a document code; anything but EUC and Shift-JIS, including no
  // selection, means detection.
  int code = p->code == CODE_EUC ? DOC_CODE_EUC : p->code == CODE_SJIS ? DOC_CODE_SJIS : DOC_CODE_DETECT;
  if (!FilePreviewFill(dlg, p->path, code, PREVIEW_BYTES))
    SetDlgItemTextA(dlg, IDC_PREVIEW_TEXT, "読み込めませんでした");
}

static int deletePreviewed(HWND dlg, const Preview *p) {
  static const char Title[] = "ファイルの削除";
  // Taken over before it is tested, so a change of the box counts for this deletion already.
  QueryDelPreView = IsDlgButtonChecked(dlg, IDC_PREVIEW_QUERY) == BST_CHECKED;
  if (QueryDelPreView &&
      MessageDialogPrintf(Title, MD_YES | MD_NO | MD_ICON, 425, "%s\n削除します\nよろしいですか？",
                          p->path) != 6)
    return 0;
  // A file that is open as a document is not deleted.
  if (FindDocByPath(p->path) >= 0) {
    Beep();
    return 0;
  }
  // The recycle bin is tried first and a direct delete only if that fails; both return nonzero on
  // failure.
  if (DeleteFileToRecycle(p->path) != 0 && DeleteFileRetry(p->path) != 0) {
    MessageDialogPrintf(Title, MD_OK | MD_ESCAPE | MD_ICON, 426, "削除できませんでした");
    return 0;
  }
  return 1;
}

static INT_PTR CALLBACK PreviewProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  const Preview *p = (const Preview *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      InitDialogTitle((WindowRef)dlg);
      fillPreview(dlg, (const Preview *)lp);
      SetFocus(GetDlgItem(dlg, IDCANCEL));
      // FALSE keeps the focus set on the line above; TRUE would let the system choose the control.
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL:
          // OK and Cancel both close without deleting, and both keep the state of the confirmation
          // box.
          QueryDelPreView = IsDlgButtonChecked(dlg, IDC_PREVIEW_QUERY) == BST_CHECKED;
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_PREVIEW_DELETE:
          if (deletePreviewed(dlg, p)) EndDialog(dlg, 1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

int FilePreviewDialog(HWND owner, const char *path, int code) {
  Preview p = {path, code};
  return DoDialogParam((const void *)PreviewProc, DLG_FILE_PREVIEW, AsWindowRef(owner), (intptr_t)&p) == 1;
}

static void previewCurrent(HWND dlg, SelectorState *s) {
  int i = currentIndex(dlg);
  if (i < 0 || i >= s->list.count || s->list.entries[i].kind != FENTRY_FILE) return;
  char path[WPATH_BUF * 2];
  std::snprintf(path, sizeof path, "%s%s", s->list.dir, s->list.entries[i].name);
  int code = (int)SendDlgItemMessageA(dlg, IDC_FSEL_CODE, CB_GETCURSEL, 0, 0);
  // The list is read again only if the file was deleted in the preview. The chosen code is kept,
  // as the directory is the same.
  if (FilePreviewDialog(dlg, path, code)) buildList(dlg, s, 0, 0);
}

// ---- the dialog -----------------------------------------------------------------------

// A double click on a directory, the root or a drive goes there (the list
// only marks files, so its own double click does nothing there).
static LRESULT CALLBACK ListSubclass(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  HWND dlg = GetParent(w);
  SelectorState *s = stateOf(dlg);
  // The control handles the click first, so the current row is already the one that was clicked.
  LRESULT rc = CallWindowProcA(s->listProc, w, msg, wp, lp);
  if (msg == WM_LBUTTONDBLCLK) {
    int i = currentIndex(dlg);
    if (i >= 0 && i < s->list.count && s->list.entries[i].kind != FENTRY_FILE) {
      // Copied for the same reason as in onOk: the move rewrites the entries.
      FileEntry copy = s->list.entries[i];
      enterEntry(dlg, s, &copy);
    }
  }
  return rc;
}

// Makes the control's notification return 1. This works because SelectorProc returns TRUE for
// WM_COMMAND, which makes the system pass on DWLP_MSGRESULT.
static void veto(HWND dlg) { SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 1); }

static void onListNotify(HWND dlg, SelectorState *s, int code, LPARAM lp) {
  int i = currentIndex(dlg);
  const FileEntry *e = i >= 0 && i < s->list.count ? &s->list.entries[i] : nullptr;
  switch (code) {
    case EXLN_BEFORE_TOGGLE:
      // Keeps directories, the root and drives from being marked.
      if (!e || e->kind != FENTRY_FILE) veto(dlg);
      break;
    case EXLN_TOGGLED:
      // Brings the control's marks back to the entries, so that a sort moves them along and
      // showList finds them again.
      for (int k = 0; k < s->list.count; k++) s->list.entries[k].marked = s->selected[k];
      updateStatus(dlg, s);
      break;
    case EXLN_CURRENT:
      if (e && std::strlen(e->name) > 12) {
        char detail[FILE_DETAIL_SIZE];
        FileDetailText(e, detail);
        setStatusHint(dlg, detail);
      } else {
        setStatusHint(dlg, "スペース:ファイル選択/解除   INSERT:プレビュー");
      }
      break;
    case EXLN_KEY:
      if (lp == VK_BACK && s->r->backSpaceDir) {
        ExListRecord *rec = (ExListRecord *)SendMessageA(listOf(dlg), EXLM_LOCK, 0, 0);
        // While the control holds typed characters, Backspace is left to it; otherwise the key
        // goes one directory up.
        bool typed = rec && rec->typed[0];
        SendMessageA(listOf(dlg), EXLM_UNLOCK, 0, 0);
        if (!typed) {
          veto(dlg);
          // A made-up ".." entry lets enterEntry do the move, including the beep when it fails.
          FileEntry up = {};
          up.kind = FENTRY_DIR;
          std::strcpy(up.name, "..");
          enterEntry(dlg, s, &up);
        }
      } else if (lp == VK_DELETE) {
        veto(dlg);
      } else if (lp == VK_INSERT || lp == 2) {
        veto(dlg);
        previewCurrent(dlg, s);
      }
      break;
  }
}

static void fillCombos(HWND dlg, SelectorState *s) {
  reloadHistory(dlg);
  HWND type = GetDlgItem(dlg, IDC_FSEL_TYPE);
  // Empty slots are skipped, so a row number is not a slot number; onCommand finds the slot by
  // comparing texts.
  for (int i = 0; i < OPEN_PATTERN_SLOTS; i++)
    if (OpenDlg.patterns[i][0]) SendMessageA(type, CB_ADDSTRING, 0, (LPARAM)OpenDlg.patterns[i]);
  if (s->r->chosenSlot >= 0 && OpenDlg.patterns[s->r->chosenSlot][0])
    SendMessageA(type, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)OpenDlg.patterns[s->r->chosenSlot]);
  HWND sort = GetDlgItem(dlg, IDC_FSEL_SORT);
  for (const char *t : SortTexts) SendMessageA(sort, CB_ADDSTRING, 0, (LPARAM)t);
  // A stored sort value out of range shows the first kind.
  SendMessageA(sort, CB_SETCURSEL, s->r->sort >= 0 && s->r->sort < 4 ? s->r->sort : 0, 0);
  HWND code = GetDlgItem(dlg, IDC_FSEL_CODE);
  for (const char *t : CodeTexts) SendMessageA(code, CB_ADDSTRING, 0, (LPARAM)t);
  SendMessageA(code, CB_SETCURSEL, 0, 0);
  SendDlgItemMessageA(dlg, IDC_FSEL_NAME, CB_LIMITTEXT, 64, 0);
  SendDlgItemMessageA(dlg, IDC_FSEL_NAME, CB_SETEXTENDEDUI, TRUE, 0);
}

static void initSelector(HWND dlg, SelectorState *s) {
  // Must come before the list is subclassed, as ListSubclass takes its state from here.
  SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)s);
  SetWindowTextA(dlg, s->r->title);
  InitDialogTitle((WindowRef)dlg);
  // Filled before buildList, which sets the text of the name field and selects the row of the code
  // box.
  fillCombos(dlg, s);
  CheckDlgButton(dlg, IDC_FSEL_DETAIL, s->r->yoko != 3 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_FSEL_BINARY, s->r->printBinary ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_FSEL_BACKUP, s->r->printBackup ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_FSEL_BSDIR, s->r->backSpaceDir ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_FSEL_READONLY, s->r->readOnly ? BST_CHECKED : BST_UNCHECKED);
  HMENU sys = GetSystemMenu(dlg, FALSE);
  // WM_SYSCOMMAND is compared with its low four bits masked, so this id must have them clear.
  if (sys) AppendMenuA(sys, MF_STRING, IDC_FSEL_NETWORK, "NETWORK(&W)...");
  HWND list = listOf(dlg);
  s->listProc = (WNDPROC)SetWindowLongPtrA(list, GWLP_WNDPROC, (LONG_PTR)ListSubclass);
  if (!buildList(dlg, s, 0, 1)) {
    MessageBoxPrintf(s->r->title, MB_ICONEXCLAMATION, "メモリが足りません");
    // Gives END_CANCEL, which FileSelectDialog reports as a cancelled selection.
    EndDialog(dlg, END_CANCEL);
    return;
  }
  SetFocus(list);
}

static int networkConnect(HWND dlg) {
  DWORD before = 0;
  (void)before;
  // A cancelled dialog also returns something other than NO_ERROR, so the list then stays as it
  // is.
  if (WNetConnectionDialog(dlg, RESOURCETYPE_DISK) != NO_ERROR) return 0;
  return 1;
}

static void onCommand(HWND dlg, SelectorState *s, int id, int code, LPARAM lp) {
  switch (id) {
    case IDOK: onOk(dlg, s); return;
    case IDCANCEL: endWith(dlg, s, END_CANCEL); return;
    case IDC_FSEL_LIST: onListNotify(dlg, s, code, lp); return;
    case IDC_FSEL_TYPE:
      if (code == CBN_SELCHANGE) {
        int i = (int)SendDlgItemMessageA(dlg, IDC_FSEL_TYPE, CB_GETCURSEL, 0, 0);
        char pat[OPEN_PATTERN_SIZE] = "";
        SendDlgItemMessageA(dlg, IDC_FSEL_TYPE, CB_GETLBTEXT, i, (LPARAM)pat);
        for (int k = 0; k < OPEN_PATTERN_SLOTS; k++)
          if (!std::strcmp(OpenDlg.patterns[k], pat)) s->r->chosenSlot = k;
        goToPath(dlg, s, s->list.dir, pat);
      }
      return;
    case IDC_FSEL_SORT:
      if (code == CBN_SELCHANGE) {
        s->r->sort = (int)SendDlgItemMessageA(dlg, IDC_FSEL_SORT, CB_GETCURSEL, 0, 0);
        // Only the order changes, so the directory is not read again and marks held in the entries
        // move along.
        SortFileEntries(s->list.entries, s->list.count, s->r->sort);
        showList(dlg, s);
      }
      return;
    case IDC_FSEL_DETAIL:
      // A ticked box means one detailed column, a clear one three short columns.
      s->r->yoko = IsDlgButtonChecked(dlg, IDC_FSEL_DETAIL) == BST_CHECKED ? 1 : 3;
      showList(dlg, s);
      return;
    case IDC_FSEL_UNMARK: clearMarks(dlg, s); return;
    case IDC_FSEL_BINARY:
    case IDC_FSEL_BACKUP:
      s->r->printBinary = IsDlgButtonChecked(dlg, IDC_FSEL_BINARY) == BST_CHECKED;
      s->r->printBackup = IsDlgButtonChecked(dlg, IDC_FSEL_BACKUP) == BST_CHECKED;
      // Marked names are passed to the new read, and the chosen code is left alone because the
      // directory does not change.
      buildList(dlg, s, 1, 0);
      return;
    case IDC_FSEL_BSDIR: s->r->backSpaceDir = IsDlgButtonChecked(dlg, IDC_FSEL_BSDIR) == BST_CHECKED; return;
    case IDC_FSEL_READONLY: s->r->readOnly = IsDlgButtonChecked(dlg, IDC_FSEL_READONLY) == BST_CHECKED; return;
    case IDC_FSEL_CURRENT: {
      char dir[WPATH_BUF];
      std::snprintf(dir, sizeof dir, "%s", WorkingDirectory);
      AddTrailingSlash(dir);
      // Only fills in the field; the list moves when the user confirms the text.
      SetDlgItemTextA(dlg, IDC_FSEL_NAME, dir);
      SetFocus(GetDlgItem(dlg, IDC_FSEL_NAME));
      return;
    }
    case IDC_FSEL_DIRFIRST: {
      for (int i = 0; i < s->list.count; i++)
        if (s->list.entries[i].kind == FENTRY_DIR || s->list.entries[i].kind == FENTRY_ROOT) {
          HWND list = listOf(dlg);
          if (ExListRecord *rec = (ExListRecord *)SendMessageA(list, EXLM_LOCK, 0, 0)) {
            rec->current = i;
            // Scrolls to the start of the row: entry 7 in three columns gives 7 - 1 = 6. Needs a
            // nonzero column count, which showList sets.
            rec->first = i - i % rec->columns;
            SendMessageA(list, EXLM_UNLOCK, 0, 0);
          }
          InvalidateRect(list, nullptr, FALSE);
          SetFocus(list);
          break;
        }
      return;
    }
    case IDC_PATH_SWITCH: {
      char path[WPATH_BUF];
      // A copy, as PathSwitchDialog empties its buffer on cancel and s->path must survive that.
      std::snprintf(path, sizeof path, "%s", s->path);
      if (PathSwitchDialog(dlg, path)) {
        char pats[OPEN_PATTERN_SIZE];
        std::snprintf(pats, sizeof pats, "%s", patternsOf(s));
        char dir[WPATH_BUF];
        std::snprintf(dir, sizeof dir, "%s", path);
        if (char *slash = SjisStrRChr(dir, '/')) slash[1] = 0;
        goToPath(dlg, s, dir, pats);
      }
      return;
    }
  }
  if (id >= IDC_PATH_FAVOURITE1 && id <= IDC_PATH_FAVOURITE10) {
    const char *dir = OpenDlg.dirs[id - IDC_PATH_FAVOURITE1];
    if (dir[0]) {
      char pats[OPEN_PATTERN_SIZE];
      // Copied out of s->path before goToPath overwrites it.
      std::snprintf(pats, sizeof pats, "%s", patternsOf(s));
      goToPath(dlg, s, dir, pats);
    }
  }
}

// Looked up by control id when a control gets the focus; without an entry the hint line keeps its
// text.
static const struct {
  int id;
  const char *text;
} Hints[] = {
    {IDC_FSEL_NAME, "編集したい文書のファイル名を入力してください"},
    {IDC_FSEL_LIST, "スペース:ファイル選択/解除   INSERT:プレビュー"},
    {IDC_FSEL_TYPE, "一覧に表示したいファイル名の種類を選んでください"},
    {IDC_FSEL_SORT, "一覧に表示するファイル名を並び替えます"},
    {IDC_FSEL_DETAIL, "詳しいファイル情報の表示/簡易表示"},
    {IDC_FSEL_UNMARK, "選択を全解除"},
    {IDC_FSEL_BINARY, "拡張子が COM EXE などのバイナリファイルを表示する/しない"},
    {IDC_FSEL_BACKUP, "拡張子が BAK BK? などのバックアップファイルを表示する/しない"},
    {IDC_FSEL_CODE, "開くファイルのコードを指定します"},
    {IDC_PATH_SWITCH, "パス切り替えダイアログを表示 (MENU 数字 で直接切り替え可能)"},
    {IDC_FSEL_BSDIR, "一覧内での BackSpace は１つ上のディレクトリに移動"},
    {IDC_FSEL_READONLY, "読み取り専用(編集できない)として文書を開く"},
    {IDC_FSEL_DIRFIRST, "ディレクトリを一覧の先頭に表示する"},
};

static INT_PTR CALLBACK SelectorProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  SelectorState *s = stateOf(dlg);
  switch (msg) {
    // FALSE keeps the focus that initSelector put on the list.
    case WM_INITDIALOG: initSelector(dlg, (SelectorState *)lp); return FALSE;
    case WM_COMMAND: {
      int id = LOWORD(wp), code = HIWORD(wp);
      if (code == EN_SETFOCUS || code == CBN_SETFOCUS || code == BN_SETFOCUS)
        for (const auto &h : Hints)
          if (h.id == id) setStatusHint(dlg, h.text);
      // Commands can arrive before WM_INITDIALOG has stored the state, so a null s is skipped.
      if (s) onCommand(dlg, s, id, code, lp);
      return TRUE;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of wp itself, so they are masked before the comparison.
      if ((wp & 0xFFF0) == IDC_FSEL_NETWORK && s) {
        if (networkConnect(dlg)) {
          char pats[OPEN_PATTERN_SIZE];
          std::snprintf(pats, sizeof pats, "%s", patternsOf(s));
          char here[WPATH_BUF];
          if (GetCurrentDir(here, sizeof here)) goToPath(dlg, s, here, pats);
        }
        SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

int FileSelectDialog(FileSelectRecord *r) {
  // Zeroed memory gives an empty list with no marks, so code that counts entries works before the
  // first read.
  SelectorState *s = (SelectorState *)calloc(1, sizeof(SelectorState));
  if (!s) return FSEL_CANCELLED;
  if (DebugFlag(-1)) DebugPrint("%d Bytes", (int)sizeof(SelectorState));
  s->r = r;
  s->list.entries = s->entries;
  std::snprintf(s->path, sizeof s->path, "%s", r->path);
  r->chosenCount = 0;
  // No more files can be marked than the record has free slots, nor more than its result array
  // holds.
  s->markLimit = r->freeSlots < OPEN_CHOSEN_MAX ? r->freeSlots : OPEN_CHOSEN_MAX;
  intptr_t rc = DoDialogParam((const void *)SelectorProc, DLG_FILE_SELECT, AsWindowRef(FrameWindow),
                              (intptr_t)s);
  // Taken out before the block is freed; endWith stored it when the dialog closed.
  int code = s->code;
  std::free(s);
  // Any other result, including a dialog that could not be opened, counts as cancelled.
  if (rc != END_LIST && rc != END_TYPED) return FSEL_CANCELLED;
  if (rc == END_TYPED) r->path[0] = 0;
  return code == CODE_SJIS ? FSEL_SJIS : code == CODE_EUC ? FSEL_EUC : FSEL_DETECT;
}

// ---- patterns from the command line and from other starts ----------------------------------

static char PendingPattern[WPATH_BUF];

static void CALLBACK OpenSelectorTimer(HWND w, UINT, UINT_PTR id, DWORD) {
  // Stopped first, because OpenFilesFlow can run a dialog with its own message loop, in which the
  // timer would fire again.
  KillTimer(w, id);
  char pattern[WPATH_BUF];
  // Copied and cleared before the flow starts, so a pattern that arrives while it runs is kept for
  // its own timer.
  std::snprintf(pattern, sizeof pattern, "%s", PendingPattern);
  PendingPattern[0] = 0;
  if (pattern[0]) OpenFilesFlow(nullptr, pattern);
}

void OpenSelectorLater(const char *pattern) {
  // Without a frame window there is nothing to carry the timer, and the pattern is dropped.
  if (!FrameWindow) return;
  std::snprintf(PendingPattern, sizeof PendingPattern, "%s", pattern);
  // A second call before the timer fires replaces both the pattern and the timer, so the last
  // pattern wins.
  SetTimer(FrameWindow, 0x4653, 1, OpenSelectorTimer);
}
