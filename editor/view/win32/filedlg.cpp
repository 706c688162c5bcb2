// filedlg -- the system's common file dialog for opening, saving under a new
// name and appending (Explorer style with the "OpenPathDlg" part: the path
// switch and its hidden number buttons for the favourite directories), the
// path-switch dialog 285, and the window services of the file flows.
#include "editor/view/win32/filedlg.h"

#include <windows.h>
#include <commdlg.h>
#include <dlgs.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/mode.h"
#include "editor/commands/opendlg.h"
#include "editor/resources/dlgids.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/store/sub.h"
#include "editor/view/help.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"
#include "lib/wfnsplit.h"
#include "lib/wstr.h"
#include "lib/wwindow.h"
#include "lib/yerror.h"

// Runs the system's open and save dialogs and a small picker for favourite directories, and hands
// results back in the caller's path buffer. CommonFileDialog prepares name, directory, filter and
// title, then blocks in the system dialog; meanwhile CommonHook receives its messages and sends
// the path switch and the favourite buttons on to goToDirectory. PathSwitchDialog edits the
// caller's path in place and changes OpenDlg.dirs directly. Common.upperCase is set before the
// dialog opens and read by the hook once its controls are ready. Paths keep '/' here and turn to
// '\' on the way into the system dialog.
MODULE_ID("filedlg", 2);

// Indexed by the FDLG_* type, like CommonDialogTopics below, so the order must follow those values
// and a new type needs an entry in both.
static const char *const DialogTitles[] = {"開く", "名前を付けて保存", "ファイルへ追加",
                                           "ファイルへ追加（選択領域）"};
static const int CommonDialogTopics[] = {293, 292, 294, 294};  // help by type

// ---- the path switch (285) ---------------------------------------------------------

struct PathSwitch {
  char *path;  // in/out, WPATH_BUF
};

// Rebuilds the list in slot order with empty slots kept, so a list row is also the index into
// OpenDlg.dirs; the other functions of this dialog rely on that.
static void fillFavourites(HWND dlg) {
  HWND list = GetDlgItem(dlg, IDC_PSW_LIST);
  // Read before the reset, which drops the selection.
  int sel = (int)SendMessageA(list, LB_GETCURSEL, 0, 0);
  SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < OPEN_FAVOURITES; i++) {
    char line[OPEN_FAVOURITE_SIZE + 8];
    // The label is the slot's digit key: i = 0 gives "1:", i = 9 gives "0:".
    std::snprintf(line, sizeof line, "%u:%s", (unsigned)((i + 1) % 10), OpenDlg.dirs[i]);
    ToSlashes(line);
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)line);
  }
  SendMessageA(list, LB_SETCURSEL, sel < 0 ? 0 : sel, 0);
}

// An empty slot can be neither chosen nor deleted. The register button is left alone, because an
// empty slot may still be filled.
static void enablePathButtons(HWND dlg) {
  int sel = (int)SendDlgItemMessageA(dlg, IDC_PSW_LIST, LB_GETCURSEL, 0, 0);
  bool set = sel >= 0 && sel < OPEN_FAVOURITES && OpenDlg.dirs[sel][0];
  EnableWindow(GetDlgItem(dlg, IDOK), set);
  EnableWindow(GetDlgItem(dlg, IDC_PSW_DELETE), set);
}

// The drive and directory of path, without a final '/' unless the root.
static void dirOf(const char *path, char *out) {
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(path, drive, dir, nullptr, nullptr);
  std::snprintf(out, WPATH_BUF, "%s%s", drive, dir);
  StripTrailingSlash(out);
}

static void initPathSwitch(HWND dlg, PathSwitch *ps) {
  SetWindowLongPtrA(dlg, DWLP_USER, (LONG_PTR)ps);
  InitDialogTitle((WindowRef)dlg);
  char dir[WPATH_BUF], text[WPATH_BUF + 32];
  dirOf(ps->path, dir);
  std::snprintf(text, sizeof text, "現在のパス : %s", dir);
  SetDlgItemTextA(dlg, IDC_PSW_CURRENT, text);
  fillFavourites(dlg);
  enablePathButtons(dlg);
}

// Replaces the directory and keeps the name: "c:/a/x.txt" with the favourite "d:/b" becomes
// "d:/b/x.txt".
static void acceptPathSwitch(HWND dlg, PathSwitch *ps) {
  int sel = (int)SendDlgItemMessageA(dlg, IDC_PSW_LIST, LB_GETCURSEL, 0, 0);
  // Checked again here because a double click arrives without passing the OK button, which is
  // disabled for an empty slot.
  if (sel < 0 || sel >= OPEN_FAVOURITES || !OpenDlg.dirs[sel][0]) return;
  char base[WFN_PART], ext[WFN_PART], out[WPATH_BUF * 2];
  WFnSplit(ps->path, nullptr, nullptr, base, ext);
  char dir[WPATH_BUF];
  std::snprintf(dir, sizeof dir, "%s", OpenDlg.dirs[sel]);
  AddTrailingSlash(dir);
  std::snprintf(out, sizeof out, "%s%s%s", dir, base, ext);
  // The joined name may be longer than a path can be, so out has twice the room and is cut before
  // it goes back into the caller's WPATH_BUF buffer.
  SjisTruncate(out, WPATH_MAX - 1);
  std::snprintf(ps->path, WPATH_BUF, "%s", out);
  EndDialog(dlg, 1);
}

static INT_PTR CALLBACK PathSwitchProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  PathSwitch *ps = (PathSwitch *)GetWindowLongPtrA(dlg, DWLP_USER);
  switch (msg) {
    // Uses lp, as DWLP_USER does not hold the pointer until initPathSwitch has stored it.
    case WM_INITDIALOG: initPathSwitch(dlg, (PathSwitch *)lp); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK: acceptPathSwitch(dlg, ps); return TRUE;
        case IDCANCEL: EndDialog(dlg, 0); return TRUE;
        case IDC_PSW_LIST:
          if (HIWORD(wp) == LBN_DBLCLK) acceptPathSwitch(dlg, ps);
          if (HIWORD(wp) == LBN_SELCHANGE) enablePathButtons(dlg);
          return TRUE;
        // Registering and deleting write straight into OpenDlg.dirs, so leaving with Cancel
        // afterwards does not undo them.
        case IDC_PSW_REGISTER:
        case IDC_PSW_DELETE: {
          int sel = (int)SendDlgItemMessageA(dlg, IDC_PSW_LIST, LB_GETCURSEL, 0, 0);
          if (sel < 0 || sel >= OPEN_FAVOURITES) return TRUE;
          if (LOWORD(wp) == IDC_PSW_REGISTER)
            dirOf(ps->path, OpenDlg.dirs[sel]);
          else
            OpenDlg.dirs[sel][0] = 0;
          // The list is refilled first: the button state depends on the selection that
          // fillFavourites puts back.
          fillFavourites(dlg);
          enablePathButtons(dlg);
          return TRUE;
        }
      }
      break;
  }
  return FALSE;
}

int PathSwitchDialog(HWND owner, char *path) {
  PathSwitch ps = {path};
  intptr_t rc = DoDialogParam((const void *)PathSwitchProc, DLG_PATH_SWITCH, AsWindowRef(owner),
                              (intptr_t)&ps);
  // A cancel and a dialog that could not run both empty path, so a caller that still needs its
  // path passes a copy.
  if (rc != 1) path[0] = 0;
  return rc == 1;
}

// ---- the common dialog ---------------------------------------------------------------

static struct {
  int upperCase;  // save as: the name field upper-cased once the dialog is up
} Common;

// The dialog's file-name field (a combo box in newer dialogs, an edit field
// in older ones).
static HWND nameField(HWND dialog) {
  HWND f = GetDlgItem(dialog, cmb13);
  return f ? f : GetDlgItem(dialog, edt1);
}

// Goes to dir: the directory in the name field, OK pressed so the dialog
// changes into it, then the old field text back (a pattern pressed again so
// it applies).
static void goToDirectory(HWND dialog, const char *dir) {
  HWND field = nameField(dialog);
  char old[WPATH_BUF] = "";
  if (field) GetWindowTextA(field, old, sizeof old);
  char target[WPATH_BUF];
  std::snprintf(target, sizeof target, "%s", dir);
  ToBackslashes(target);
  // The message goes to the dialog with the field's control id, which differs between the combo
  // box and the edit field.
  SendMessageA(dialog, CDM_SETCONTROLTEXT, field ? GetDlgCtrlID(field) : edt1, (LPARAM)target);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
  SendMessageA(dialog, CDM_SETCONTROLTEXT, field ? GetDlgCtrlID(field) : edt1, (LPARAM)old);
  // Only a bare pattern such as "*.c" is confirmed again. Pressing OK on a plain name like "a.txt"
  // would choose that file and close the dialog.
  if (std::strpbrk(old, "*?") && !SjisStrChr(old, '\\') && !SjisStrChr(old, '/'))
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
  if (field) {
    SetFocus(field);
    // Selects the whole text. The combo box takes start and end packed into lParam, the edit field
    // takes them as wParam and lParam.
    SendMessageA(field, field == GetDlgItem(dialog, cmb13) ? CB_SETEDITSEL : EM_SETSEL, 0,
                 field == GetDlgItem(dialog, cmb13) ? MAKELPARAM(0, -1) : -1);
  }
}

static void hookPathSwitch(HWND dialog) {
  char path[WPATH_BUF] = "";
  // The smaller size passed leaves room for the slash added below. A result of zero or less means
  // there is no folder path to switch from.
  if (SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof path - 4, (LPARAM)path) <= 0) return;
  ToSlashes(path);
  // Without the final slash, "c:/a/b" would be split into the directory "c:/a/" and the name "b",
  // and the last folder would be lost.
  AddTrailingSlash(path);
  if (PathSwitchDialog(dialog, path)) {
    char dir[WPATH_BUF];
    dirOf(path, dir);
    goToDirectory(dialog, dir);
  }
}

void CommonDialogHelp() {
  // The topic is the one CommonFileDialog set for the time the dialog is open.
  int topic = CurrentHelpContext();
  if (topic > 0) ShowHelpContext(topic);
}

static UINT_PTR CALLBACK CommonHook(HWND hook, UINT msg, WPARAM wp, LPARAM lp) {
  // With the Explorer style the hook gets the child dialog made from the template; the file dialog
  // itself is its parent.
  HWND dialog = GetParent(hook);
  switch (msg) {
    case WM_NOTIFY: {
      const NMHDR *n = (const NMHDR *)lp;
      if (n->code == CDN_HELP) {
        CommonDialogHelp();
        return 0;
      }
      if (n->code == CDN_INITDONE && Common.upperCase) {
        HWND field = nameField(dialog);
        char text[WPATH_BUF] = "";
        if (field && GetWindowTextA(field, text, sizeof text) > 0)
          SetWindowTextA(field, SjisStrUpr(text));
      }
      return 0;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: DialogHelp.dialogHelp(DLG_FILE_SELECT); return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wp);
      if (id == IDC_PATH_SWITCH) {
        hookPathSwitch(dialog);
        return TRUE;
      }
      // The ten button ids must be consecutive, as the distance from the first one is the slot. A
      // button with an empty slot does nothing.
      if (id >= IDC_PATH_FAVOURITE1 && id <= IDC_PATH_FAVOURITE10) {
        const char *dir = OpenDlg.dirs[id - IDC_PATH_FAVOURITE1];
        if (dir[0]) goToDirectory(dialog, dir);
        return TRUE;
      }
      break;
    }
  }
  return 0;
}

// The filter list: four fixed kinds, OpenType as a fifth.  Pairs of
// terminated strings, ended by an empty one.
static int buildFilter(char *out, int size) {
  static const char *const Fixed[] = {
      "ﾌｧｲﾙ(*.*)",           "*.*",        "c言語(*.c;*.h;*.cpp)", "*.c;*.h;*.cpp",
      "ｱｾﾝﾌﾞﾗ(*.asm;*.inc)", "*.asm;*.inc", "テキスト(*.txt;*.doc)", "*.txt;*.doc"};
  int n = 0;
  auto add = [&](const char *s) {
    int len = (int)std::strlen(s) + 1;
    // A string that does not fit is left out; the extra byte is kept for the empty string that
    // ends the list.
    if (n + len + 1 > size) return;
    std::memcpy(out + n, s, len);
    n += len;
  };
  for (const char *s : Fixed) add(s);
  int kinds = 4;
  if (OpenType[0]) {
    // Added twice because the same text serves as the display name and as the pattern.
    add(OpenType);
    add(OpenType);
    kinds++;
  }
  out[n] = 0;
  return kinds;
}

// path is written only when a file was chosen. A cancel, a dialog error and an unknown type all
// return FDLG_CANCELLED.
int CommonFileDialog(char *path, const char *initial, int type) {
  if (type < FDLG_OPEN || type > FDLG_APPEND_SELECTION) {
    TRACE("%d", type);
    return FDLG_CANCELLED;
  }
  char file[WPATH_BUF] = "", dir[WPATH_BUF] = "", filter[512], title[160];
  if (type == FDLG_OPEN) {
    std::snprintf(file, sizeof file, "%s", initial ? initial : "*.*");
  } else if (initial && initial[0]) {
    // The dialog takes name and directory apart: "c:/a/x.txt" gives the file "x.txt" and the
    // directory "c:/a/".
    char drive[WFN_DRIVE], d[WFN_PART], base[WFN_PART], ext[WFN_PART];
    WFnSplit(initial, drive, d, base, ext);
    std::snprintf(file, sizeof file, "%s%s", base, ext);
    std::snprintf(dir, sizeof dir, "%s%s", drive, d);
  }
  if (!dir[0]) GetCurrentDir(dir, sizeof dir);
  ToBackslashes(dir);
  int kinds = buildFilter(filter, sizeof filter);
  MessageCaption(DialogTitles[type], title);
  Common.upperCase = 0;
  if (type == FDLG_SAVE_AS && file[0]) {
    char upper[WPATH_BUF];
    std::snprintf(upper, sizeof upper, "%s", file);
    // True when upper-casing a copy changes nothing: "README.TXT" sets it, "Readme.txt" does not.
    Common.upperCase = !std::strcmp(SjisStrUpr(upper), file);
  }
  OPENFILENAMEA ofn = {};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = FrameWindow;
  ofn.hInstance = AppInstance;
  ofn.lpstrFilter = filter;
  // The index counts from 1, so 5 preselects the OpenType pair when buildFilter added it.
  ofn.nFilterIndex = type == FDLG_OPEN && kinds == 5 ? 5 : 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = WPATH_MAX;
  ofn.lpstrInitialDir = dir[0] ? dir : nullptr;
  ofn.lpstrTitle = title;
  ofn.Flags = OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_NOCHANGEDIR;
  if (type != FDLG_OPEN) ofn.Flags |= OFN_HIDEREADONLY;
  // Mode 1 ticks the read-only box, mode 0 follows OpenReadOnly, and other modes leave it clear.
  if (type == FDLG_OPEN &&
      (OpenReadOnlyMode == 1 || (OpenReadOnlyMode == 0 && OpenReadOnly)))
    ofn.Flags |= OFN_READONLY;
  if (IsWindows4()) {
    ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
    ofn.lpfnHook = CommonHook;
    ofn.lpTemplateName = OPEN_PATH_TEMPLATE;
  }
  // The topic of the dialog's help button (CommonDialogHelp).
  int helpWas = SetHelpContext(CommonDialogTopics[type]);
  BOOL ok = type == FDLG_OPEN ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  SetHelpContext(helpWas);
  if (!ok) return FDLG_CANCELLED;
  std::snprintf(path, WPATH_BUF, "%s", file);
  ToSlashes(path);
  // On return the flag holds the state in which the user left the read-only box.
  return type == FDLG_OPEN && (ofn.Flags & OFN_READONLY) ? FDLG_CHOSEN_READ_ONLY : FDLG_CHOSEN;
}

// ---- window services of the flows ---------------------------------------------------

void RetitleDocWindows(Document *doc) {
  if (!MdiClientWindow) return;
  // A document can have several windows; word 0 of each window's extra data is compared with the
  // document's slot.
  for (HWND c = GetWindow(MdiClientWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if ((int)(uint16_t)GetWindowWord(c, 0) == DocSlot(doc)) SetDocTitle(AsWindowRef(c), doc);
  FrameTitleFollow();
}

void FileDialogStatus(const char *text) {
  Host.statusSet(text);
  Host.statusShow(1);
}

void FileErrorBeep(uint32_t code) {
  char text[FILE_ERROR_TEXT_SIZE];
  FileDialogStatus(FileErrorText(code, text));
  Beep();
}
