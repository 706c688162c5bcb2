// wire -- the one place that decides which module serves which entry of the
// program's host records (the command layer's Host and the store's, view's
// and search's hook records, lib/hostrec.h), and the report of the entries
// still at their defaults.
//
// Invariants:
//  1. Only WireConnect fills host entries in the running editor; the
//     modules' *InstallHooks/*InstallSystem functions are called from here
//     and nowhere else in the program.
//  2. Every entry WireConnect leaves at its default carries a reason in its
//     record's row list (the module it waits for); WireCheck counts the
//     entries for which that does not hold (at the default without a
//     reason, or filled although a reason says it waits).
//  3. The entries are filled in start-up order: the command layer's window
//     services, the store, the loader, the cursor and jumps, the window
//     side, the files, the key macros, the search.
#include "editor/view/win32/wire.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/bmac.h"
#include "editor/commands/bmacvar.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/dialog.h"
#include "editor/commands/fkeys.h"
#include "editor/commands/formatset.h"
#include "editor/commands/keydef.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/mode.h"
#include "editor/commands/opendlg.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/widepages.h"
#include "editor/commands/widepages2.h"
#include "editor/commands/toggle.h"
#include "editor/search/find/find.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/search/searchhost.h"
#include "editor/search/tagchar.h"
#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/dlghelp.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/geom.h"
#include "editor/store/hooks.h"
#include "editor/store/marks.h"
#include "editor/store/openfile.h"
#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/store/undo.h"
#include "editor/view/about.h"
#include "editor/view/color.h"
#include "editor/view/help.h"
#include "editor/view/extcmd.h"
#include "editor/view/display.h"
#include "editor/view/font.h"
#include "editor/view/jump.h"
#include "editor/view/medit.h"
#include "editor/view/move.h"
#include "editor/view/settings.h"
#include "editor/view/status.h"
#include "editor/view/win32/clipboard.h"
#include "editor/view/win32/color.h"
#include "editor/view/win32/display.h"
#include "editor/view/win32/filedlg.h"
#include "editor/view/win32/instance.h"
#include "editor/view/wincmd.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/mouse.h"
#include "editor/view/win32/printdlg.h"
#include "editor/view/win32/move.h"
#include "editor/view/win32/dict.h"
#include "editor/view/win32/reslist.h"
#include "editor/view/toolbar.h"
#include "editor/view/win32/status.h"
#include "editor/view/win32/shellib.h"
#include "editor/view/win32/toolbar.h"
#include "lib/win32/ztoolbar.h"
#include "editor/view/win32/view.h"
#include "lib/modid.h"
#include "lib/yime.h"
#include "lib/wwindow.h"

MODULE_ID("wire", 1);

// ---- the answers of IsCommandEnabled's questions -------------------------------------

// 1 when the buffer document of slot holds text: more than one row, or one
// row with bytes or a line end (a copied empty line).
static int BufferHoldsText(int slot) {
  Document *d = DocAt(slot);
  if (!d || d->totalRows == 0) return 0;
  if (d->totalRows > 1) return 1;
  RowInfo r;
  return GetRows(d, 0, 1, &r, nullptr) && r.text &&
         (r.length > 0 || r.endKind == LINE_END_CRLF || r.endKind == LINE_END_LF);
}

static int ClipboardHoldsText() { return IsClipboardFormatAvailable(CF_TEXT) ? 1 : 0; }

static int Query(int what, const Document *doc) {
  switch (what) {
    case Q_FREE_DOC_SLOT: return CountFreeDocSlots(nullptr) > 0;
    case Q_RECENT_FILE: {
      const char *first = RecentFirstPath();
      return first && first[0];
    }
    case Q_KEYMACRO_STORED: return KeyMacroStored();
    case Q_MACRO_LIBRARY: return MacrosEnabled;
    case Q_NT: return IsWindowsNT();
    // In clipboard mode the cut buffer is filled from the clipboard by the paste.
    case Q_CUT_TEXT: return CutBufferClipboard ? ClipboardHoldsText() : BufferHoldsText(DOC_CUT_SLOT);
    case Q_BOX_CUT_TEXT: return BufferHoldsText(DOC_BOX_CUT_SLOT);
    case Q_CLIPBOARD_TEXT: return ClipboardHoldsText();
    case Q_OPEN_WINDOWS: return CountOpenWindows();
    case Q_OPEN_VIEWS: return CountOpenViews();
    case Q_SAVE_MARKED: return 0;  // marks for saving come with the line marks
    case Q_TAG_HISTORY: return HasJumpHistory();
    case Q_DICTIONARY: return DicAvailable();
    case Q_SHORT_FILE + 0:
    case Q_SHORT_FILE + 1:
    case Q_SHORT_FILE + 2: return ShortFile[what - Q_SHORT_FILE][0] != 0;
    case Q_CAPTURE_FILE: return CapturedOutputName()[0] != 0;
    case Q_KEYWORD_FILE: return KeywordHelpFile(doc)[0] != 0;
    default:
      if (what >= Q_EXT_COMMAND && what < Q_EXT_COMMAND + EXEC_COMMANDS)
        return IsExecCommandSet(what - Q_EXT_COMMAND);
      return 0;  // the owners of the other questions are not built
  }
}

// ---- the command layer's window services ---------------------------------------------

static WindowRef HostActiveDocWindow() { return AsWindowRef(ActiveDocumentWindow); }
static WindowRef HostMdiClient() { return AsWindowRef(MdiClientWindow); }
static int HostIsFrameOrClient(WindowRef w) {
  return w && (AsHwnd(w) == FrameWindow || AsHwnd(w) == MdiClientWindow);
}
static int HostFrameExists() { return FrameWindow != nullptr; }
static int HostIsWindow(WindowRef w) { return w && IsWindow(AsHwnd(w)); }

// Message boxes belong to the frame's last active pop-up.
static WindowRef MessageOwner() {
  return FrameWindow ? AsWindowRef(GetLastActivePopup(FrameWindow)) : nullptr;
}

static int HostScrollBarPos(WindowRef w) { return w ? GetScrollPos(AsHwnd(w), SB_VERT) : 0; }

// A new document window gets its scroll ranges and positions once it is
// there (a font set later sets them again).
static void (*WindowOpenedByWindows)(Document *doc, WindowRef w, int type);
static void WindowOpened(Document *doc, WindowRef w, int type) {
  WindowOpenedByWindows(doc, w, type);
  if (!doc->firstWindow || doc->firstWindow == DOC_BUFFER_NO_WINDOW) return;
  SetScrollRanges(doc);
  UpdateScrollPos(doc);
}

// ---- the status bar --------------------------------------------------------------

// The dispatcher drops the pending message before a command (now: the pane
// too) and shows it after the input; a pane already empty is not repainted.
static void StatusClear(int now) {
  StatusSetText(nullptr);
  if (now && StatusPaneText()[0]) ShowStatusText("");
}
static int StatusPending() { return StatusGetText()[0] != 0; }
static void StatusShow(int repaint) {
  if (repaint) ShowStatusText(nullptr);
}
static void StatusPosition() {
  Document *doc = ActiveDocumentWindow ? ViewWindow(ActiveDocumentWindow) : nullptr;
  if (doc) FormatStatusText(doc, nullptr, 0);
}
static void StatusSearchClear() { StatusSetText(nullptr); }
static void StatusShowProgress(Document *) { StatusUpdate(); }
static void FrameLayoutAgain() {
  LayoutFrameClient(0);
  FKeyButtonsInvalidate();
  UpdateFunctionKeyButtons(1);
}

static void WireStatusBar(CommandHost *h) {
  h->statusClear = StatusClear;
  h->statusPending = StatusPending;
  h->statusSet = StatusSetText;
  h->statusShow = StatusShow;
  h->refreshStatusPosition = StatusPosition;
  h->statusSecondPane = SetSecondPaneText;
  StoreHook.statusText = StatusShowText;
  LoadHook.updateWindow = StatusShowProgress;
  SearchHook.statusSet = StatusSetText;
  SearchHook.statusAppend = StatusAppend;
  SearchHook.statusClear = StatusSearchClear;
  SearchHook.statusNow = StatusShowText;
  ToggleHook.frameLayout = FrameLayoutAgain;
  ToolBarInstallHooks();
}

// The tool bar's search combo and the search commands.
static int SearchComboText(char *text, int size) {
  HWND combo = FindSearchCombo();
  if (!combo || size <= 0) return 0;
  GetWindowTextA(combo, text, size);
  return 1;
}
static void WireSearchCombo() {
  ToolbarHook.searchFromCombo = SearchFromCombo;
  FindDialog.comboText = SearchComboText;
  FindDialog.refreshCombo = RefreshSearchCombo;
}

// ---- the macro host ---------------------------------------------------------------

static int MacroCommandOf(WindowRef, int id) { return RunRegisteredMacroCommand(id); }

// The AutoOpened macros run when a document window has opened.
static void (*OpenDoneByWindows)(Document *doc, WindowRef w);
static void OpenDoneThenAutoOpened(Document *doc, WindowRef w) {
  OpenDoneByWindows(doc, w);
  RunAutoOpened();
}

static void WireMacros(CommandHost *h) {
  h->autoKey = RunAutoKey;
  h->autoVKey = RunAutoVKey;
  h->runMacroCommand = MacroCommandOf;
  h->runMacroSpec = RunMacroSpec;
  h->registerMacroCommand = RegisterMacroCommand;
  h->macroOwnsStatus = MacroOwnsStatus;
  LoadHook.runAutoOpen = RunAutoOpen;
  SaveHook.runSaveMacros = RunRegisteredSaveMacros;
  ImeServices.autoZKey = RunAutoZKey;
}

static void WireCommandHost() {
  CommandHost h = {};
  h.activeDocWindow = HostActiveDocWindow;
  h.mdiClient = HostMdiClient;
  h.isFrameOrClient = HostIsFrameOrClient;
  h.frameExists = HostFrameExists;
  h.isWindow = HostIsWindow;
  h.beep = Beep;
  h.iniErrorLog = IniErrorLogLine;
  h.query = Query;
  h.compactBlocks = CompactBlocks;
  h.estimatedLines = EstimateLineCount;
  h.scrollBarPos = HostScrollBarPos;
  WireStatusBar(&h);
  DocumentWindowServices(&h);
  MoveServices(&h);
  WireMacros(&h);
  SetCommandHost(&h);
  WindowOpenedByWindows = OpenFileHook.windowOpened;
  OpenFileHook.windowOpened = WindowOpened;
  OpenDoneByWindows = OpenFileHook.openDone;
  OpenFileHook.openDone = OpenDoneThenAutoOpened;
}

// ---- the store, the loader and the files ----------------------------------------------

static int ForceSectionWriteNow() { return ForceSectionWrite; }
static void UpdateFrame() {
  if (FrameWindow) UpdateWindow(FrameWindow);
}
// A dropped name in the system's full form: 1, or 0 when it has none.
static int NormalizeDropped(char *name, int) { return NormalizePath(name) == 0; }

// Escape since the last poll: the search engine's poll of the active
// document window's key messages, one for every long loop.
static int EscapePressed() { return PollActiveWindowEscape(); }

// The wait cursor around a long task.
static HCURSOR BusyCursorBefore;
static void BusyBegin(Document *) { BusyCursorBefore = SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }
static void BusyEnd(Document *) {
  SetCursor(BusyCursorBefore ? BusyCursorBefore : LoadCursorA(nullptr, IDC_ARROW));
  BusyCursorBefore = nullptr;
}

// A long read: the wait cursor, and the input method of the document's
// window closed meanwhile (keys typed go nowhere until it ends).
static WindowRef ReadImeWindow;
static int ReadImeWasOpen;
static void ReadBegin(Document *doc) {
  BusyBegin(doc);
  WindowRef w = doc ? doc->firstWindow : nullptr;
  ReadImeWindow = w && w != DOC_BUFFER_NO_WINDOW ? w : nullptr;
  ReadImeWasOpen = ReadImeWindow ? SetImeOpen(ReadImeWindow, 0) : 0;
}
static void ReadEnd(Document *doc) {
  if (ReadImeWindow && ReadImeWasOpen && IsWindow(AsHwnd(ReadImeWindow))) SetImeOpen(ReadImeWindow, 1);
  ReadImeWindow = nullptr;
  ReadImeWasOpen = 0;
  BusyEnd(doc);
}
static void JumpWaitCursor(Document *doc, int on) { on ? BusyBegin(doc) : BusyEnd(doc); }

static int IsMaximised(Document *doc) {
  HWND w = doc && doc->firstWindow != DOC_BUFFER_NO_WINDOW ? AsHwnd(doc->firstWindow) : nullptr;
  return w && IsZoomed(w);
}

static void RedrawAllWindows() {
  if (FrameWindow) RedrawWindow(FrameWindow, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

static void SaveWaitCursor() { BusyBegin(nullptr); }
static void SaveRestorePointer() { BusyEnd(nullptr); }

static void MinimizeFrame() {
  if (FrameWindow) ShowWindow(FrameWindow, SW_MINIMIZE);
}
// A window of this program other than the frame is active (a dialog).
static int OtherWindowActive() {
  HWND active = GetActiveWindow();
  return active && active != FrameWindow;
}
static void SwapPathNormal(char *path) { NormalizePath(path); }

// The cut buffer tied to the clipboard, and the line marks for the status
// line and a reverted file.
static void WireClipboardAndMarks() {
  StoreHook.cutBufferToClipboard = BufferToClipboard;
  LoadHook.clipboardMode = ClipboardModeOn;
  LoadHook.lockClipboard = ClipboardLock;
  LoadHook.unlockClipboard = ClipboardUnlock;
  StatusHook.markedLines = CountMarkedLines;
  FileHook.applyFirstRecentMarks = ApplyFirstRecentMarks;
}

static void WireStore() {
  StoreHook.messageOwner = MessageOwner;
  StoreHook.matchFileName = MatchFileName;
  StoreHook.findPrevWindowSlot = FindPrevWindowSlot;
  StoreHook.isMaximised = IsMaximised;
  StoreHook.updateAllWindows = RedrawAllWindows;
  SaveHook.waitCursor = SaveWaitCursor;
  SaveHook.restorePointer = SaveRestorePointer;
  SaveHook.repaint = InvalidateDoc;
  SwapHook.minimizeFrame = MinimizeFrame;
  SwapHook.otherWindowActive = OtherWindowActive;
  SwapHook.normalizePath = SwapPathNormal;
  LoaderInstallHooks();
  LoadHook.escapePressed = EscapePressed;
  LoadHook.busyBegin = ReadBegin;
  LoadHook.busyEnd = ReadEnd;
  SelectionInstallUndoHooks();
  RecentInstallHooks();
  TitleShowsPath = &TitlePath;  // window titles name the folder too
  WireClipboardAndMarks();
  BackgroundHook.mdiClient = HostMdiClient;
  BackgroundHook.setFrameRegionMode = FrameSetRegionMode;
}

// The jumps' scrolling and row steps are cursor movement's.
static int32_t JumpScrollDown(Document *doc, int32_t n) { return ScrollViewDown(doc, n, 0); }
static int32_t JumpScrollUp(Document *doc, int32_t n) { return ScrollViewUp(doc, n, 0); }
static void JumpCursorDown(Document *doc, int32_t n) { CursorDownRows(doc, n, 0); }
static void JumpCursorUp(Document *doc, int32_t n) { CursorUpRows(doc, n, 0); }
static void JumpDispatch(WindowRef w, int code) { DispatchInput(w, 0, code); }
static bool ColorEscape() { return EscapePressed() != 0; }
static int32_t ProportionalColumn(Document *doc, int x) { return XToColumn(doc, doc->cursorRow, x, 0); }

// A new font: the window's rows and columns, its scroll ranges and a repaint.
static void FontWindowMetrics(Document *doc) { RecalcWindowSize(doc); }
static void FontRelayout(Document *doc) {
  RecalcWindowSize(doc);
  SetScrollRanges(doc);
  InvalidateDoc(doc);
}
static void FontResizeCaret(Document *doc) {
  HWND w = doc->firstWindow != DOC_BUFFER_NO_WINDOW ? AsHwnd(doc->firstWindow) : nullptr;
  if (w && GetFocus() == w) MakeCursorVisible(doc, nullptr);
}
static void FormatRecalcWindowSize(Document *doc) { RecalcWindowSize(doc); }
static void CursorUnderlineOn(Document *doc, int on) {
  if (on) CursorUnderlineShow(doc);
  else CursorUnderlineHide(doc, 0);
}

// The top band: the status line and the ruler.
static int FrameMaximised() { return FrameWindow && IsZoomed(FrameWindow); }
static void WireBand() {
  StoreHook.computeBandHeight = ComputeBandHeight;
  GeomHook.paintBand = PaintBand;
  StatusHook.frameMaximised = FrameMaximised;
}

static void WireView() {
  JumpInstallHooks();  // cursor visibility and the jumps for every layer
  JumpHook.waitCursor = JumpWaitCursor;
  JumpHook.scrollViewDown = JumpScrollDown;
  JumpHook.scrollViewUp = JumpScrollUp;
  JumpHook.cursorDownRows = JumpCursorDown;
  JumpHook.cursorUpRows = JumpCursorUp;
  JumpHook.dispatch = JumpDispatch;
  ColorHook.escapePressed = ColorEscape;
  GeomHook.xToColumn = ProportionalColumn;
  FontHook.windowMetrics = FontWindowMetrics;
  FontHook.relayout = FontRelayout;
  FontHook.resizeCaret = FontResizeCaret;
  FormatHook.recalcWindowSize = FormatRecalcWindowSize;
  FormatHook.rescanCommentState = RescanCommentState;
  FormatHook.viewFontSet = ViewFontRecreate;  // a format setting loaded onto a document
  FormatHook.textFont = FormatTextFont;          // an empty Fontname: section Font's
  LoadHook.recreateFont = FormatFontRecreate;     // before the text is read
  OpenFileHook.recreateFont = FormatFontRecreate; // a cut buffer's window opens again
  GeomHook.moveImeWindow = UpdateImePosition;
  GeomHook.cursorUnderline = CursorUnderlineOn;
  GeomInstallSystem();  // caret, scroll bars, repainting of the document windows
  WireBand();
}

// Drag and drop: the state of a drag of text and the document it concerns.
static int DragUnderWay() { return DragState != 0; }
static int StatusDragState(const Document **dragged) {
  if (dragged) *dragged = DragDocument();
  return DragState;
}
static void WireMouse() {
  StoreHook.dragUnderWay = DragUnderWay;
  StatusHook.dragState = StatusDragState;
}

static void WireFiles() {
  FileHooksInstallSystem();
  FileHook.normalizePath = NormalizeDropped;
  FileHook.updateFrame = UpdateFrame;
  FileHook.repaint = InvalidateDoc;
  EditInstallHooks();  // typing and key macros
}

// Open, save as and append: the common dialog, the own selector, and the
// save of an untitled document (and the save question's) through Save As.
static void WireFileDialogs() {
  FileDialogHook.commonDialog = CommonFileDialog;
  FileDialogHook.selectDialog = FileSelectDialog;
  FileDialogHook.retitle = RetitleDocWindows;
  FileDialogHook.imeOpen = DocumentImeOpen;
  FileDialogHook.fileErrorBeep = FileErrorBeep;
  FileDialogHook.statusText = FileDialogStatus;
  SaveHook.saveAs = SaveAsForSaver;
}

static void SearchWaitCursor(int wait) {
  if (wait) BusyBegin(nullptr);
}

static void SearchDestroyCaret(Document *doc) {
  if (doc->firstWindow && GetFocus() == AsHwnd(doc->firstWindow)) DestroyCaret();
}
static void SearchRestoreCursor(Document *doc) { BusyEnd(doc); }

// The heading test of the outline lists is painting's.
static int HeadingLevelOfText(Document *doc, const char *text, int length) {
  return GetHeadingLevel(doc, (const uint8_t *)text, length);
}

// The resident list: refreshed when the recent list changes, stale after
// loading and saving; its commands.
static void RecentChanged() { ResidentListRefresh(1); }
static void WireResidentList() {
  RecentHook.residentListRefresh = RecentChanged;
  FileHook.markResidentListStale = ResidentListMarkStale;
  OpenFileHook.markResidentListStale = ResidentListMarkStale;
  ResidentListBind();
}

// The outline lists, the tag jumps and the short-cut texts.
static void WireLists() {
  ListHeadingLevel = HeadingLevelOfText;
  FormatHook.listInvalidate = ListInvalidate;
  TagSetting = {TagDirectory, IncludeDir, WorkingDirectory, nullptr};
  ListDialogBind();
  TagDialogBind();
  KeyDialogBind();  // KeySet, ListKey, ListEdit
}

static void WireSearch() {
  SearchHook.endLineSelectDisplay = EndLineSelectDisplay;
  SearchHook.destroyCaret = SearchDestroyCaret;
  SearchHook.restoreCursorShape = SearchRestoreCursor;
  SearchHook.activeDocWindow = HostActiveDocWindow;
  SearchHook.waitCursor = SearchWaitCursor;
  SearchHook.readSetting = SettingsReadString;
  SearchHook.writeSetting = SettingsWriteString;
  SearchHook.forceSectionWrite = ForceSectionWriteNow;
  FindBindCommands();     // the find and replace commands and their key-macro steps
  FindDialogsInstall();   // their dialogs and the display of a match
  FindDialog.pushJumpHistory = PushJumpHistory;
}

// A dropped shortcut file opens its target.
static void ResolveDroppedShortcut(char *name, int size) {
  if (size < SHORTCUT_PATH_SIZE) return;
  ResolveShortcutName(name);
}

// The external commands, the about box, help and the shell library.
static void WireAround() {
  ExecCommandsBind();
  AboutBind();
  HelpBind();
  DialogHelpHost help = {DialogF1Help, DialogContextMenuHelp, ShowDialogHelp};
  SetDialogHelpHost(&help);
  StoreHook.setHelpContext = SetHelpContext;
  StoreHook.showHelpTopic = ShowHelpContext;
  FileHook.resolveShortcut = ResolveDroppedShortcut;
  StoreHook.deleteToRecycleBin = ShellDeleteToRecycleBin;
}

// The settings dialogs: the pages other modules build, the font dialog of
// the format display page, and the repainting after the colour page's OK.
static const void *SettingsPageProc(int dialogId) {
  return dialogId == DLG_COLOR_PAGE ? (const void *)ColorPageProc : nullptr;
}
static int SettingsFontDialog(Document *doc, WindowRef owner, char *face, int *height) {
  char chosen[FACE_NAME_SIZE];
  std::snprintf(chosen, sizeof chosen, "%s", face);
  if (!FontDialog(doc, (HWND)owner, chosen, height, FONT_KIND_TEXT)) return 0;
  std::snprintf(face, DOC_FONT_NAME_SIZE, "%s", chosen);
  return 1;
}
static void ColorsRepaint(int) {
  HDC dc = GetDC(nullptr);
  CreatePaintObjects(dc);
  ReleaseDC(nullptr, dc);
  for (Document &d : DocumentTable)
    if (d.firstWindow) InvalidateDoc(&d);
}
static void WireSettings() {
  SettingsHook.pageProc = SettingsPageProc;
  SettingsHook.fontDialog = SettingsFontDialog;
  SettingsHook.sampleColors = GetSampleColors;
  ColorPageHook.colorsChanged = ColorsRepaint;
}

// ---- the macro variables --------------------------------------------------------

static void RetitleAll() {
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++)
    if (DocumentTable[slot].firstWindow) RetitleDocWindows(&DocumentTable[slot]);
}
// The frame shown maximised again so that a changed caption rule applies.
static void RelayoutMaximised() {
  if (!FrameWindow || !IsZoomed(FrameWindow)) return;
  ShowWindow(FrameWindow, SW_HIDE);
  ShowWindow(FrameWindow, SW_SHOWMAXIMIZED);
  ShowWindow(FrameWindow, SW_SHOW);
}
static void RelayStatusPanes() {
  RECT rc = {0, 0, 0, 0};
  if (FrameWindow) GetClientRect(FrameWindow, &rc);
  LayoutStatusPanes(rc.right);
}
// The bars again with the tool-bar font, the panes and the client area laid out.
static void RecreateBarsWithFont() {
  int height = 0;
  const char *face = FontToolBarSetting(&height);
  RecreateBars(face, height);
  RelayStatusPanes();
  LayoutFrameClient(1);
}
static void BarStyle(int style) {
  if (ToolBarWindow) ToolBarSetValue(ToolBarWindow, style);
  if (StatusBarWindow) ToolBarSetValue(StatusBarWindow, style);
}
static int RegistrySet(int which, int set, int value) {
  int &n = which ? RegistrySaveNum : RegistryLoadNum;
  if (set && which == 1 && value != n) InstanceSetChanged(value);  // found under the new set
  if (set) n = value;
  return n;
}
static const char *SettingsFile(int which) {
  return which == 0 ? ProfileFileName : which == 1 ? FormatFileName : KeyFileName;
}
static int ModeAllSaveOption(int set, int value) {
  if (set) ModeAllSave = value != 0;
  return ModeAllSave;
}
static void Respace(Document *doc) {
  doc->lineSpacingPixels = (uint8_t)LineSpacingPixels(doc->lineSpacing, doc->charHeight);
  doc->rowHeight = (uint8_t)(doc->charHeight + doc->lineSpacingPixels);
}
static int (*const FindOptions[MACRO_FIND_OPTIONS])(int, int) = {
    FindSame1Option,   FindWordOption,   FindCaseSensitiveOption, FindFromTopOption,
    FindGoBackOption,  FindStopMarkOption, FindIncrementalOption,
};
static int FindOption(int which, int set, int value) {
  return which >= 0 && which < MACRO_FIND_OPTIONS ? FindOptions[which](set, value) : 0;
}
static int ReplaceCountOf() { return ReplaceCountShown; }
static int WordAtCursor(Document *doc, char *out, int size) {
  int32_t count = 0;
  return GetWordAtCursor(doc, &count, out, size - 1, WORD_FOR_MACRO);
}

static void TaskBarIcon(int on) {
  if (on) AddTaskBarIcon(FrameWindow);
  else DeleteTaskBarIcon(FrameWindow);
}

static void WireMacroVariables() {
  MacroViewHook.retitleAll = RetitleAll;
  MacroViewHook.fontSet = ViewFontSet;
  MacroViewHook.registrySet = RegistrySet;
  MacroViewHook.settingsFile = SettingsFile;
  MacroViewHook.recreateBars = RecreateBarsWithFont;
  MacroViewHook.barStyle = BarStyle;
  MacroViewHook.relayStatusPanes = RelayStatusPanes;
  MacroViewHook.swapStatusPanes = SwapStatusPanes;
  MacroViewHook.relayoutMaximised = RelayoutMaximised;
  MacroViewHook.modeAllSave = ModeAllSaveOption;
  MacroViewHook.respace = Respace;
  MacroViewHook.findString = MacroFindString;
  MacroViewHook.replaceString = MacroReplaceString;
  MacroViewHook.findAddString = FindAddString;
  MacroViewHook.findOption = FindOption;
  MacroViewHook.replaceCount = ReplaceCountOf;
  MacroViewHook.wordAtCursor = WordAtCursor;
  MacroViewHook.residentListType = ResidentListSetType;
  MacroViewHook.residentListEdge = ResidentListSetPosition;
  MacroViewHook.taskBarIcon = TaskBarIcon;
  MacroViewHook.filePrint = MacroFilePrint;
}

// ---- the editor-wide settings pages -----------------------------------------------

static_assert((int)WIDE_FONT_TOOLBAR == (int)FONT_KIND_TOOLBAR && (int)WIDE_FONT_LIST == (int)FONT_KIND_LIST,
              "the pages' font kinds are the font dialog's");
static_assert((int)WIDE_FACE_SIZE == (int)FACE_NAME_SIZE, "the pages' faces are the font dialog's");

// Every document window again; withStatus: their status lines as after an edit.
static void RepaintAllWindows(int withStatus) {
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    Document &d = DocumentTable[slot];
    if (!d.firstWindow || d.firstWindow == DOC_BUFFER_NO_WINDOW) continue;
    if (withStatus) {
      DispatchInput(d.firstWindow, 0, INPUT_BEFORE_EDIT);
      DispatchInput(d.firstWindow, 0, INPUT_AFTER_EDIT);
    }
    InvalidateDoc(&d);
  }
}
static void WideFontSetting(int kind, char *face, int *height) {
  const char *f = kind == WIDE_FONT_LIST ? FontListSetting(height) : FontToolBarSetting(height);
  std::snprintf(face, WIDE_FACE_SIZE, "%s", f ? f : "");
}
static int WideFontDialog(int kind, WindowRef owner, char *face, int *height) {
  return FontDialog(nullptr, (HWND)owner, face, height, kind);
}
// The tool-bar page's changes, in the order they build on each other.
static void WideBars(int what, const char *face, int height, const char *listFace,
                     int listHeight) {
  if (what & BARS_FONT) ToolBarFontSet(face, height);
  if (what & BARS_REBUILD) {
    ToggleIconSize();  // the icon rows' height may have changed with the page
    int h = 0;
    const char *f = FontToolBarSetting(&h);
    RecreateBars(f, h);
  }
  if (what & BARS_SWAP) {  // the page stored the order it wants; the panes still stand as before
    int want = StatusPosNormal;
    StatusPosNormal = !want;
    SwapStatusPanes(want ? 0 : 1);
  }
  if (what & BARS_PANES) RelayStatusPanes();
  if (what & BARS_STYLE) BarStyle(ToolBarCheck ? 0 : 1);
  if (what & BARS_FRAME) {
    if (!AlwaysWinPrint) ShowFilePreview(nullptr);
    LayoutFrameClient(1);
  }
  if (what & BARS_LIST_FONT) {
    ListFontSet(listFace, listHeight);
    ResidentListFontChanged();
  }
  if ((what & BARS_RESIDENT) && AlwaysWinPrint) {
    ResidentListSetPosition(-1);
    ResidentListRefresh(0);
  }
}
static void WideOpenHelp(WindowRef owner, const char *file) {
  PlatformWinHelp(owner, file, HELPCMD_CONTENTS, 0);
}

// The task-bar icon of a resident editor, as ResidentBV was just set.
static void ResidentIcon(int on) {
  if (on)
    AddTaskBarIcon(FrameWindow);
  else
    DeleteTaskBarIcon(FrameWindow);
}

static void WireWidePages() {
  WidePageHook.fileManager = PlatformExecFileManager;
  WidePage2Hook.dicAvailable = DicAvailable;
  WidePage2Hook.dicIndexDialog = DicIndexDialog;
  WidePage2Hook.residentIcon = ResidentIcon;
  WidePageHook.retitleAll = RetitleAll;
  WidePageHook.repaintAll = RepaintAllWindows;
  WidePageHook.wallPaper = SetBackgroundBitmap;
  WidePageHook.relayoutMaximised = RelayoutMaximised;
  WidePageHook.fontSetting = WideFontSetting;
  WidePageHook.fontDialog = WideFontDialog;
  WidePageHook.bars = WideBars;
  WidePageHook.openHelp = WideOpenHelp;
}

void WireConnect() {
  WireCommandHost();
  WireStore();
  WireView();
  WireMouse();
  WireFiles();
  WireFileDialogs();
  WireSearch();
  WireSearchCombo();
  WireLists();
  WireAround();
  WireSettings();
  WireResidentList();
  DictionaryBind();
  WireMacroVariables();
  PrintBind();
  WireWidePages();
}

// ---- the report -------------------------------------------------------------------

typedef int (*RowLister)(WireRow *out, int max);
static const RowLister Records[] = {
    CommandHostRows,    StoreHooksRows,          LoadHooksRows,        SaveHooksRows,
    SwapHooksRows,      FileHooksRows,           OpenFileHooksRows,    RecentHooksRows,
    UndoCutHooksRows,   GeomHooksRows,           BackgroundHooksRows,  MoveHooksRows,
    ColorHooksRows,     ColorPageHooksRows,      JumpHooksRows,        FontHooksRows,
    FormatSettingHooksRows, KeyMacroDialogHooksRows, SearchHooksRows,  StatusHooksRows,
    ToggleHooksRows,    FindDialogsRows, FileDialogHooksRows,
    ToolbarHooksRows,   SettingsDialogHooksRows, WidePageHooksRows, WidePage2HooksRows,
    MacroViewHooksRows,
};

int WireRows(WireRow *out, int max) {
  int n = 0;
  for (RowLister list : Records) {
    int got = list(n < max ? out + n : nullptr, n < max ? max - n : 0);
    n += got;
  }
  return n;
}

// An entry whose default is its owner's own service needs no reason.
static bool ServedByDefault(const WireRow &r) { return r.why == HookServedByDefault; }

int WireReport(WireRow *out, int max) {
  static WireRow all[WIRE_MAX_ROWS];
  int n = WireRows(all, WIRE_MAX_ROWS);
  if (n > WIRE_MAX_ROWS) n = WIRE_MAX_ROWS;
  int k = 0;
  for (int i = 0; i < n; i++) {
    if (!all[i].atDefault || ServedByDefault(all[i])) continue;
    if (k < max) out[k] = all[i];
    k++;
  }
  return k;
}

int WireCheck(char *first, int size) {
  static WireRow all[WIRE_MAX_ROWS];
  int n = WireRows(all, WIRE_MAX_ROWS);
  int faults = n > WIRE_MAX_ROWS ? 1 : 0;  // the report would be cut short
  if (n > WIRE_MAX_ROWS) n = WIRE_MAX_ROWS;
  if (first && size > 0) first[0] = 0;
  for (int i = 0; i < n; i++) {
    const WireRow &r = all[i];
    bool silent = r.atDefault && !r.why;                                   // dead, no reason
    bool stale = !r.atDefault && r.why && !ServedByDefault(r);            // wired, says it waits
    if (!silent && !stale) continue;
    if (first && size > 0 && !first[0])
      std::snprintf(first, size, "%s.%s %s", r.record, r.entry,
                    silent ? "is at its default without a reason" : "is filled but has a reason");
    faults++;
  }
  return faults;
}

// The dialog layer's help and input-method hosts report their own waiting
// entries (DialogHostReport) in the same form.
static FILE *ReportFile;
static void DialogHostRow(const char *name, const char *reason) {
  std::fprintf(ReportFile, "wire %s: %s\n", name, reason ? reason : "(no reason)");
}

int WireWriteReport(const char *path) {
  FILE *f = std::fopen(path, "wb");
  if (!f) return 0;
  static WireRow rows[WIRE_MAX_ROWS];
  int n = WireReport(rows, WIRE_MAX_ROWS);
  if (n > WIRE_MAX_ROWS) n = WIRE_MAX_ROWS;
  for (int i = 0; i < n; i++)
    std::fprintf(f, "wire %s.%s: %s\n", rows[i].record, rows[i].entry,
                 rows[i].why ? rows[i].why : "(no reason)");
  ReportFile = f;
  DialogHostReport(DialogHostRow);
  ReportFile = nullptr;
  char fault[128];
  int faults = WireCheck(fault, sizeof fault);
  if (faults) std::fprintf(f, "check %d: %s\n", faults, fault);
  for (int row = 0; row < COMMAND_COUNT; row++)
    if (!CommandHandlerOf(row) && CommandTable[row].description[0])
      std::fprintf(f, "unbound %s\n", CommandTable[row].name);
  return std::fclose(f) == 0;
}
