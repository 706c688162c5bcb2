// reslist (window side) -- the resident list panel: a child of the frame
// docked at one edge beside the MDI client, holding one list box that shows
// one of the four lists of editor/view/reslist; message 3036 tells it what
// changed.  The modeless preview (dialog 295) shows the start of a file and
// can move it to the recycle bin.
//
// Invariants:
//   (1) R.lines holds exactly the list box's lines, in its order, with the
//       tag of each (a window, a recent index, a number, a file entry);
//   (2) the panel's width or height is AlwaysWinxDot / AlwaysWinyDot while
//       it is shown, and the frame's client layout is redone after each
//       change of size, edge or shown state;
//   (3) the preview never deletes a file outright: it moves it to the
//       recycle bin, and where the system cannot recycle it the system asks.
#include "editor/view/win32/reslist.h"

#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/commands/opendlg.h"
#include "editor/resources/dlgids.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/filelist.h"
#include "editor/store/hooks.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/view/frame.h"
#include "editor/view/jump.h"
#include "editor/view/medit.h"
#include "editor/view/reslist.h"
#include "editor/view/win32/display.h"
#include "editor/view/win32/filedlg.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/mouse.h"
#include "editor/view/win32/toolbar.h"
#include "editor/view/win32/view.h"
#include "lib/ask.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/wsys.h"

// Keeps a docked list box in step with the editor and turns clicks and keys in it into actions.
// Other code posts a change code with ResidentListRefresh; the panel passes it to refresh, which
// rebuilds R.lines for the current type, and showLines copies them into the list box. On the way
// back the selected index looks up the tag in R.lines, which names the window, recent entry, line
// or file to act on. Sizes pass between the panel and the frame through AlwaysWinxDot and
// AlwaysWinyDot, with R.layingOut keeping the two from answering each other endlessly.
MODULE_ID("reslistw", 3);

static const char PanelClass[] = "BVWclassListP";
static const char DeleteTitle[] = "ファイルの削除";

enum {
  PREVIEW_READ = 4000,   // bytes of the file the preview shows
  LIST_ID = 100,
  // The right-button menu.
  MENU_HIDE = 2801, MENU_DOCUMENTS = 2803, MENU_RECENT = 2805, MENU_OTHER = 2807,
  MENU_FILES = 2809, MENU_TOP = 2811, MENU_BOTTOM = 2813, MENU_LEFT = 2815, MENU_RIGHT = 2817,
  MENU_AUTO_MOVE = 2819, MENU_AUTO_NEW = 2821, MENU_HELP = 2823, MENU_AUTO_PREVIEW = 2831,
  HELP_PREVIEW = 295, HELP_DELETE_ASK = 425, HELP_DELETE_FAILED = 426, HELP_DELETE_MISSING = 434,
};

// The whole state of the one panel and its one preview. It starts zeroed, so the handles are null
// until ResidentListCreate and the first preview make the windows.
static struct {
  HWND panel, list, preview;
  // The list box's own procedure, to which ListKeys passes what it does not handle itself.
  WNDPROC listProc;
  ResidentLines lines;
  // Both belong to the recent list: stale lets a code 1 rebuild even while keys are waiting,
  // pending remembers a rebuild that was put off. rebuildRecent clears the two.
  int stale, pending;            // type 2: run the next code 1; a code 1 waits
  int keptSelection[5];          // per type (2 and 4), -1 none
  int keptTop[5];
  char pattern[WPATH_BUF + 8];   // type 4: directory and "*.*"
  // Only compared with other pointers here, never followed.
  Document *outlineDoc;          // type 3: the document the list belongs to
  // An own copy of the path, so the delete button acts on the previewed file whatever has become
  // of the list lines since.
  char previewPath[WPATH_BUF];
  int firstPreviewWidth;
  // Above 0 while the code itself resizes the panel, so onSize does not take that size for one the
  // user dragged. It is a counter because ResidentListDock can run inside relayoutFrame.
  int layingOut;
  // Allocated on the first file list and then reused; R.files.entries points into it.
  FileEntry *entries;            // type 4: FILE_LIST_MAX entries
  FileListing files;
} R;

// A setting out of range counts as the recent list. AlwaysWin itself is not corrected, so code
// must ask type() rather than read the setting.
static int type() { return AlwaysWin >= RLIST_DOCUMENTS && AlwaysWin <= RLIST_FILES ? AlwaysWin : RLIST_RECENT; }
static int edge() { return AlwaysWinPos >= RLIST_LEFT && AlwaysWinPos <= RLIST_BOTTOM ? AlwaysWinPos : RLIST_LEFT; }
static int stripWidth() { return GetSystemMetrics(SM_CXFRAME); }
static int stripHeight() { return GetSystemMetrics(SM_CYFRAME); }
static int selection() { return (int)SendMessageA(R.list, LB_GETCURSEL, 0, 0); }
static void focusFrame() { SetFocus(ActiveDocumentWindow ? ActiveDocumentWindow : FrameWindow); }

// The frame's client area laid out again (the tool bars, this panel and the
// MDI client take their places in the frame's WM_SIZE).
static void relayoutFrame() {
  // A minimised frame has no useful client area to lay out.
  if (!FrameWindow || IsIconic(FrameWindow)) return;
  RECT rc;
  GetClientRect(FrameWindow, &rc);
  R.layingOut++;
  // The frame is sent its own current size, which makes it place all its children again although
  // nothing has changed for the system.
  SendMessageA(FrameWindow, WM_SIZE, IsZoomed(FrameWindow) ? SIZE_MAXIMIZED : SIZE_RESTORED,
               MAKELPARAM(rc.right, rc.bottom));
  R.layingOut--;
  FrameRegionUpdate();
}

// Takes the panel's share off the area and leaves the rest to the caller. With an area from 0 to
// 800 and a width of 200, docking left puts the panel at 0-200 and returns 200-800. A hidden panel
// leaves the area untouched.
void ResidentListDock(RECT *area) {
  if (!R.panel) return;
  if (!AlwaysWinPrint) {
    if (IsWindowVisible(R.panel)) ShowWindow(R.panel, SW_HIDE);
    return;
  }
  int w = area->right - area->left, h = area->bottom - area->top;
  int side = AlwaysWinxDot > 0 ? AlwaysWinxDot : 100, tall = AlwaysWinyDot > 0 ? AlwaysWinyDot : 100;
  // At least one strip width is left beside the panel, and in an area narrower than that the panel
  // gets 0. The setting keeps its value, so the panel regains its size when the frame grows.
  if (side > w - stripWidth()) side = w > stripWidth() ? w - stripWidth() : 0;
  if (tall > h - stripHeight()) tall = h > stripHeight() ? h - stripHeight() : 0;
  RECT p = *area;
  switch (edge()) {
    case RLIST_LEFT: p.right = p.left + side; area->left = p.right; break;
    case RLIST_RIGHT: p.left = p.right - side; area->right = p.left; break;
    case RLIST_TOP: p.bottom = p.top + tall; area->top = p.bottom; break;
    default: p.top = p.bottom - tall; area->bottom = p.top; break;
  }
  R.layingOut++;
  SetWindowPos(R.panel, nullptr, p.left, p.top, p.right - p.left, p.bottom - p.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  R.layingOut--;
}

// ---- the list box ----------------------------------------------------------------------

// Puts R.lines into the list box; keep: the top line and selection stay,
// else `select` is selected (-1 none).
static void showLines(int keep, int select) {
  // Read before the reset, which clears both in the list box. Redrawing is off in between, so the
  // refill does not flicker.
  int top = (int)SendMessageA(R.list, LB_GETTOPINDEX, 0, 0), sel = selection();
  SendMessageA(R.list, WM_SETREDRAW, FALSE, 0);
  SendMessageA(R.list, LB_RESETCONTENT, 0, 0);
  for (int i = 0; i < R.lines.count; i++)
    if (SendMessageA(R.list, LB_ADDSTRING, 0, (LPARAM)R.lines.text[i]) < 0) {
      R.lines.count = i;  // the list box refused: the rest is dropped
      break;
    }
  if (keep) {
    SendMessageA(R.list, LB_SETTOPINDEX, top, 0);
    select = sel;
  }
  // An index past the end clears the selection, which happens when a kept selection meets a
  // shorter list. LB_SETCURSEL sends no LBN_SELCHANGE, so filling the list never runs lineChosen.
  SendMessageA(R.list, LB_SETCURSEL, select < R.lines.count ? select : -1, 0);
  SendMessageA(R.list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(R.list, nullptr, TRUE);
}

// The stop is in quarters of the font's average character width: 84 puts the column after 21
// characters, 80 after 20.
static void setTabStop(int stop) {
  SendMessageA(R.list, LB_SETTABSTOPS, 1, (LPARAM)&stop);
}

static void statusText(const char *text) { FileDialogStatus(text); }

// ---- type 1 ----

static void rebuildDocuments() {
  // Only the recent and file lists show previews, so one left over from them is hidden.
  ShowFilePreview(nullptr);
  int active = ResidentDocumentLines(&R.lines, AsWindowRef(ActiveDocumentWindow));
  showLines(0, active);
}

static void selectActiveDocument() {
  // Moves the selection without a rebuild. If the active window has no line yet, the selection
  // stays where it was.
  for (int i = 0; i < R.lines.count; i++)
    if ((HWND)R.lines.tag[i] == ActiveDocumentWindow) {
      SendMessageA(R.list, LB_SETCURSEL, i, 0);
      return;
    }
}

static void switchToDocument(int line) {
  HWND w = (HWND)R.lines.tag[line];
  // The document may have been closed since the list was filled; its handle is then no window and
  // the click does nothing.
  if (!IsWindow(w)) return;
  if (IsIconic(w)) SendMessageA(MdiClientWindow, WM_MDIRESTORE, (WPARAM)w, 0);
  SendMessageA(MdiClientWindow, WM_MDIACTIVATE, (WPARAM)w, 0);
  // Activating an MDI child moves the focus to it; taking it back lets the arrow keys go on
  // through the list.
  SetFocus(R.list);
}

// ---- type 2 ----

static int driveIsFixed(char letter) {
  char root[4] = {letter, ':', '\\', 0};
  return GetDriveTypeA(root) == DRIVE_FIXED;
}
static int fileExists(const char *path) {
  FindRecord rec;
  // FindFirst answers 0 for a hit, and only then is there a search for FindEnd to close.
  if (FindFirst(path, &rec) != 0) return 0;
  FindEnd();
  return 1;
}
static int isOpen(const char *path) { return FindDocByPath(path) >= 0; }

static void rebuildRecent(int keep) {
  ResidentProbe probe = {driveIsFixed, fileExists, isOpen, (ModeBits & 0x40) != 0};
  ResidentRecentLines(&R.lines, &probe, WorkingDirectory);
  // With keep the selection comes from the list box itself, without it from the kept one, which
  // refresh sets to -1 for code 0.
  showLines(keep, keep ? -1 : R.keptSelection[RLIST_RECENT]);
  R.pending = R.stale = 0;
}

static const char *recentPath(int line) {
  if (!RecentFiles || line < 0 || line >= R.lines.count) return nullptr;
  // The tag is an index into RecentFiles and not the line number. Lines without a usable entry
  // give null, which callers take as nothing to do.
  intptr_t i = R.lines.tag[line];
  return i >= 0 && i < RECENT_FILES && RecentFiles[i].path[0] ? RecentFiles[i].path : nullptr;
}

static void openPath(const char *path) {
  // The path may lie in RecentFiles or in R.lines, which can be rewritten while a document opens,
  // so the call works on a copy.
  char copy[WPATH_BUF];
  std::snprintf(copy, sizeof copy, "%s", path);
  OpenDocWindow(copy, OPENDOC_FILE, -1);
  focusFrame();
}

// ---- type 3 ----

static Document *activeDocument() {
  return ActiveDocumentWindow ? ViewWindow(ActiveDocumentWindow) : nullptr;
}

// With fill 0 the list is emptied and belongs to no document; otherwise it takes over the current
// outline. Calls made while another list type is shown do nothing.
void ResidentListFill(int fill, int keep) {
  if (type() != RLIST_OUTLINE || !R.list) return;
  if (!fill) {
    ResidentLinesClear(&R.lines);
    R.outlineDoc = nullptr;
    showLines(0, -1);
    return;
  }
  // Remembered so that ListRefreshResident can build the same kind of list again later.
  ResidentListKind = OutlineListState.kind;
  Document *doc = OutlineListState.doc ? OutlineListState.doc : CurrentDocument;
  R.outlineDoc = doc;
  ResidentOutlineLines(&R.lines, doc && doc->path ? doc->path : "");
  setTabStop(84);
  showLines(keep, R.lines.count > 1 ? 1 : 0);
}

int ResidentListHasFocus() { return R.list && GetFocus() == R.list; }

int ListIsForWindow(Document *doc) { return doc && R.outlineDoc == doc; }

void ListRefreshResident(Document *doc) {
  if (!doc || ResidentListKind < 0) return;
  // When the list cannot be made the old one stays on show. On success the refill keeps the scroll
  // position and the selection.
  if (ListPrepare(doc, ResidentListKind, 1) <= 0) return;
  ListRecordKey(doc);
  ResidentListFill(1, 1);
}

// The heading the cursor is in, selected, while the list belongs to the
// active document.
static void followCursor() {
  Document *doc = activeDocument();
  // With the focus in the list the user is choosing a line, and following the cursor would pull
  // the selection away.
  if (!doc || !doc->path || R.lines.count < 1 || GetFocus() == R.list) return;
  if (ComparePathNames(R.lines.text[0], doc->path) != 0) return;
  SendMessageA(R.list, LB_SETCURSEL, ResidentHeadingLine(&R.lines, ListCursorNumber(doc)), 0);
}

static void gotoOutlineLine(int line, int doubleClick) {
  Document *doc = activeDocument();
  // The path line has no target in the text: a single click does nothing, a double click opens the
  // file.
  if (line == 0) {
    if (doubleClick && R.lines.count) openPath(R.lines.text[0]);
    return;
  }
  if (!doc || line < 0 || line >= R.lines.count) return;
  int32_t number = (int32_t)R.lines.tag[line];
  if (number <= 0) return;
  int32_t row = doc->scrollByLines ? number - 1 : LineToRow(doc, number - 1);
  if (row < 0) return;
  doc->cursorOffsetInRow = 0;
  doc->wantedColumn = -1;
  GotoRow(doc, row, 0);
  char text[RLIST_LINE_SIZE], *o = text;
  // A blank followed by another blank is dropped, so a run keeps its last one and the indented
  // heading fits the status bar better. At most 128 bytes are taken, and SjisTruncate then keeps a
  // double-byte character from being cut in half.
  for (const char *p = R.lines.text[line]; *p && o - text < 128; p++)
    if (!(p[0] == ' ' && p[1] == ' ')) *o++ = *p;
  *o = 0;
  SjisTruncate(text, 128);
  statusText(text);
  if (doubleClick) focusFrame();
}

// ---- type 4 ----

static void rebuildFiles(int keep) {
  // If the memory cannot be had, the list on show simply stays.
  if (!R.entries) R.entries = (FileEntry *)std::calloc(FILE_LIST_MAX, sizeof(FileEntry));
  if (!R.entries) return;
  if (!R.pattern[0]) std::snprintf(R.pattern, sizeof R.pattern, "%s/*.*", WorkingDirectory);
  R.files = FileListing{};
  // The reset above also clears this pointer, so it has to be set again before each fill.
  R.files.entries = R.entries;
  // A directory that can no longer be listed falls back to the working directory. If that fails as
  // well, the list box keeps its lines.
  if (!FillFileListSorted(R.pattern, &R.files)) {
    std::snprintf(R.pattern, sizeof R.pattern, "%s/*.*", WorkingDirectory);
    R.files = FileListing{};
    R.files.entries = R.entries;
    if (!FillFileListSorted(R.pattern, &R.files)) return;
  }
  ResidentDirectoryLines(&R.lines, &R.files);
  setTabStop(80);
  showLines(keep, keep ? -1 : 0);
}

static const FileEntry *fileEntry(int line) {
  if (line <= 0 || line >= R.lines.count) return nullptr;
  intptr_t i = R.lines.tag[line];
  return i >= 0 && i < R.files.count ? &R.files.entries[i] : nullptr;
}

static void filePath(const FileEntry *e, char *out, int size) {
  // Nothing is put between the two parts, so R.files.dir has to end with its separator.
  std::snprintf(out, size, "%s%s", R.files.dir, e->name);
}

// Opens a file, or makes the chosen drive, root or directory the new pattern. The list is read
// again and starts at its top in both cases.
static void enterFileLine(int line) {
  const FileEntry *e = fileEntry(line);
  if (!e) return;
  char path[WPATH_BUF + 8];
  if (e->kind == FENTRY_FILE) {
    filePath(e, path, sizeof path);
    openPath(path);
  } else {
    if (e->kind == FENTRY_DRIVE) {
      // A drive letter with a dot, such as "D:.", makes GetFullPathName return the current
      // directory of that drive and not its root.
      char here[4] = {e->name[0], ':', '.', 0};
      if (!GetFullPathNameA(here, sizeof path, path, nullptr)) path[0] = 0;
    } else if (e->kind == FENTRY_ROOT) {
      std::snprintf(path, sizeof path, "%.2s/", R.files.dir);
    } else {
      filePath(e, path, sizeof path);
    }
    // An empty path or one that cannot be normalised leads to the working directory, so R.pattern
    // never stays half built.
    if (!path[0] || NormalizePath(path) != 0)
      std::snprintf(path, sizeof path, "%s", WorkingDirectory);
    size_t n = std::strlen(path);
    std::snprintf(R.pattern, sizeof R.pattern, "%s%s*.*", path,
                  n && path[n - 1] == '/' ? "" : "/");
  }
  rebuildFiles(0);
}

// ---- message 3036 ------------------------------------------------------------------------

static void refresh(int code) {
  if (!R.list) return;
  // While the MDI client is hidden every code but 9 is ignored; 9 is then treated as 0, so it
  // forces a full rebuild.
  if (MdiClientWindow && !IsWindowVisible(MdiClientWindow)) {
    if (code != 9) return;
  }
  if (code == 9) code = 0;
  // Code 0 starts a list afresh, while the other codes that rebuild the recent or file list keep
  // its selection and scroll position. Codes a type does not name are ignored by it.
  switch (type()) {
    case RLIST_DOCUMENTS:
      if (code == 0 || code == 4 || code == 6) rebuildDocuments();
      else if (code == 5) selectActiveDocument();
      break;
    case RLIST_RECENT:
      if (code == 0) {
        R.keptSelection[RLIST_RECENT] = -1;
        ShowFilePreview(nullptr);
      }
      if (code == 8) ShowFilePreview(nullptr);
      // The high word of GetQueueStatus tells what is in the queue now. With keys waiting the
      // rebuild is put off until a code 3, unless the list was marked stale.
      if (code == 1 && !R.stale && GetQueueStatus(QS_KEY) & (QS_KEY << 16)) {
        R.pending = 1;  // typing: the rebuild waits for the idle second
        break;
      }
      if (code == 0 || code == 1 || code == 8 || (code == 3 && R.pending)) {
        setTabStop(84);
        rebuildRecent(code != 0);
      }
      break;
    case RLIST_OUTLINE:
      // An outline cannot be made from nothing here, so code 0 only empties it.
      if (code == 0) ResidentListFill(0, 0);
      else if (code == 3 && (AlwaysWinAutoMove || AlwaysWinAutoNew)) followCursor();
      else if (code == 7 && AlwaysWinAutoNew && GetFocus() != R.list) {
        Document *doc = activeDocument();
        if (!ListIsForWindow(doc)) break;
        // An outdated list is rebuilt before the cursor is followed, so that the heading is looked
        // up among the new line numbers.
        if (!ListIsCurrent(doc, LIST_KIND_RESIDENT)) ListRefreshResident(doc);
        followCursor();
      }
      break;
    case RLIST_FILES:
      if (code == 0 || code == 8 || code == 2) rebuildFiles(code != 0);
      break;
  }
}

void ResidentListRefresh(int code) {
  // Posted, not sent: the caller goes on at once, and the rebuild runs when the panel gets its
  // message. Before the panel exists the call does nothing.
  if (R.panel) PostMessageA(R.panel, WMU_RESIDENTLIST, (WPARAM)code, 0);
}

void ResidentListMarkStale() { R.stale = 1; }

void ResidentListFontChanged() {
  if (!R.list) return;
  SendMessageA(R.list, WM_SETFONT,
               (WPARAM)(ListFont ? ListFont : (HFONT)GetStockObject(SYSTEM_FIXED_FONT)), TRUE);
  ResidentListRefresh(0);
}

void ResidentListSetType(int t) {
  if (t == AlwaysWin) return;
  // The selection is cleared while the lines still belong to the old type; its index would mean
  // something else in the new list.
  SendMessageA(R.list, LB_SETCURSEL, (WPARAM)-1, 0);
  AlwaysWin = t;
  relayoutFrame();
  ResidentListRefresh(0);
}

void ResidentListSetPosition(int e) {
  // -1 keeps the edge and only lays out again, as ModePrintToolList needs when it shows the panel.
  if (e != -1) AlwaysWinPos = e;
  relayoutFrame();
  if (!R.panel) return;
  RECT rc;
  GetClientRect(R.panel, &rc);
  // Moving to the opposite edge may leave the size unchanged, and then the system sends no
  // WM_SIZE. This one makes onSize put the strip on its new side.
  PostMessageA(R.panel, WM_SIZE, SIZE_RESTORED, MAKELPARAM(rc.right, rc.bottom));
}

// ---- the list box's notifications and keys --------------------------------------------------

static void lineChosen(int doubleClick) {
  int line = selection();
  if (line < 0 || line >= R.lines.count) return;
  switch (type()) {
    case RLIST_DOCUMENTS: switchToDocument(line); break;
    case RLIST_RECENT: {
      const char *path = recentPath(line);
      if (!path) break;
      // A double click, or Enter through ListKeys, opens the file. A single click shows the path
      // and a preview, but no preview for a file that is already open.
      if (doubleClick) {
        openPath(path);
        break;
      }
      statusText(path);
      if (!isOpen(path)) ShowFilePreview(path);
      break;
    }
    case RLIST_OUTLINE: gotoOutlineLine(line, doubleClick); break;
    case RLIST_FILES: {
      if (doubleClick) {
        enterFileLine(line);
        break;
      }
      const FileEntry *e = fileEntry(line);
      char shown[RLIST_LINE_SIZE];
      std::snprintf(shown, sizeof shown, "%s", R.lines.text[line]);
      for (char *p = shown; *p; p++)
        if (*p == '\t') *p = ' ';  // the status bar has no tab stops
      statusText(shown);
      if (e && e->kind == FENTRY_FILE) {
        char path[WPATH_BUF];
        filePath(e, path, sizeof path);
        ShowFilePreview(path);
      }
      break;
    }
  }
}

// Delete in the recent list: the selected entry (asked by the list's
// owner), or with Ctrl+Shift every entry whose file is missing (the lines
// marked "*"); then the line at the same place is selected.
static void deleteRecent(bool missing) {
  int line = selection();
  int done = 0;
  if (missing) {
    uint8_t flags[RECENT_FILES] = {};
    int indices[RECENT_FILES];
    int n = 0;
    // Collects the entries by their tags, since line numbers and RecentFiles indices need not
    // agree. Marked lines without a path are passed over.
    for (int i = 0; i < R.lines.count && n < RECENT_FILES; i++)
      if (R.lines.text[i][0] == '*' && recentPath(i)) {
        flags[n] = 1;
        indices[n++] = (int)R.lines.tag[i];
      }
    if (!n) return;
    int answer = MessageDialogPrintf("項目の削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, HELP_DELETE_MISSING,
                                     "存在しない項目(%d個)を一覧から削除します\n"
                                     "ファイルを削除するわけではありません\nよろしいですか？",
                                     n);
    done = answer == ANSWER_YES && DeleteRecentEntries(flags, indices);
  } else if (recentPath(line)) {
    done = DeleteRecentEntry((int)R.lines.tag[line]);
  }
  if (!done) return;
  rebuildRecent(1);
  // When the last line went, the new last one is selected; an empty list gives -1, which selects
  // nothing.
  if (line >= R.lines.count) line = R.lines.count - 1;
  SendMessageA(R.list, LB_SETCURSEL, (WPARAM)line, 0);
}

static bool held(int vk) { return GetKeyState(vk) < 0; }

static LRESULT CALLBACK ListKeys(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Claims Tab, Enter and Esc too, which a dialog-style message loop would otherwise use up before
  // WM_KEYDOWN arrives.
  if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (msg == WM_KEYDOWN) {
    switch (wp) {
      case VK_TAB:
      case VK_ESCAPE: focusFrame(); return 0;
      case VK_RETURN: lineChosen(1); return 0;
      case VK_UP:
      case VK_DOWN:
        // Ctrl+Up, Ctrl+Down beside an outline list scroll its document.
        if (type() != RLIST_OUTLINE || !held(VK_CONTROL)) break;
        if (ActiveDocumentWindow)
          DispatchInput((WindowRef)ActiveDocumentWindow, wp == VK_UP ? IDM_ScrollUpLine : IDM_ScrollDownLine,
                        INPUT_COMMAND);
        return 0;
      case VK_DELETE:
        if (type() != RLIST_RECENT) break;
        deleteRecent(held(VK_CONTROL) && held(VK_SHIFT));
        return 0;
    }
  }
  // The characters belonging to keys already handled above; the list box would take them as a
  // search for a line.
  if (msg == WM_CHAR && (wp == '\t' || wp == 27 || wp == '\r')) return 0;
  return CallWindowProcA(R.listProc, w, msg, wp, lp);
}

// ---- the right-button menu ----------------------------------------------------------------

static void showMenu(int x, int y) {
  HMENU m = CreatePopupMenu();
  if (!m) return;
  int t = type(), e = edge();
  auto item = [&](UINT id, const char *text, bool checked, bool enabled) {
    AppendMenuA(m, MF_STRING | (checked ? MF_CHECKED : 0) | (enabled ? 0 : MF_GRAYED), id, text);
  };
  item(MENU_DOCUMENTS, "編集中の文書一覧", t == RLIST_DOCUMENTS, true);
  item(MENU_RECENT, "最近編集した文書一覧", t == RLIST_RECENT, true);
  item(MENU_FILES, "ファイル一覧", t == RLIST_FILES, true);
  item(MENU_OTHER, "その他の一覧", t == RLIST_OUTLINE, true);
  item(MENU_AUTO_MOVE, "　強調位置連動", AlwaysWinAutoMove != 0, t == RLIST_OUTLINE);
  item(MENU_AUTO_NEW, "　自動更新", AlwaysWinAutoNew != 0, t == RLIST_OUTLINE);
  item(MENU_AUTO_PREVIEW, "自動プレビュー", AutoPreView != 0, true);
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  item(MENU_TOP, "上", e == RLIST_TOP, true);
  item(MENU_BOTTOM, "下", e == RLIST_BOTTOM, true);
  item(MENU_LEFT, "左", e == RLIST_LEFT, true);
  item(MENU_RIGHT, "右", e == RLIST_RIGHT, true);
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  item(MENU_HIDE, "常駐リストを消す", false, true);
  item(MENU_HELP, "ヘルプ", false, true);
  ShowMousePointer(1);
  // TPM_RETURNCMD hands back the chosen id instead of sending WM_COMMAND. A menu closed without a
  // choice gives 0, which matches no case.
  int id = (int)TrackPopupMenu(m, TPM_LEFTBUTTON | TPM_RETURNCMD, x, y, 0, R.panel,
                               nullptr);
  DestroyMenu(m);
  switch (id) {
    case MENU_DOCUMENTS: ResidentListSetType(RLIST_DOCUMENTS); break;
    case MENU_RECENT: ResidentListSetType(RLIST_RECENT); break;
    case MENU_FILES: ResidentListSetType(RLIST_FILES); break;
    case MENU_OTHER: ResidentListSetType(RLIST_OUTLINE); break;
    case MENU_AUTO_MOVE: AlwaysWinAutoMove = !AlwaysWinAutoMove; break;
    case MENU_AUTO_NEW: AlwaysWinAutoNew = !AlwaysWinAutoNew; break;
    case MENU_AUTO_PREVIEW:
      AutoPreView = !AutoPreView;
      if (!AutoPreView) ShowFilePreview(nullptr);
      break;
    case MENU_TOP: ResidentListSetPosition(RLIST_TOP); break;
    case MENU_BOTTOM: ResidentListSetPosition(RLIST_BOTTOM); break;
    case MENU_LEFT: ResidentListSetPosition(RLIST_LEFT); break;
    case MENU_RIGHT: ResidentListSetPosition(RLIST_RIGHT); break;
    // Goes through the command table, so hiding from the menu takes the same steps as the command.
    case MENU_HIDE: CommandHandlerOf(CMD_ModePrintToolList)(CurrentDocument); break;
    case MENU_HELP: StoreHook.showHelpTopic(MENU_HELP); break;
  }
}

// ---- the panel ---------------------------------------------------------------------------

// The strip toward the MDI client, in panel client coordinates.
static RECT strip(const RECT &c) {
  // The strip lies on the side opposite the docked edge: a panel at the left has it at its right.
  // onSize, onPaint and onHitTest all ask here, so the drawn strip and the one that can be dragged
  // agree.
  RECT s = c;
  switch (edge()) {
    case RLIST_LEFT: s.left = s.right - stripWidth(); break;
    case RLIST_RIGHT: s.right = s.left + stripWidth(); break;
    case RLIST_TOP: s.top = s.bottom - stripHeight(); break;
    default: s.bottom = s.top + stripHeight(); break;
  }
  return s;
}

static void onSize(HWND w, int cx, int cy) {
  RECT c = {0, 0, cx, cy}, s = strip(c), l = c;
  switch (edge()) {
    case RLIST_LEFT: l.right = s.left; break;
    case RLIST_RIGHT: l.left = s.right; break;
    case RLIST_TOP: l.bottom = s.top; break;
    default: l.top = s.bottom; break;
  }
  MoveWindow(R.list, l.left, l.top, l.right - l.left, l.bottom - l.top, TRUE);
  InvalidateRect(w, nullptr, TRUE);
  // Past this point the size comes from the user's drag. It becomes the new setting, and the frame
  // is laid out again so that the MDI client gives way; the resize this causes returns here
  // because R.layingOut is raised.
  if (!AlwaysWinPrint || R.layingOut) return;
  if (ResidentEdgeIsSide(edge())) AlwaysWinxDot = cx;
  else AlwaysWinyDot = cy;
  relayoutFrame();
}

static void onPaint(HWND w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT c;
  GetClientRect(w, &c);
  RECT s = strip(c);
  // Only the strip is painted, as the list box covers the rest. One light and one dark line of a
  // pixel each give it a raised look.
  FillRect(dc, &s, GetSysColorBrush(COLOR_BTNFACE));
  RECT outer = s, inner = s;
  if (ResidentEdgeIsSide(edge())) {
    bool left = edge() == RLIST_LEFT;  // the outer side is away from the MDI client
    outer.left = left ? s.left : s.right - 1; outer.right = outer.left + 1;
    inner.left = left ? s.right - 1 : s.left; inner.right = inner.left + 1;
  } else {
    bool top = edge() == RLIST_TOP;
    outer.top = top ? s.top : s.bottom - 1; outer.bottom = outer.top + 1;
    inner.top = top ? s.bottom - 1 : s.top; inner.bottom = inner.top + 1;
  }
  FillRect(dc, &outer, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FillRect(dc, &inner, GetSysColorBrush(COLOR_BTNSHADOW));
  EndPaint(w, &ps);
}

static LRESULT onHitTest(HWND w, LPARAM lp) {
  // The casts to short keep the sign: on a monitor left of or above the main one the coordinates
  // are negative.
  POINT p = {(short)LOWORD(lp), (short)HIWORD(lp)};
  ScreenToClient(w, &p);
  RECT c;
  GetClientRect(w, &c);
  RECT s = strip(c);
  // Outside the strip the panel behaves normally. Inside, the answer names the border facing the
  // MDI client, and the system's own sizing then does the dragging.
  if (!PtInRect(&s, p)) return HTCLIENT;
  switch (edge()) {
    case RLIST_LEFT: return HTRIGHT;
    case RLIST_RIGHT: return HTLEFT;
    case RLIST_TOP: return HTBOTTOM;
    default: return HTTOP;
  }
}

static void onMinMax(MINMAXINFO *mm) {
  mm->ptMinTrackSize.x = stripWidth();
  mm->ptMinTrackSize.y = stripHeight();
  RECT rc;
  // Only the height is limited here; the width is cut by ResidentListDock at the next layout.
  if (FrameWindow && GetClientRect(FrameWindow, &rc)) mm->ptMaxTrackSize.y = rc.bottom;
}

static LRESULT onMouseActivate(HWND w, WPARAM wp, LPARAM lp) {
  if (GetForegroundWindow() != FrameWindow) {
    SetForegroundWindow(FrameWindow);
    // The first click on an inactive program only brings it forward. It is eaten, so it does not
    // also choose a line.
    return MA_ACTIVATEANDEAT;
  }
  return DefWindowProcA(w, WM_MOUSEACTIVATE, wp, lp);
}

static LRESULT CALLBACK PanelProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WMU_RESIDENTLIST: refresh((int)wp); return 0;
    case WM_SIZE: onSize(w, LOWORD(lp), HIWORD(lp)); return 0;
    case WM_PAINT: onPaint(w); return 0;
    case WM_SETFOCUS: SetFocus(R.list); return 0;
    case WM_NCHITTEST: return onHitTest(w, lp);
    case WM_GETMINMAXINFO: onMinMax((MINMAXINFO *)lp); return 0;
    case WM_MOUSEACTIVATE: return onMouseActivate(w, wp, lp);
    case WM_SYSCOMMAND:
      // The low four bits of the command are used by the system and must be masked off. The region
      // is cleared before the drag starts and made again at WM_EXITSIZEMOVE.
      if ((wp & 0xFFF0) == SC_SIZE || (wp & 0xFFF0) == SC_MOVE) FrameRegionClear();
      break;
    case WM_EXITSIZEMOVE:
    case WM_MOVE: FrameRegionUpdate(); break;
    case WM_CONTEXTMENU: {
      POINT p = {(short)LOWORD(lp), (short)HIWORD(lp)};
      // A position of -1,-1 means the menu was asked for by the keyboard; it then opens at the
      // corner of the list.
      if (p.x == -1 && p.y == -1) {
        p = {0, 0};
        ClientToScreen(R.list, &p);
      }
      showMenu(p.x, p.y);
      return 0;
    }
    case WM_MENUSELECT: ShowMenuSelectHelp(wp, lp); return 0;
    case WM_CTLCOLORLISTBOX: return (LRESULT)SetResidentListColors((HDC)wp);
    case WM_COMMAND:
      if ((HWND)lp == R.list) {
        switch (HIWORD(wp)) {
          case LBN_SELCHANGE: lineChosen(0); break;
          case LBN_DBLCLK: lineChosen(1); break;
          case LBN_KILLFOCUS:
            if (type() == RLIST_RECENT || type() == RLIST_FILES) {
              // The index is noted before the next line clears it. The recent list shows no
              // selection while the focus is elsewhere.
              R.keptSelection[type()] = selection();
              if (type() == RLIST_RECENT) SendMessageA(R.list, LB_SETCURSEL, (WPARAM)-1, 0);
            }
            break;
        }
        return 0;
      }
      break;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

int ResidentListCreate(HWND frame) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = PanelProc;
  wc.hInstance = AppInstance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
  wc.lpszClassName = PanelClass;
  // A class left from an earlier call is accepted, since only a missing one keeps the panel from
  // being made.
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    TRACE0();
    return 0;
  }
  bool side = ResidentEdgeIsSide(edge());
  // Only the measure across the docked edge counts; the 100 along it lasts until the first
  // docking.
  int w = side ? (AlwaysWinxDot > 0 ? AlwaysWinxDot : 100) : 100;
  int h = side ? 100 : (AlwaysWinyDot > 0 ? AlwaysWinyDot : 100);
  R.panel = CreateWindowExA(0, PanelClass, nullptr,
                            WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                (AlwaysWinPrint ? WS_VISIBLE : 0),
                            0, 0, w, h, frame, nullptr, AppInstance, nullptr);
  if (!R.panel) {
    TRACE0();
    return 0;
  }
  R.list = CreateWindowExA(0, "LISTBOX", nullptr,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_VSCROLL | LBS_NOTIFY |
                               LBS_HASSTRINGS | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
                               LBS_WANTKEYBOARDINPUT | LBS_USETABSTOPS,
                           0, 0, w, h, R.panel, (HMENU)(intptr_t)LIST_ID, AppInstance, nullptr);
  if (!R.list) {
    TRACE0();
    return 0;
  }
  // The old procedure has to be kept, because ListKeys passes nearly all messages on to it.
  R.listProc = (WNDPROC)SetWindowLongPtrA(R.list, GWLP_WNDPROC, (LONG_PTR)ListKeys);
  ListFontCreate();
  SendMessageA(R.list, WM_SETFONT,
               (WPARAM)(ListFont ? ListFont : (HFONT)GetStockObject(SYSTEM_FIXED_FONT)), FALSE);
  // The zeroed state would mean the first line, so "none" has to be set explicitly.
  for (int &k : R.keptSelection) k = -1;
  return 1;
}

// ---- the preview (295) ---------------------------------------------------------------------

static bool rectSet() { return APVright > APVleft && APVbottom > APVtop; }

static void keepPreviewRect(HWND dlg) {
  // A minimised or still hidden window is skipped, so the sizes it gets while being made do not
  // overwrite the saved rectangle.
  if (IsIconic(dlg) || !IsWindowVisible(dlg)) return;
  RECT r;
  GetWindowRect(dlg, &r);
  APVleft = r.left, APVtop = r.top, APVright = r.right, APVbottom = r.bottom;
}

static void layoutPreview(HWND dlg) {
  RECT c, t;
  GetClientRect(dlg, &c);
  HWND text = GetDlgItem(dlg, IDC_PREVIEW_TEXT);
  GetWindowRect(text, &t);
  MapWindowPoints(nullptr, dlg, (POINT *)&t, 2);
  int below = 0;  // the buttons' strip keeps its height under the text
  RECT b;
  GetWindowRect(GetDlgItem(dlg, IDOK), &b);
  MapWindowPoints(nullptr, dlg, (POINT *)&b, 2);
  static int fixedPart = -1;
  // The height that does not belong to the text is measured once and kept. With a client height of
  // 300 and a text of 240 it is 60; at a height of 400 and a text top of 20, the text then ends at
  // 400 - 60 + 20 = 360.
  if (fixedPart < 0) fixedPart = c.bottom - (t.bottom - t.top);
  below = c.bottom - fixedPart + t.top;
  MoveWindow(text, t.left, t.top, t.right - t.left, below - t.top, TRUE);
  // The distance between text and buttons is taken from their places before the move; 4 is used
  // where they touch or overlap.
  int bh = b.bottom - b.top, gap = (b.top - t.bottom) > 0 ? b.top - t.bottom : 4;
  static const int Buttons[] = {IDOK, IDC_PREVIEW_DELETE, IDC_PREVIEW_QUERY, IDC_DLG_HELP};
  for (int id : Buttons) {
    HWND h = GetDlgItem(dlg, id);
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, dlg, (POINT *)&r, 2);
    SetWindowPos(h, nullptr, r.left, below + gap, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  }
  (void)bh;
}

// Moves the previewed file to the recycle bin: 0 done.  The system is asked
// to warn before a file it cannot recycle would be destroyed.
static int recycle(const char *path) {
  char from[WPATH_BUF + 2] = {};
  std::snprintf(from, sizeof from - 1, "%s", path);
  for (char *p = from; *p; p++) {
    // A double-byte character is stepped over as a pair, so only single-byte slashes are changed.
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '/') *p = '\\';
  }
  from[std::strlen(from) + 1] = 0;  // the list ends with two zeros
  SHFILEOPSTRUCTA op = {};
  op.hwnd = FrameWindow;
  op.wFunc = FO_DELETE;
  op.pFrom = from;
  // FOF_ALLOWUNDO is what sends the file to the recycle bin. FOF_WANTNUKEWARNING brings back one
  // question that FOF_NOCONFIRMATION would suppress: the one before a permanent deletion.
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_WANTNUKEWARNING | FOF_SILENT | FOF_NOERRORUI;
  // Success needs a zero result, no abort by the user and a file that is really gone; a "no" to
  // the system's warning thus counts as not deleted.
  return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted && !fileExists(path) ? 0 : -1;
}

static void deletePreviewed(HWND dlg) {
  QueryDelPreView = IsDlgButtonChecked(dlg, IDC_PREVIEW_QUERY) == BST_CHECKED;
  if (QueryDelPreView) {
    // The preview is modeless, so the frame has to be blocked while the question is open.
    EnableWindow(FrameWindow, FALSE);
    int answer = MessageDialogPrintf(DeleteTitle, MD_YES | MD_NO | MD_ICON, HELP_DELETE_ASK,
                                     "%s\n削除します\nよろしいですか？", R.previewPath);
    EnableWindow(FrameWindow, TRUE);
    if (answer != 6) return;
  }
  // A file open in the editor is refused outright, and the retry below repeats that test. The
  // second attempt follows only when the attributes could be reset, which helps with a read-only
  // file.
  int rc = FindDocByPath(R.previewPath) >= 0 ? -1 : recycle(R.previewPath);
  if (rc != 0 && FindDocByPath(R.previewPath) < 0 &&
      SetAttributes(R.previewPath, FATTR_NORMAL) >= 0)
    rc = recycle(R.previewPath);
  if (rc != 0) {
    MessageDialogPrintf(DeleteTitle, MD_OK | MD_ESCAPE | MD_ICON, HELP_DELETE_FAILED,
                        "削除できませんでした");
    return;
  }
  ShowFilePreview(nullptr);
  // Code 8 makes the recent and file lists read again with their selection kept, so the deleted
  // file's line is brought up to date.
  ResidentListRefresh(8);
  if (AlwaysWinPrint) SetFocus(R.list);
}

static INT_PTR CALLBACK PreviewProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_INITDIALOG: {
      RECT r;
      GetWindowRect(dlg, &r);
      // Taken before the saved rectangle is applied: the width from the dialog template becomes
      // the smallest one the user can drag to.
      R.firstPreviewWidth = r.right - r.left;
      if (rectSet())
        SetWindowPos(dlg, nullptr, APVleft, APVtop, APVright - APVleft, APVbottom - APVtop,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      SendDlgItemMessageA(dlg, IDC_PREVIEW_TEXT, WM_SETFONT,
                          (WPARAM)GetStockObject(SYSTEM_FIXED_FONT), FALSE);
      // FALSE leaves the focus where it is; the preview must not take it from the list.
      return FALSE;
    }
    case WM_GETMINMAXINFO:
      if (R.firstPreviewWidth) ((MINMAXINFO *)lp)->ptMinTrackSize.x = R.firstPreviewWidth;
      return TRUE;
    case WM_SIZE:
      layoutPreview(dlg);
      keepPreviewRect(dlg);
      return TRUE;
    case WM_MOVE:
    case WM_DESTROY: keepPreviewRect(dlg); return FALSE;
    case WM_CONTEXTMENU: StoreHook.showHelpTopic(HELP_PREVIEW); return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL:
          QueryDelPreView = IsDlgButtonChecked(dlg, IDC_PREVIEW_QUERY) == BST_CHECKED;
          // Closing only hides the dialog; the next preview uses the same window again.
          ShowFilePreview(nullptr);
          return TRUE;
        case IDC_DLG_HELP: StoreHook.showHelpTopic(HELP_PREVIEW); return TRUE;
        case IDC_PREVIEW_DELETE: deletePreviewed(dlg); return TRUE;
        case IDC_PREVIEW_QUERY:
          QueryDelPreView = IsDlgButtonChecked(dlg, IDC_PREVIEW_QUERY) == BST_CHECKED;
          return TRUE;
      }
      break;
  }
  return FALSE;
}

void ShowFilePreview(const char *path) {
  // Null is the way to hide the preview, and with the automatic preview switched off each call
  // hides it.
  if (!path || !AutoPreView) {
    if (R.preview && IsWindowVisible(R.preview)) ShowWindow(R.preview, SW_HIDE);
    return;
  }
  if (!R.preview) {
    R.preview = CreateDialogParamA(AppInstance, MAKEINTRESOURCEA(DLG_RESIDENT_PREVIEW), FrameWindow,
                                   PreviewProc, 0);
    if (!R.preview) return;
  }
  ShowMousePointer(1);
  HCURSOR was = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  std::snprintf(R.previewPath, sizeof R.previewPath, "%s", path);
  // A file that cannot be shown hides the window, so no old text stands under a new name.
  if (FilePreviewFill(R.preview, path, DOC_CODE_DETECT, PREVIEW_READ)) {
    SetWindowTextA(R.preview, path);
    SetDlgItemTextA(R.preview, IDC_PREVIEW_PATH, path);
    CheckDlgButton(R.preview, IDC_PREVIEW_QUERY, QueryDelPreView ? BST_CHECKED : BST_UNCHECKED);
    // Shown without activation, so the arrow keys go on moving through the list.
    ShowWindow(R.preview, SW_SHOWNOACTIVATE);
  } else {
    ShowWindow(R.preview, SW_HIDE);
  }
  SetCursor(was);
}

// For the message loop: 1 means the preview has used the message, and it must not be dispatched
// again. A hidden preview takes nothing.
int ResidentListMessage(MSG *m) {
  return R.preview && IsWindowVisible(R.preview) && IsDialogMessageA(R.preview, m) ? 1 : 0;
}

// ---- the commands ----------------------------------------------------------------------------

static void ModeToolListChange(Document *) { ResidentListSetType(ResidentNextType(type())); }
static void ModeToolListMove(Document *) { ResidentListSetPosition(ResidentNextEdge(edge())); }
static void ModeToolListActive(Document *) {
  if (AlwaysWinPrint && R.list) SetFocus(R.list);
}
static void ModePrintToolList(Document *) {
  // The setting flips before the layout, as ResidentListDock reads it to decide between placing
  // and hiding the panel.
  AlwaysWinPrint = !AlwaysWinPrint;
  if (!AlwaysWinPrint) {
    ShowFilePreview(nullptr);
    relayoutFrame();
    focusFrame();
    return;
  }
  ResidentListSetPosition(-1);
  // The refresh is posted after the WM_SIZE from the call above, so the panel is arranged before
  // its lines are rebuilt.
  ResidentListRefresh(0);
}

void ResidentListBind() {
  CommandBind(CMD_ModeToolListChange, ModeToolListChange);
  CommandBind(CMD_ModeToolListMove, ModeToolListMove);
  CommandBind(CMD_ModeToolListActive, ModeToolListActive);
  CommandBind(CMD_ModePrintToolList, ModePrintToolList);
}
