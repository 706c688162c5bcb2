// wincmd (Win32) -- the window commands (arranging, switching, opening a
// second view, minimising and maximising, closing all), the two document
// lists (the open documents, dialog 203; the recent files, 204), the
// document information (221), and closing document windows: the save
// question of one window, asking every window before the frame closes or
// Windows ends, and destroying them all at once.
//
// Invariants: (1) no document window is destroyed by the frame before every
// document has agreed (QueryCloseAll); (2) the frame closes from a posted
// WM_CLOSE, so a command that ends the editor finishes its own input first;
// (3) the list dialogs' controls show the work records below, which live
// from the dialog's start to its end; a list line names its window and
// slot, never a position that opening or closing could move.
#include "editor/view/win32/wincmd.h"

#include <cstring>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/resources/dlgids.h"
#include "editor/store/dlghelp.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/file.h"
#include "editor/store/geom.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/store/save.h"
#include "editor/store/strutil.h"
#include "editor/store/sub.h"
#include "editor/view/frame.h"
#include "editor/view/wincmd.h"
#include "editor/view/win32/filedlg.h"
#include "editor/view/win32/view.h"
#include "lib/ask.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/zlistbox.h"

// Acts on the MDI child windows that show documents, mostly by sending messages to the MDI client.
// The handlers reach the rest of the editor in two ways: WindowBindCommands ties them to command
// rows, and WindowCommandsInstall fills the FileHook entries. The order of the windows is not
// stored here but read from the MDI client's Z order whenever it is needed. Each list command
// allocates a zeroed work record, publishes it in a static pointer before the modal dialog starts,
// since the dialog procedure reads it there, and clears and frees it after the dialog returns.
MODULE_ID("wincmd", 2);

enum { MAX_COLLECTED_WINDOWS = 129 };

// The window is made current before the question, so the question is put with its own document in
// front. The result is SaveQuestion's, passed on unchanged.
int QueryCloseDocument(HWND w) {
  DispatchInput(AsWindowRef(w), 0, INPUT_MAKE_CURRENT);
  return SaveQuestion(ViewWindow(w));
}

// Sends WM_QUERYENDSESSION to the first window of each file slot, so a document with two views is
// asked once. The first 0 ends the round and later documents are not asked. Nothing is destroyed
// here, and with no windows open the answer is 1.
int QueryCloseAll() {
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    WindowRef w = DocumentTable[slot].firstWindow;
    // DOC_BUFFER_NO_WINDOW is a marker kept in the window field, not a handle, so it is sorted out
    // before the field is used as one.
    if (!w || w == DOC_BUFFER_NO_WINDOW || !IsWindow(AsHwnd(w))) continue;
    if (!SendMessageA(AsHwnd(w), WM_QUERYENDSESSION, 0, 0)) return 0;
  }
  return 1;
}

// The MDI client can hold children that are not documents, such as the titles of minimised
// windows, so children are told apart by class name. A name cut off at 31 characters cannot match,
// as ChildClassName is shorter.
static bool IsDocumentWindow(HWND w) {
  char cls[32];
  return GetClassNameA(w, cls, sizeof cls) && std::strcmp(cls, ChildClassName) == 0;
}

// Asks nothing: the caller must have had a 1 from QueryCloseAll. The MDI client is hidden
// meanwhile, so the windows do not vanish one by one before the user.
void DestroyAllDocumentWindows() {
  if (!MdiClientWindow) return;
  ShowWindow(MdiClientWindow, SW_HIDE);
  HWND found[MAX_COLLECTED_WINDOWS];
  int n = 0;
  // The handles are collected before the first one is destroyed, because GW_HWNDNEXT on a
  // destroyed window would lose the chain. The second loop runs backwards: the bottom window goes
  // first and the topmost last, so the windows behind are not activated in turn.
  for (HWND c = GetWindow(MdiClientWindow, GW_CHILD); c && n < MAX_COLLECTED_WINDOWS;
       c = GetWindow(c, GW_HWNDNEXT))
    if (IsDocumentWindow(c)) found[n++] = c;
  while (n > 0) SendMessageA(MdiClientWindow, WM_MDIDESTROY, (WPARAM)found[--n], 0);
  ShowWindow(MdiClientWindow, SW_SHOW);
}

// ---- the file commands' window entries -------------------------------------------------

static WindowRef ActiveWindow() { return AsWindowRef(ActiveDocumentWindow); }

static void CloseFrame() {
  if (FrameWindow) PostMessageA(FrameWindow, WM_CLOSE, 0, 0);  // (2)
}

// The three entries are set after FileHooksInstallSystem, so they stand whatever that call writes.
void WindowCommandsInstall() {
  FileHooksInstallSystem();  // WM_CLOSE to a window, the names of a drop
  FileHook.activeDocWindow = ActiveWindow;
  FileHook.closeFrame = CloseFrame;
  FileHook.endKeyMacroRecording = KeyMacroStop;
}

// ---- the document windows in Z order ----------------------------------------------------

enum { MAX_WALKED_WINDOWS = 173 };

// The document window keeps its slot in the first word of its window data. A failed read also
// gives 0, which is a real slot number, so NextDocumentWindow checks the result against the
// document.
static int SlotOfWindow(HWND w) { return (int)(uint16_t)GetWindowWord(w, 0); }

// which 1: the window right behind the topmost document window; 0: the
// bottom-most.  Null when there is none; *slot its document's slot.
static HWND NextDocumentWindow(int which, int *slot) {
  *slot = -1;
  if (!MdiClientWindow) return nullptr;
  HWND topmost = nullptr, found = nullptr;
  int walked = 0;
  // GW_CHILD starts at the top of the Z order and GW_HWNDNEXT goes down. With documents A, B, C
  // from the top, which 1 stops at B and which 0 runs on to C; with only A the result is null.
  // Every child counts towards the limit, document or not, which keeps the walk finite if the
  // order changes under it.
  for (HWND c = GetWindow(MdiClientWindow, GW_CHILD); c && walked < MAX_WALKED_WINDOWS;
       c = GetWindow(c, GW_HWNDNEXT), walked++) {
    if (!IsDocumentWindow(c)) continue;
    if (!topmost) {
      topmost = c;
      continue;
    }
    found = c;
    if (which == 1) break;
  }
  if (!found) return nullptr;
  Document *doc = DocAt(SlotOfWindow(found));
  // The slot is believed only if that document names the window as one of its two. Otherwise the
  // window is still returned but *slot stays -1, so a caller that uses the slot must test it
  // separately.
  if (!doc || (AsWindowRef(found) != doc->firstWindow && AsWindowRef(found) != doc->secondWindow)) {
    TRACE("%p", (void *)found);
    return found;
  }
  *slot = DocSlot(doc);
  return found;
}

// WM_MDIACTIVATE leaves a minimised window minimised, hence the restore afterwards.
static void Activate(HWND w) {
  if (!w) return;
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, (WPARAM)w, 0);
  if (IsIconic(w)) SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)w, 0);
}

// WindowNext (the bottom-most) and WindowChange (the one behind).
static void SwitchTo(int which) {
  // Views are counted, not documents, so one document with two views can be switched between.
  if (CountOpenViews() < 2) return;
  int slot;
  HWND w = NextDocumentWindow(which, &slot);
  if (!w) return;
  WindowSwitching = 1;  // the activation leaves the IME window alone ...
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, (WPARAM)w, 0);
  // Paints the window at once, while WindowSwitching is still set.
  UpdateWindow(w);
  WindowSwitching = 0;  // ... it is placed once, here
  Document *doc = ViewWindow(w);
  if (doc) UpdateImePosition(doc);
  // Read again here, because the activation above has changed the active window. The input pair
  // runs with no edit in between, and only when a maximised window's caption is hidden or
  // PrLineStatus is on.
  HWND active = ActiveDocumentWindow;
  if (active && ((AppMaxHideCaption && IsZoomed(active)) || PrLineStatus)) {
    DispatchInput(AsWindowRef(active), 0, INPUT_BEFORE_EDIT);
    DispatchInput(AsWindowRef(active), 0, INPUT_AFTER_EDIT);
  }
}

// Activation brings a window to the top, so repeating this goes round all of them: A B C becomes C
// A B, then B C A.
static void WindowNextCmd(Document *) { SwitchTo(0); }
// Repeating this swaps the same two windows: A B C becomes B A C, then A B C again.
static void WindowChangeCmd(Document *) { SwitchTo(1); }

// ---- arranging ---------------------------------------------------------------------------

static void WindowTileYokoCmd(Document *) {
  // MDITILE_VERTICAL sets the windows side by side; disabled children are left out.
  if (MdiClientWindow) SendMessageA(MdiClientWindow, WM_MDITILE, MDITILE_VERTICAL | MDITILE_SKIPDISABLED, 0);
}
static void WindowTileTateCmd(Document *) {
  // MDITILE_HORIZONTAL sets the windows one above the other.
  if (MdiClientWindow) SendMessageA(MdiClientWindow, WM_MDITILE, MDITILE_HORIZONTAL | MDITILE_SKIPDISABLED, 0);
}
static void WindowCascadeCmd(Document *) {
  if (MdiClientWindow) SendMessageA(MdiClientWindow, WM_MDICASCADE, 0, 0);
}
static void WindowIconCmd(Document *) {
  if (MdiClientWindow) SendMessageA(MdiClientWindow, WM_MDIICONARRANGE, 0, 0);
}

// The active window and the one right behind it, side by side or one above
// the other; nothing when there is no second one or either is minimised.
static void TileTwo(int sideBySide) {
  HWND active = ActiveDocumentWindow;
  int slot;
  HWND other = NextDocumentWindow(1, &slot);
  // other equals active when the active window is not the topmost one, so this is tested as well
  // as null.
  if (!active || !other || other == active || IsIconic(active) || IsIconic(other)) return;
  RECT client;
  GetClientRect(MdiClientWindow, &client);
  LONG style = GetWindowLongA(MdiClientWindow, GWL_STYLE);
  // GetClientRect leaves out scroll bars that are showing, so the layout is told whether there are
  // any, or whether MdiScrollBar is set, to interpret the size.
  int scrollBars = (style & (WS_VSCROLL | WS_HSCROLL)) != 0 || MdiScrollBar;
  WinRect a, b;
  TwoWindowLayout(sideBySide, scrollBars, client.right, client.bottom, GetSystemMetrics(SM_CXFRAME),
                  GetSystemMetrics(SM_CYFRAME), &a, &b);
  // A maximised window is restored before it is moved; otherwise it would take the new size while
  // still in the maximised state.
  if (IsZoomed(active)) SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)active, 0);
  if (IsZoomed(other)) SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)other, 0);
  MoveWindow(active, a.x, a.y, a.width, a.height, TRUE);
  MoveWindow(other, b.x, b.y, b.width, b.height, TRUE);
}
static void WindowTileYoko2Cmd(Document *) { TileTwo(1); }
static void WindowTileTate2Cmd(Document *) { TileTwo(0); }

static void WindowRepaintCmd(Document *doc) {
  if (doc) InvalidateDoc(doc);
}

// firstWindow is the active pane's window, so with two views the commands below act on the one in
// use. Null means that the document has no window, and the callers then do nothing.
static HWND WindowOf(Document *doc) {
  if (!doc || !doc->firstWindow || doc->firstWindow == DOC_BUFFER_NO_WINDOW) return nullptr;
  return AsHwnd(doc->firstWindow);
}
static void WindowMaximizeCmd(Document *doc) {
  if (HWND w = WindowOf(doc)) SendMessageA(MdiClientWindow, WM_MDIMAXIMIZE, (WPARAM)w, 0);
}
static void WindowMinimizeCmd(Document *doc) {
  // MDI has no message for minimising, so this one goes through ShowWindow.
  if (HWND w = WindowOf(doc)) ShowWindow(w, SW_MINIMIZE);
}
static void WindowRestoreCmd(Document *doc) {
  if (HWND w = WindowOf(doc)) SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)w, 0);
}
static void ShowFrame(int how) {
  if (FrameWindow) ShowWindow(FrameWindow, how);
}
static void WindowAppMaximizeCmd(Document *) { ShowFrame(SW_SHOWMAXIMIZED); }
static void WindowAppMinimizeCmd(Document *) { ShowFrame(SW_MINIMIZE); }
static void WindowAppRestoreCmd(Document *) { ShowFrame(SW_RESTORE); }

static void WindowNewCmd(Document *doc) {
  // A document has at most two views, and a buffer slot gets no second one.
  if (!doc || doc->secondView || IsBufferSlot(DocSlot(doc))) return;
  OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, DocSlot(doc));
}

// Recorded in a key macro only when the windows went (a Cancel is not
// replayed).
static void WindowCloseAllCmd(Document *) {
  // A refusal from any document leaves all the windows standing.
  if (!ActiveDocumentWindow || !QueryCloseAll()) return;
  DestroyAllDocumentWindows();
  RepaintAfterCommand = 0;  // the command's document is gone
  if (KeyMacroRecording) KeyMacroRecordName(CommandTable[CMD_WindowCloseAll].name);
}

// ---- 221: the document information ---------------------------------------------------------

static uint32_t DosTimeOf(const FILETIME &utc) {
  FILETIME local;
  WORD date = 0, time = 0;
  // A zero FILETIME means that the file system keeps no such time. It gives 0, as does a time that
  // DOS format cannot hold, such as one before 1980.
  if (!(utc.dwLowDateTime | utc.dwHighDateTime) || !FileTimeToLocalFileTime(&utc, &local) ||
      !FileTimeToDosDateTime(&local, &date, &time))
    return 0;
  // The date goes in the high word and the time in the low one, so later moments compare greater.
  // The time has steps of two seconds: 14:30:10 is 14 << 11 | 30 << 5 | 5, or 0x73C5.
  return (uint32_t)date << 16 | time;
}

static INT_PTR CALLBACK DocumentInfoProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      InitDialogTitle(AsWindowRef(d));
      // lParam carries the slot given to ShowDocumentInfo. If it holds no document any more, the
      // dialog ends before it shows anything.
      Document *doc = DocAt((int)lParam);
      if (!doc) {
        EndDialog(d, 0);
        return TRUE;
      }
      char path[DOC_PATH_SIZE + 64];
      std::snprintf(path, sizeof path, "%s", doc->path ? doc->path : "");
      FileFacts facts = {};
      // The lookup uses a copy with backslashes; the path shown keeps the form in which the
      // document holds it.
      char system[WPATH_BUF];
      std::snprintf(system, sizeof system, "%s", path);
      ToBackslashes(system);
      WIN32_FIND_DATAA fd;
      // A new file is not looked up, so facts.found stays 0 for it. The one FindFirstFileA call
      // yields both the three times and the short name.
      HANDLE find = doc->newFile ? INVALID_HANDLE_VALUE : FindFirstFileA(system, &fd);
      if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        facts.found = 1;
        facts.written = DosTimeOf(fd.ftLastWriteTime);
        facts.created = DosTimeOf(fd.ftCreationTime);
        facts.accessed = DosTimeOf(fd.ftLastAccessTime);
        // Empty when the file has no separate short name; the extra line is then left out.
        if (fd.cAlternateFileName[0])
          AppendPrintf(path, sizeof path, "\r\nDOS ファイル名   %s", fd.cAlternateFileName);
      }
      SetDlgItemTextA(d, IDC_INFO_PATH, path);
      char conversions[DOC_PATH_SIZE] = "";
      SaveSummaryText(doc, conversions);
      char text[2048];
      DocumentInfoText(doc, DocByteSize(doc), &facts, conversions, text, sizeof text);
      SetFixedFont(AsWindowRef(d), IDC_INFO_TEXT);
      SetDlgItemTextA(d, IDC_INFO_TEXT, text);
      SetFocus(GetDlgItem(d, IDOK));  // the texts are read, not chosen
      // FALSE tells the dialog manager that the focus has been set here; TRUE would let it choose
      // a control itself.
      return FALSE;
    }
    case WMU_CANCELQUERY:
      SetWindowLongPtrA(d, DWLP_USER, 1);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(d, 1);
        return TRUE;
      }
      break;
  }
  return FALSE;
}

static void ShowDocumentInfo(HWND owner, int slot) {
  DoDialogParam((const void *)DocumentInfoProc, DLG_DOC_INFO, AsWindowRef(owner), slot);
}

// ---- 203: the open documents ---------------------------------------------------------------

static struct FileListWork {
  // The arrays run in parallel by line number and are valid below count. items points into lines
  // of the same record, so the record must not be copied or moved while the list uses it.
  char lines[FILE_LIST_LINES][FILE_LIST_LINE_SIZE];
  char *items[FILE_LIST_LINES];
  int slot[FILE_LIST_LINES];
  HWND window[FILE_LIST_LINES];
  int count;
} *FileListRun;

static int FillFileList(FileListWork *run, int *activeLine) {
  int behindSlot;
  HWND behind = NextDocumentWindow(1, &behindSlot);
  run->count = 0;
  *activeLine = 0;
  // Walks all the slots, buffers included, and lists those with a window, one line for each view.
  // Lines beyond FILE_LIST_LINES are dropped. If the active window is not among them, *activeLine
  // stays 0.
  for (int slot = 0; slot < DOC_SLOTS; slot++) {
    Document *doc = &DocumentTable[slot];
    if (!doc->firstWindow || doc->firstWindow == DOC_BUFFER_NO_WINDOW) continue;
    // The record holds the active pane's window first: the first view is
    // the one whose pane is not the second.
    HWND views[2] = {AsHwnd(doc->firstWindow), doc->secondView ? AsHwnd(doc->secondWindow) : nullptr};
    // When the user works in the second view, firstWindow is pane 2. The swap puts pane 1 back at
    // index 0, so v == 1 below really means the second view and the lines do not change places
    // with the focus.
    if (views[1] && DocWindowPane(doc->firstWindow, doc) == 2) std::swap(views[0], views[1]);
    for (int v = 0; v < 2 && run->count < FILE_LIST_LINES; v++) {
      if (!views[v]) continue;
      int n = run->count++;
      int which = views[v] == ActiveDocumentWindow ? LIST_WINDOW_ACTIVE
                  : views[v] == behind            ? LIST_WINDOW_BEHIND
                                                  : LIST_WINDOW_OTHER;
      if (which == LIST_WINDOW_ACTIVE) *activeLine = n;
      FileListLine(run->lines[n], n + 1, v == 1, doc, which);
      run->items[n] = run->lines[n];
      run->slot[n] = slot;
      run->window[n] = views[v];
    }
  }
  return run->count;
}

// The open documents pass mode -1 with null marks, the recent files LAST_LIST_LINES with a marks
// array of that length. The record is zeroed first, so fields not set here are 0.
static void ShowList(HWND list, char **items, int count, int current, int mode, uint8_t *marks) {
  ExListRecord r;
  std::memset(&r, 0, sizeof r);
  r.mode = mode;
  r.selected = marks;
  r.count = count;
  r.items = items;
  r.columns = 1;
  r.rows = -1;
  r.current = current;
  r.typeColumn = 3;
  r.cellWidth = FILE_LIST_LINE_SIZE;
  ExListResetTyped(&r);
  PutControlRecord(AsWindowRef(list), &r);
  InvalidateRect(list, nullptr, TRUE);
}

// LB_GETCURSEL answers -1 when nothing is selected, so callers check the range before using the
// result as an index.
static int ListCurrent(HWND d, int id) {
  return (int)SendDlgItemMessageA(d, id, LB_GETCURSEL, 0, 0);
}

static INT_PTR CALLBACK FileListProc(HWND d, UINT message, WPARAM wParam, LPARAM) {
  FileListWork *run = FileListRun;
  switch (message) {
    case WM_INITDIALOG: {
      InitDialogTitle(AsWindowRef(d));
      SetFixedFont(AsWindowRef(d), IDC_FILELIST_HEADING);
      SetDlgItemTextA(d, IDC_FILELIST_HEADING, FileListHeading);
      int active;
      FillFileList(run, &active);
      ShowList(GetDlgItem(d, IDC_FILELIST_LIST), run->items, run->count, active, -1, nullptr);
      // Opening another file needs a free document slot; without one the button is disabled.
      EnableDlgItem(AsWindowRef(d), IDC_FILELIST_OPEN, CountFreeDocSlots(nullptr) > 0);
      SetFocus(GetDlgItem(d, IDC_FILELIST_LIST));
      return FALSE;
    }
    case WMU_CANCELQUERY:
      SetWindowLongPtrA(d, DWLP_USER, 1);
      return TRUE;
    case WM_COMMAND: {
      int n = ListCurrent(d, IDC_FILELIST_LIST);
      bool chosen = n >= 0 && n < run->count;
      switch (LOWORD(wParam)) {
        case IDOK:
          // EndDialog only marks the dialog as finished, and run stays valid until DoDialog
          // returns. The window is activated after this call and only if it still exists.
          EndDialog(d, 1);
          if (chosen && IsWindow(run->window[n])) Activate(run->window[n]);
          return TRUE;
        case IDCANCEL:
          EndDialog(d, 0);
          return TRUE;
        case IDC_FILELIST_INFO:
          if (chosen) ShowDocumentInfo(d, run->slot[n]);
          return TRUE;
        case IDC_FILELIST_OPEN:
          EndDialog(d, 0);
          // Posted rather than sent, so the open command does not run inside this dialog's
          // procedure.
          PostMessageA(FrameWindow, WM_COMMAND, CommandTable[CMD_FileOpen].id, 0);
          return TRUE;
      }
      break;
    }
  }
  return FALSE;
}

static void FileListCmd(Document *) {
  if (!ActiveDocumentWindow) return;
  FileListWork *run = (FileListWork *)AllocZero(sizeof(FileListWork));
  if (!run) {
    TRACE0();
    return;
  }
  FileListRun = run;
  // Modal: the record can be released as soon as this returns.
  DoDialog((const void *)FileListProc, DLG_FILE_LIST, AsWindowRef(ActiveDocumentWindow));
  FileListRun = nullptr;
  std::free(run);
}

// ---- 204: the recent files -------------------------------------------------------------------

static struct LastListWork {
  // Parallel arrays by line number. When the list is sorted, line n need not be entry n, so
  // everything that touches RecentFiles goes through entry.
  char lines[LAST_LIST_LINES][LAST_LIST_LINE_SIZE];
  char *items[LAST_LIST_LINES];
  uint8_t marks[LAST_LIST_LINES];
  int entry[LAST_LIST_LINES];  // the line's index in RecentFiles
  int count;
} *LastListRun;
static int LastListSorted;  // "ソート(&S)", for the run of the editor

static uint32_t CurrentYear() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wYear;
}

// The lines again; the selection at current (kept in range) or, below 0, at
// the first file not open; the marks cleared.  The count.
static int FillLastList(HWND d, LastListWork *run, int current) {
  run->count = LastListOrder(run->entry, LastListSorted);
  uint32_t year = CurrentYear();
  int firstClosed = -1;
  for (int n = 0; n < run->count; n++) {
    const RecentFile *e = &RecentFiles[run->entry[n]];
    int open = FindDocByPath(e->path) >= 0;
    if (!open && firstClosed < 0) firstClosed = n;
    // The number shown is the entry's place in RecentFiles, not the line's: entry 4 is numbered 5
    // wherever sorting puts it.
    LastListLine(run->lines[n], run->entry[n] + 1, e, open, year);
    run->items[n] = run->lines[n];
  }
  // The lines may now stand for other entries, so old marks would point at the wrong files.
  std::memset(run->marks, 0, sizeof run->marks);
  if (current < 0) current = LastListSorted || firstClosed < 0 ? 0 : firstClosed;
  // After the last of 5 lines is deleted, current 4 becomes 3. An empty list gives -1, which the
  // next line raises to 0.
  if (current >= run->count) current = run->count - 1;
  if (current < 0) current = 0;
  ShowList(GetDlgItem(d, IDC_LASTLIST_LIST), run->items, run->count, current, LAST_LIST_LINES,
           run->marks);
  return run->count;
}

static int MarkedCount(const LastListWork *run) {
  int n = 0;
  for (int i = 0; i < run->count; i++) n += run->marks[i] != 0;
  return n;
}

// Delete on the list: the marked entries after a question, else the
// selected one (its own question).
static void DeleteFromLastList(HWND d, LastListWork *run) {
  // Read before the deletion, so that the refilled list can keep the selection at the same line.
  int current = ListCurrent(d, IDC_LASTLIST_LIST);
  int marked = MarkedCount(run);
  int removed = 0;
  // Marks take precedence: if there are any, the selected line is deleted only when it is marked
  // too.
  if (marked) {
    if (MessageDialogPrintf("項目の削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, HELP_DELETE_RECENT,
                            "選択されている項目(%d個)を一覧から削除します\n"
                            "ファイルを削除するわけではありません\nよろしいですか？",
                            marked) == ANSWER_YES)
      removed = DeleteRecentEntries(run->marks, run->entry);
  } else if (current >= 0 && current < run->count) {
    removed = DeleteRecentEntry(run->entry[current]);
  }
  // Declined or failed: the list, its marks and its selection stay as they were.
  if (!removed) return;
  // An empty list has nothing to show, so the dialog closes.
  if (!FillLastList(d, run, current)) {
    EndDialog(d, 0);
    return;
  }
  // The deletion has already taken effect and leaving the dialog does not undo it.
  SetCancelToClose(AsWindowRef(d));
}

// Opens the marked files, or the selected one: the paths are copied first,
// for every open reorders the list.
static void OpenFromLastList(HWND d, LastListWork *run) {
  int current = ListCurrent(d, IDC_LASTLIST_LIST);
  // Static to keep the large array off the stack. Old contents do no harm, since only the first n
  // paths are read.
  static char paths[LAST_LIST_LINES][RECENT_PATH_SIZE];
  int n = 0;
  for (int i = 0; i < run->count; i++)
    if (run->marks[i]) std::memcpy(paths[n++], RecentFiles[run->entry[i]].path, RECENT_PATH_SIZE);
  // The selected line counts only when nothing is marked. With neither, n stays 0 and the dialog
  // closes without opening anything.
  if (!n && current >= 0 && current < run->count)
    std::memcpy(paths[n++], RecentFiles[run->entry[current]].path, RECENT_PATH_SIZE);
  EndDialog(d, 1);
  for (int i = 0; i < n; i++) OpenDocWindow(paths[i], OPENDOC_FILE, -1);
}

// The preview of the selected entry's file (the button and Insert).
static void PreviewFromLastList(HWND d, const LastListWork *run) {
  int current = ListCurrent(d, IDC_LASTLIST_LIST);
  if (current < 0 || current >= run->count) return;
  // A copy, so the preview does not depend on the RecentFiles entry while its dialog is up.
  char path[RECENT_PATH_SIZE];
  std::memcpy(path, RecentFiles[run->entry[current]].path, sizeof path);
  FilePreviewDialog(d, path, 0);
  // Gives the focus back to the list, so its keys work again after the preview button was used.
  SetFocus(GetDlgItem(d, IDC_LASTLIST_LIST));
}

static INT_PTR CALLBACK LastListProc(HWND d, UINT message, WPARAM wParam, LPARAM lParam) {
  LastListWork *run = LastListRun;
  switch (message) {
    case WM_INITDIALOG:
      InitDialogTitle(AsWindowRef(d));
      CheckDlgButton(d, IDC_LASTLIST_SORT, LastListSorted ? BST_CHECKED : BST_UNCHECKED);
      FillLastList(d, run, -1);
      EnableDlgItem(AsWindowRef(d), IDC_LASTLIST_OPEN_DIALOG, CountFreeDocSlots(nullptr) > 0);
      SetFocus(GetDlgItem(d, IDC_LASTLIST_LIST));
      return FALSE;
    case WMU_CANCELQUERY:
      SetWindowLongPtrA(d, DWLP_USER, 1);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_LASTLIST_LIST:
          if (HIWORD(wParam) == EXLN_KEY && lParam == VK_INSERT) {
            PreviewFromLastList(d, run);
            // Set after the preview, for the same reason as in the Delete case below.
            SetWindowLongPtrA(d, DWLP_MSGRESULT, 1);
            return TRUE;
          }
          if (HIWORD(wParam) == EXLN_KEY && lParam == VK_DELETE) {
            DeleteFromLastList(d, run);
            // The list does nothing more with the key (set after the
            // question, whose messages reset the dialog's result).
            SetWindowLongPtrA(d, DWLP_MSGRESULT, 1);
            return TRUE;
          }
          break;
        case IDOK:
          OpenFromLastList(d, run);
          return TRUE;
        case IDCANCEL:
          EndDialog(d, 0);
          return TRUE;
        case IDC_LASTLIST_OPEN_DIALOG:
          EndDialog(d, 0);
          PostMessageA(FrameWindow, WM_COMMAND, CommandTable[CMD_FileOpen].id, 0);
          return TRUE;
        case IDC_LASTLIST_PREVIEW:
          PreviewFromLastList(d, run);
          return TRUE;
        case IDC_LASTLIST_SORT:
          LastListSorted = IsDlgButtonChecked(d, IDC_LASTLIST_SORT) == BST_CHECKED;
          // Sorting changes which entry each line stands for, so the marks are dropped and the
          // selection starts afresh.
          FillLastList(d, run, -1);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

static void FileLastListCmd(Document *doc) {
  // With no recent file there is nothing to list, and no dialog appears.
  if (!RecentFirstPath()) return;
  // The current document is entered first, so the list shown is up to date with it; buffers are
  // not files and are left out.
  if (doc && !IsBufferSlot(DocSlot(doc))) UpdateRecentList(doc, 1);
  LastListWork *run = (LastListWork *)AllocZero(sizeof(LastListWork));
  if (!run) {
    TRACE0();
    return;
  }
  LastListRun = run;
  // Unlike the list of open documents, this one also works with no document open; the MDI client
  // then owns the dialog.
  WindowRef owner = ActiveDocumentWindow ? AsWindowRef(ActiveDocumentWindow) : AsWindowRef(MdiClientWindow);
  DoDialog((const void *)LastListProc, DLG_LAST_LIST, owner);
  LastListRun = nullptr;
  std::free(run);
}

// ---- binding -----------------------------------------------------------------------------------

void WindowBindCommands() {
  // Each entry names its command row, so the order here does not matter. A new window command
  // needs its handler and one entry.
  static const struct {
    int row;
    CommandHandler handler;
  } rows[] = {
      {CMD_WindowTileYoko, WindowTileYokoCmd},     {CMD_WindowTileTate, WindowTileTateCmd},
      {CMD_WindowTileYoko2, WindowTileYoko2Cmd},   {CMD_WindowTileTate2, WindowTileTate2Cmd},
      {CMD_WindowCascade, WindowCascadeCmd},       {CMD_WindowCloseAll, WindowCloseAllCmd},
      {CMD_WindowIcon, WindowIconCmd},             {CMD_WindowNext, WindowNextCmd},
      {CMD_WindowChange, WindowChangeCmd},         {CMD_WindowRepaint, WindowRepaintCmd},
      {CMD_WindowMaximize, WindowMaximizeCmd},     {CMD_WindowMinimize, WindowMinimizeCmd},
      {CMD_WindowRestore, WindowRestoreCmd},       {CMD_WindowNew, WindowNewCmd},
      {CMD_WindowAppMaximize, WindowAppMaximizeCmd}, {CMD_WindowAppMinimize, WindowAppMinimizeCmd},
      {CMD_WindowAppRestore, WindowAppRestoreCmd}, {CMD_FileList, FileListCmd},
      {CMD_FileLastList, FileLastListCmd},
  };
  for (const auto &r : rows) CommandBind(r.row, r.handler);
}
