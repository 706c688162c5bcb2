// settingsdlg -- the hosts of the two settings dialogs (208 format, 209
// editor-wide), their common page procedure, the controls of a page as the
// binding engines see them, and the main loop's filter for the modeless
// hosts.
//
// State: at most one host (Dlg.window) with its current page; per kind the
// page shown last (kept for the run, the dialog reopens on it).  While a
// host is open the frame is disabled.  The host's list holds the pages that
// are built, in table order (Dlg.listed: the table index of each line).
// Invariants:
//   (1) Dlg.page, when set, is a child of Dlg.window and shows page
//       Dlg.current of the table of Dlg.kind;
//   (2) the frame is enabled again whenever the host goes;
//   (3) Dlg.current and Dlg.last are table indices of built pages.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/win32/cmddlgs.h"
#include "editor/resources/dlgids.h"
#include "editor/store/dlghelp.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("settingsdlg", 3);

enum {
  SPIN_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_GROUP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT |
               UDS_ARROWKEYS | UDS_NOTHOUSANDS,
  PAGE_X = 96,  // the page's place in the host, dialog units
  PAGE_Y = 22,
  WMU_IDLE = 3024,
};

// The button that closed the host last (1 OK, 2 Cancel).
static int LastHostButton;

static const char ChooseItem[] = "項目を選んでください";

static struct {
  HWND window, page;
  int kind;
  int current;
  HWND lastFocus;
  int last[2];
  int listed[(int)EDITOR_WIDE_PAGES > (int)FORMAT_PAGES ? (int)EDITOR_WIDE_PAGES : (int)FORMAT_PAGES];
  int lines;
} Dlg;

static HWND frameWindow() {
  WindowRef client = Host.mdiClient();
  return client ? GetParent((HWND)client) : nullptr;
}

static const SettingsPage *pageTable(int kind, int *count) {
  *count = kind == SETTINGS_FORMAT ? (int)FORMAT_PAGES : (int)EDITOR_WIDE_PAGES;
  return kind == SETTINGS_FORMAT ? FormatPages : EditorWidePages;
}

static const SettingsPage *pageRow(int kind, int page) {
  int n;
  const SettingsPage *t = pageTable(kind, &n);
  return page >= 0 && page < n ? &t[page] : nullptr;
}

WindowRef SettingsHostWindow() { return (WindowRef)Dlg.window; }

// A page built by another module runs its own procedure (the colour page,
// the format save page); the others run the common one over their tables.
static DLGPROC ownProc(int dialogId) {
  if (dialogId == DLG_FORMAT_SAVE_PAGE) return FormatSavePageProc;
  return (DLGPROC)SettingsHook.pageProc(dialogId);
}

// 1 when page i of the kind can be shown.
static int pageBuilt(int kind, int page) {
  const SettingsPage *row = pageRow(kind, page);
  if (!row) return 0;
  if (kind == SETTINGS_FORMAT) return 1;
  return WidePageHasTable(page) || ownProc(row->dialogId) != nullptr;
}

// The list line of page i, -1 when it is not listed.
static int lineOfPage(int page) {
  for (int k = 0; k < Dlg.lines; k++)
    if (Dlg.listed[k] == page) return k;
  return -1;
}

// ---- the controls of a page for the engines -------------------------------------------

static HWND item(void *d, int id) { return GetDlgItem((HWND)d, id); }
static int ctlChecked(void *d, int id) { return IsDlgButtonChecked((HWND)d, id) == BST_CHECKED; }
static void ctlSetChecked(void *d, int id, int on) {
  CheckDlgButton((HWND)d, id, on ? BST_CHECKED : BST_UNCHECKED);
}
static void ctlText(void *d, int id, char *out, int size) {
  out[0] = 0;
  GetDlgItemTextA((HWND)d, id, out, size);
  out[size - 1] = 0;
}
static void ctlSetText(void *d, int id, const char *text, int limit) {
  if (limit > 0) SendMessageA(item(d, id), EM_LIMITTEXT, (WPARAM)limit, 0);
  SetDlgItemTextA((HWND)d, id, text);
}
static bool isListBox(HWND w) {
  char cls[16] = "";
  GetClassNameA(w, cls, sizeof cls);
  return !lstrcmpiA(cls, "ListBox");
}
static int ctlSelection(void *d, int id) {
  HWND w = item(d, id);
  LRESULT r = SendMessageA(w, isListBox(w) ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
  return r < 0 ? -1 : (int)r;
}
static void ctlSetSelection(void *d, int id, int index) {
  HWND w = item(d, id);
  if (isListBox(w)) {
    SendMessageA(w, LB_SETCURSEL, (WPARAM)index, 0);
  } else {
    SendMessageA(w, CB_SETEXTENDEDUI, TRUE, 0);
    SendMessageA(w, CB_SETCURSEL, (WPARAM)index, 0);
  }
}
static void ctlAddItem(void *d, int id, const char *text) {
  HWND w = item(d, id);
  SendMessageA(w, isListBox(w) ? LB_ADDSTRING : CB_ADDSTRING, 0, (LPARAM)text);
}
static void ctlEnable(void *d, int id, int on) { EnableWindow(item(d, id), on ? TRUE : FALSE); }
static void ctlShow(void *d, int id, int on) { ShowWindow(item(d, id), on ? SW_SHOW : SW_HIDE); }

// A spin button beside the edit (id 3000); not with BVMODE bit 0x4.
static void ctlAddSpin(void *d, int id, int min, int max) {
  if (ModeBits & 0x4) return;
  HWND edit = item(d, id);
  if (!edit) return;
  HWND spin = CreateWindowExA(0, UPDOWN_CLASSA, "", SPIN_STYLE, 0, 0, 0, 0, (HWND)d,
                              (HMENU)(INT_PTR)BIND_SPIN_ID, GetModuleHandleA(nullptr), nullptr);
  if (!spin) return;
  // The spin button writes its position into the edit; a value outside the
  // range (OpenWidth's 0, no width of its own) stays shown as it is.
  char text[16];
  GetWindowTextA(edit, text, sizeof text);
  SendMessageA(spin, UDM_SETBUDDY, (WPARAM)edit, 0);
  SendMessageA(spin, UDM_SETRANGE, 0, MAKELPARAM(max, min));
  SendMessageA(spin, UDM_SETPOS, 0, MAKELPARAM(std::atoi(text), 0));
  SetWindowTextA(edit, text);
}

static DialogControls controlsOf(HWND d) {
  DialogControls c;
  c.dialog = d;
  c.checked = ctlChecked;
  c.setChecked = ctlSetChecked;
  c.text = ctlText;
  c.setText = ctlSetText;
  c.selection = ctlSelection;
  c.setSelection = ctlSetSelection;
  c.addSpin = ctlAddSpin;
  c.enable = ctlEnable;
  c.show = ctlShow;
  c.addItem = ctlAddItem;
  return c;
}

DialogControls DialogControlsOf(HWND d) { return controlsOf(d); }

static void statusText(const char *text) {
  if (Dlg.window) SetDlgItemTextA(Dlg.window, IDC_DLG_STATUS, text);
}

// ---- the pages ---------------------------------------------------------------------------

static Document *activeDocument() {
  WindowRef w = Host.activeDocWindow();
  if (!w || Host.isFrameOrClient(w)) return nullptr;
  DispatchInput(w, 0, INPUT_MAKE_CURRENT);
  return Host.viewWindow(w);
}

struct PageInfo {
  int kind, page, dialogId;
  DLGPROC own;
};
static PageInfo Shown;  // the page being shown (one at a time)

static int storePage(HWND d) {
  if (Shown.own) {
    // The page's own OK applies its work (the colour page); its end is ours.
    CallWindowProcA((WNDPROC)Shown.own, d, WM_COMMAND, IDOK, 0);
    return 1;
  }
  DialogControls c = controlsOf(d);
  BindingRefusal why = {};
  if (Shown.kind == SETTINGS_EDITOR_WIDE) {
    if (WidePageStore(Shown.page, &c, &why)) return 1;
  } else {
    Document *doc = activeDocument();
    if (!doc) return 0;
    if (FormatPageStore(Shown.page, doc, &c, &why)) return 1;
  }
  MessageBeep(MB_OK);
  HWND control = GetDlgItem(d, (int)why.id);
  if (control) {
    SetFocus(control);
    SendMessageA(control, EM_SETSEL, 0, -1);
  }
  Dlg.lastFocus = GetFocus();
  statusText(why.text);
  return 0;
}

static void chooseFont(HWND d) {
  Document *doc = activeDocument();
  if (!doc) return;
  char face[DOC_FONT_NAME_SIZE], size[8];
  GetDlgItemTextA(d, IDC_FMTP_FONTNAME, face, sizeof face);
  GetDlgItemTextA(d, IDC_FMTP_FONTSIZE, size, sizeof size);
  int height = std::atoi(size);
  if (!SettingsHook.fontDialog(doc, (WindowRef)d, face, &height)) return;
  SetDlgItemTextA(d, IDC_FMTP_FONTNAME, face);
  std::snprintf(size, sizeof size, "%d", height);
  SetDlgItemTextA(d, IDC_FMTP_FONTSIZE, size);
  FormatPageFontChanged = 1;
}

// 290: the characters that may not begin and may not end a row.
static INT_PTR CALLBACK KinsokuCharsProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle((WindowRef)d);
      SendDlgItemMessageA(d, IDC_KINCH_TOP, EM_LIMITTEXT, KINSOKU_TEXT_SIZE - 1, 0);
      SendDlgItemMessageA(d, IDC_KINCH_BOTTOM, EM_LIMITTEXT, KINSOKU_TEXT_SIZE - 1, 0);
      SetDlgItemTextA(d, IDC_KINCH_TOP, TopKinsokuText);
      SetDlgItemTextA(d, IDC_KINCH_BOTTOM, BottomKinsokuText);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        char top[KINSOKU_TEXT_SIZE + 1], bottom[KINSOKU_TEXT_SIZE + 1];
        GetDlgItemTextA(d, IDC_KINCH_TOP, top, sizeof top);
        GetDlgItemTextA(d, IDC_KINCH_BOTTOM, bottom, sizeof bottom);
        SjisTruncate(top, KINSOKU_TEXT_SIZE - 1);
        SjisTruncate(bottom, KINSOKU_TEXT_SIZE - 1);
        std::memcpy(TopKinsokuText, top, std::strlen(top) + 1);
        std::memcpy(BottomKinsokuText, bottom, std::strlen(bottom) + 1);
        EndDialog(d, 1);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(d, 0);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

static void pageButton(HWND d, int id) {
  if (Shown.kind == SETTINGS_EDITOR_WIDE) {
    DialogControls c = controlsOf(d);
    WidePageClick(Shown.page, &c, id);
    return;
  }
  if (id == IDC_FMTP_FONT && Shown.page == FMT_PAGE_DISPLAY) chooseFont(d);
  {
    DialogControls c = controlsOf(d);
    FormatPageClick(Shown.page, &c, id, WidePageFocusedId);
  }
  if (id == IDC_FMTK_CHARS && Shown.page == FMT_PAGE_KINSOKU &&
      DoDialog((const void *)KinsokuCharsProc, DLG_KINSOKU_CHARS, (WindowRef)d) == 1) {
    DialogControls c = controlsOf(d);
    FormatPageShowKinsokuChars(&c);
  }
  DialogControls c = controlsOf(d);
  FormatPageEnable(Shown.page, &c);
}

// The help text of the control that has the focus, when it moved.
static void pageIdle(HWND d) {
  HWND focus = GetFocus();
  if (!focus || focus == Dlg.lastFocus || !IsChild(d, focus)) return;
  Dlg.lastFocus = focus;
  HWND control = focus;
  if (GetParent(control) != d) control = GetParent(control);  // a combo box's edit
  int id = GetDlgCtrlID(control);
  WidePageFocusedId = id;
  if (Shown.kind == SETTINGS_EDITOR_WIDE) {
    statusText(WidePageHelp(Shown.page, id));
    return;
  }
  const DialogBinding *table = FormatPageTable(Shown.page);
  statusText(table ? BindingHelp(table, (uint32_t)id) : "");
}

// The heading samples in their colours.
static HBRUSH SampleBrush;
static INT_PTR sampleColors(HWND control, HDC dc) {
  int id = GetDlgCtrlID(control);
  if (id < IDC_FMTM_SAMPLE1 || id > IDC_FMTM_SAMPLE5) return FALSE;
  uint32_t color = GetSysColor(COLOR_WINDOWTEXT), back = GetSysColor(COLOR_WINDOW);
  SettingsHook.sampleColors(id, &color, &back);
  SetTextColor(dc, color);
  SetBkColor(dc, back);
  if (SampleBrush) DeleteObject(SampleBrush);
  SampleBrush = CreateSolidBrush(back);
  return (INT_PTR)SampleBrush;
}

static INT_PTR CALLBACK PageProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG && !Shown.own) {
    DialogControls c = controlsOf(d);
    if (Shown.kind == SETTINGS_EDITOR_WIDE)
      WidePageLoad(Shown.page, &c);
    else
      FormatPageLoad(Shown.page, activeDocument(), &c);
    return TRUE;
  }
  if (message == WM_COMMAND) {
    int id = LOWORD(wParam);
    switch (id) {
      case IDOK:
        if (storePage(d)) PostMessageA(Dlg.window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      case IDCANCEL:
        PostMessageA(Dlg.window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      case IDC_DLG_HELP:
        DialogHelp.dialogHelp(Shown.dialogId);
        return TRUE;
      case WMU_PAGE_STORE:
        SetWindowLongPtrA(d, DWLP_MSGRESULT, 0);
        SetWindowLongPtrA(d, DWLP_USER, storePage(d));
        return TRUE;
    }
    if (!Shown.own && HIWORD(wParam) == BN_CLICKED) pageButton(d, id);
  }
  if (message == WMU_IDLE) {
    pageIdle(d);
    return TRUE;
  }
  if (message == WM_CTLCOLORSTATIC && !Shown.own && Shown.kind == SETTINGS_FORMAT &&
      Shown.page == FMT_PAGE_CAPTION) {
    INT_PTR brush = sampleColors((HWND)lParam, (HDC)wParam);
    if (brush) return brush;
  }
  if (message == WM_DESTROY && d == Dlg.page) {
    Dlg.page = nullptr;
    if (SampleBrush) DeleteObject(SampleBrush);
    SampleBrush = nullptr;
  }
  if (Shown.own) return CallWindowProcA((WNDPROC)Shown.own, d, message, wParam, lParam);
  return FALSE;
}

// The page's template as a child dialog: the pages are laid out as dialogs
// of their own (and open so in the tests); in the host they lose their frame.
static HWND createPage(HWND host, int dialogId) {
  HINSTANCE self = GetModuleHandleA(nullptr);
  HRSRC res = FindResourceA(self, MAKEINTRESOURCEA(dialogId), (LPCSTR)RT_DIALOG);
  HGLOBAL loaded = res ? LoadResource(self, res) : nullptr;
  const void *data = loaded ? LockResource(loaded) : nullptr;
  DWORD size = res ? SizeofResource(self, res) : 0;
  if (!data || size < 26) return nullptr;
  char *copy = (char *)malloc(size);
  if (!copy) return nullptr;
  std::memcpy(copy, data, size);
  DWORD *styleAt;
  const WORD *w = (const WORD *)copy;
  if (w[0] == 1 && w[1] == 0xFFFF)  // DLGTEMPLATEEX: version, signature, help id, ex style
    styleAt = (DWORD *)(copy + 12);
  else
    styleAt = (DWORD *)copy;
  *styleAt = (*styleAt & ~(DWORD)(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER |
                                  WS_THICKFRAME | WS_VISIBLE)) |
             WS_CHILD | DS_CONTROL;
  HWND page = CreateDialogIndirectParamA(self, (LPCDLGTEMPLATEA)copy, host, PageProc, 0);
  free(copy);
  if (!page) return nullptr;
  RECT at = {PAGE_X, PAGE_Y, 0, 0};
  MapDialogRect(host, &at);
  SetWindowPos(page, HWND_TOP, at.left, at.top, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  return page;
}

// Leaves the shown page (storing it) and shows page i: 1, or 0 when the
// shown page refused to be left.
static int switchPage(int i) {
  const SettingsPage *row = pageRow(Dlg.kind, i);
  if (!row || !pageBuilt(Dlg.kind, i)) return 0;
  if (Dlg.page) {
    SendMessageA(Dlg.page, WM_COMMAND, WMU_PAGE_STORE, 0);
    if (!GetWindowLongPtrA(Dlg.page, DWLP_USER)) return 0;
    DestroyWindow(Dlg.page);
    Dlg.page = nullptr;
  }
  Shown = {Dlg.kind, i, row->dialogId, ownProc(row->dialogId)};
  Dlg.current = i;
  Dlg.last[Dlg.kind] = i;
  WidePageFocusedId = 0;
  Dlg.page = createPage(Dlg.window, row->dialogId);
  Dlg.lastFocus = nullptr;
  return Dlg.page != nullptr;
}

static void showFormatName(HWND d) {
  char text[200];
  int i = SelectedFormat;
  if (i < 0 || i >= FORMAT_SETTINGS || !FormatSettings) {
    std::snprintf(text, sizeof text, "新規");
  } else {
    std::snprintf(text, sizeof text, "[設定 %u]　[コメント %s]　[ファイル %s]", (unsigned)(i + 1),
                  FormatSettings[i].comment, FormatSettings[i].patterns);
  }
  SetDlgItemTextA(d, IDC_SETTINGS_FORMAT_NAME, text);
}

static void initHost(HWND d) {
  Dlg.window = d;
  InitDialogTitle((WindowRef)d);
  int n;
  const SettingsPage *t = pageTable(Dlg.kind, &n);
  HWND list = GetDlgItem(d, IDC_SETTINGS_LIST);
  SetFixedFont((WindowRef)d, IDC_SETTINGS_LIST);
  Dlg.lines = 0;
  for (int i = 0; i < n; i++) {
    if (!pageBuilt(Dlg.kind, i)) continue;
    SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)t[i].label);
    Dlg.listed[Dlg.lines++] = i;
  }
  int start = lineOfPage(Dlg.last[Dlg.kind]) >= 0 ? Dlg.last[Dlg.kind] : Dlg.listed[0];
  SendMessageA(list, LB_SETCURSEL, (WPARAM)lineOfPage(start), 0);
  if (Dlg.kind == SETTINGS_FORMAT) showFormatName(d);
  SubclassImeOff((WindowRef)list);
  switchPage(start);
  statusText(ChooseItem);
  SetFocus(list);
}

static void closeHost(HWND d, int button) {
  HWND frame = frameWindow();
  if (frame) EnableWindow(frame, TRUE);
  LastHostButton = button;
  DestroyWindow(d);
}

static INT_PTR hostCommand(HWND d, int id, int code) {
  switch (id) {
    case IDC_SETTINGS_LIST:
      if (code == LBN_SELCHANGE) {
        int line = (int)SendDlgItemMessageA(d, IDC_SETTINGS_LIST, LB_GETCURSEL, 0, 0);
        int i = line >= 0 && line < Dlg.lines ? Dlg.listed[line] : Dlg.current;
        if (i != Dlg.current && !switchPage(i))
          SendDlgItemMessageA(d, IDC_SETTINGS_LIST, LB_SETCURSEL,
                              (WPARAM)lineOfPage(Dlg.current), 0);
      }
      return TRUE;
    case IDOK:
      if (Dlg.page) {
        SendMessageA(Dlg.page, WM_COMMAND, WMU_PAGE_STORE, 0);
        if (!GetWindowLongPtrA(Dlg.page, DWLP_USER)) return TRUE;
      }
      closeHost(d, 1);
      return TRUE;
    case IDCANCEL:
      closeHost(d, 2);
      return TRUE;
  }
  if (Dlg.page) SendMessageA(Dlg.page, WM_COMMAND, MAKEWPARAM(id, code), 0);
  return TRUE;
}

static INT_PTR CALLBACK HostProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      initHost(d);
      return FALSE;  // the focus is set
    case WM_COMMAND:
      return hostCommand(d, LOWORD(wParam), HIWORD(wParam));
    case WMU_IDLE: {
      HWND focus = GetFocus();
      if (focus && focus != Dlg.lastFocus && GetParent(focus) == d) {
        Dlg.lastFocus = focus;
        statusText(ChooseItem);
      }
      return TRUE;
    }
    case WM_DESTROY:
      if (d == Dlg.window) {
        Dlg.window = nullptr;
        Dlg.page = nullptr;
      }
      return FALSE;
  }
  return FALSE;
}

static void openHost(int kind) {
  if (Dlg.window) return;
  HWND frame = frameWindow();
  Dlg.kind = kind;
  if (frame) EnableWindow(frame, FALSE);
  HWND d = CreateDialogParamA(GetModuleHandleA(nullptr),
                              MAKEINTRESOURCEA(kind == SETTINGS_FORMAT ? DLG_SETTINGS_FORMAT
                                                                       : DLG_SETTINGS_ALL),
                              frame, HostProc, 0);
  if (!d) {
    Dlg.window = nullptr;
    if (frame) EnableWindow(frame, TRUE);
    return;
  }
  ShowWindow(d, SW_SHOW);
}

static void ModeSetAllWindow(Document *) { openHost(SETTINGS_EDITOR_WIDE); }

static void ModeSetFormat(Document *doc) {
  if (!doc) return;
  SelectedFormat = doc->formatIndex;
  openHost(SETTINGS_FORMAT);
}

// ---- the main loop's filter ----------------------------------------------------------------

static void sendIdle() {
  if (Dlg.window) SendMessageA(Dlg.window, WMU_IDLE, 0, 0);
  if (Dlg.page) SendMessageA(Dlg.page, WMU_IDLE, 0, 0);
}

int SettingsDialogMessage(void *m) {
  MSG *msg = (MSG *)m;
  if (!Dlg.window) return 0;
  HWND focus = GetFocus();
  bool inPage = Dlg.page && focus && (focus == Dlg.page || IsChild(Dlg.page, focus));
  if (!inPage && IsDialogMessageA(Dlg.window, msg)) {
    sendIdle();
    return 1;
  }
  if (Dlg.page && IsDialogMessageA(Dlg.page, msg)) {
    sendIdle();
    return 1;
  }
  return 0;
}

void OpenSettingsPage(const char *name) {
  int kind, page;
  if (!SettingsPageOfName(name, &kind, &page) || !pageBuilt(kind, page)) return;
  HWND frame = frameWindow();
  if (!frame) return;
  if (!Dlg.window) {
    if (GetLastActivePopup(frame) != frame) return;  // a modal dialog is open
    Dlg.last[kind] = page;
    WindowRef active = Host.activeDocWindow();
    if (kind == SETTINGS_FORMAT) {
      if (!active || Host.isFrameOrClient(active)) return;
      DispatchInput(active, IDM_ModeSetFormat, INPUT_COMMAND);
    } else {
      DispatchInput(active ? active : Host.mdiClient(), IDM_ModeSetAllWindow, INPUT_COMMAND);
    }
    return;
  }
  if (Dlg.kind != kind) return;
  HWND list = GetDlgItem(Dlg.window, IDC_SETTINGS_LIST);
  SetFocus(list);
  PostMessageA(list, WM_CHAR, (WPARAM)(unsigned char)pageRow(kind, page)->label[0], 0);
}

void BindSettingsDialogs() {
  CommandBind(CMD_ModeSetAllWindow, ModeSetAllWindow);
  CommandBind(CMD_ModeSetFormat, ModeSetFormat);
}
