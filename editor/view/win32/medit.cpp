// medit -- the editor's entry: start-up in its fixed order (EditorInit), the
// main loop, and shutdown (WriteAllSettings, then EditorFree releasing in its
// own order).  The steps that need no window are in ../medit.cpp.
//
// EditorInit's result says what the exit must undo: 0 nothing (handed over,
// or failed before anything was made), 1 run the loop, 2 release only.
// Steps whose modules are not built yet are named call sites that do nothing.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/dialog.h"
#include "editor/commands/formatset.h"
#include "editor/commands/commands.h"
#include "editor/commands/keyset.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/opendlg.h"
#include "editor/commands/setdlg.h"
#include "editor/commands/win32/menuwin.h"
#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/search/keyword.h"
#include "editor/view/extcmd.h"
#include "editor/view/win32/shellib.h"
#include "lib/win32/wlibrary.h"
#include "editor/view/font.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/move.h"
#include "editor/view/settings.h"
#include "editor/view/win32/clipboard.h"
#include "editor/view/win32/filedlg.h"
#include "editor/view/win32/font.h"
#include "editor/view/win32/instance.h"
#include "editor/view/win32/mouse.h"
#include "editor/view/win32/move.h"
#include "editor/view/toolbar.h"
#include "editor/view/win32/toolbar.h"
#include "editor/view/win32/view.h"
#include "editor/view/win32/dict.h"
#include "editor/view/win32/reslist.h"
#include "editor/view/win32/wincmd.h"
#include "editor/view/win32/wire.h"
#include "editor/commands/mode.h"
#include "editor/store/dlghelp.h"
#include "lib/win32/zmdic.h"
#include "lib/ctl3d.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/win32/ydlgedt.h"
#include "lib/win32/ydlgsts.h"
#include "lib/win32/zlistbox.h"
#include "lib/wwindow.h"
#include "lib/yime.h"

MODULE_ID("medit", 3);

HINSTANCE AppInstance;

static struct {
  HMODULE iconLibrary;    // "bvicon.dll", null when missing
  int ctl3dLoaded;
} Start;

#define STEP(text) StartupStep(__LINE__, text)

// ---- steps owned by modules not built yet -------------------------------------------
static void ApplyImeKindOption(int) {}              // Mode flag ATOK10
static void LoadSystemLibraries() {                 // IMM32, COMCTL32 (BVMODE bit 0x4)
  LoadImm();
  LoadComctl((ModeBits & 0x4) != 0);
}
static void LoadDictionaryLibrary() { DicLoad(); }
static void LoadDragLibrary() { DragAndDropLoad(); }  // a missing library: no drag and drop
// The macro library, AutoInit, then the -M macro.
static void StartMacros() {
  MacroSetProgramDirectory(ProgramDirectory, FrameWindow);
  if (MacroStartup(nullptr, JapaneseMode)) RunAutoInit();
  if (StartMacro) RunMacroSpec(StartMacro);
}
static void AddMenuKeyNames() { AddKeyNamesToMenus(); }
static void RememberMdiScrollBar() {}               // window commands
static void RefreshResidentList(int code) { ResidentListRefresh(code); }
static void EndMacroLibrary() { MacroShutdown(); }
static void FreeOwnedElsewhere() {                  // tags, external commands, macro
                                                    // tables, menus, outline list, brushes,
                                                    // printer fonts, IMM32/COMCTL32,
                                                    // dictionary, bvlib95
  DicUnload();
  DragAndDropUnload();
  FreeExecCommands();
  FreeImm();
  FreeComctl();
  FreeShellLibrary();
  FreeMouseCursors();
  DestroyMenus();
  MenuDefinitionsFree();
  FreeMacroTables();
}

// The utility library's controls that the dialog templates name.
static int RegisterUtilityClasses() {
  return RegisterDlgStatusBarClass(AppInstance, 0) && RegisterDlgStatusBar2Class(AppInstance, 0) &&
         RegisterExEditClass(AppInstance, 0) && RegisterExListBoxClass(AppInstance);
}

// The tiled wallpaper of the MDI client: the client's painting, then the
// WallPaper setting's picture (none: the client and the frame stay as made).
static void ApplyMdiBackground() {
  if (!FrameWindow || !MdiClientWindow) return;
  SubclassMdiClient(FrameWindow, MdiClientWindow);
  if (WallPaper[0]) SetBackgroundBitmap(WallPaper);
}

// With -V: the wiring report beside the program.
static void WriteWireReport() {
  if (!VerboseTrace) return;
  char name[WPATH_BUF + 16];
  snprintf(name, sizeof name, "%s/%s", ProgramDir, WireReportName);
  if (!WireWriteReport(name)) TRACE0();
}

// The measuring DC, the default metrics and the bar and list fonts.
static int CreateFonts() {
  if (!MeasureDCCreate()) return 0;
  DefaultFontMetrics();
  ToolBarFontCreate(nullptr);
  ListFontCreate();
  return 1;
}

static void FreeFonts() {
  ToolBarFontReset();
  MeasureDCDelete();
  FontSettingsFree();
}

// ---- the settings store and the instance ---------------------------------------------
static int RunningFrameSet() {
  HWND w = FindWindowA(FrameClassName, nullptr);
  if (!w) return -1;
  DWORD_PTR answer = 0;
  // A hung editor must not hold this one: no answer counts as no frame.
  if (!SendMessageTimeoutA(w, WMU_GETREGNUMBER, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) return -1;
  return (int)answer;
}

// 1 when the command line went to the running editor of the set (-Q hands
// over what comes before it and starts this editor as well).
static int ClaimInstance(int set) {
  HWND running = FindRunningInstance(set);
  return running && HandOverCommandLine(running);
}

static int Fail(const char *text, int traced, int result, unsigned line) {
  MessageBoxPrintf("初期化", MB_ICONSTOP, "%s", text);
  if (traced) ErrorTrace(ModuleId, line, nullptr);
  return result;
}
#define FAIL(text, traced, result) Fail(text, traced, result, __LINE__)

static const char InitFailed[] = "初期化に失敗しました";
static const char NoMemory[] = "メモリが足りません";

// ---- start-up ---------------------------------------------------------------------------

int EditorInit(int showMode) {
  // 1. Options and directories.
  ModeAllSave = 1;
  JapaneseMode = 1;
  UseCtl3d = IsWindows4() ? 0 : 1;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  ReadOptions();
  SetDirectories();
  if (DebugMode) DebugFindWindow();
  WireConnect();
  ConnectSubsystems();
  STEP("options");

  // 2. The settings store and the instance.
  StoreProbes probes = {RunningFrameSet, RegistrySetExists};
  ChooseSettingsStore(&probes);
  if (ClaimInstance(RegistrySaveNum)) return 0;
  STEP("store");

  // 3. Window classes.
  if (!RegisterUtilityClasses()) return FAIL(InitFailed, 0, 0);
  LoadMouseCursors();
  if (!FrameRegisterClass(AppInstance) || !DocumentWindowRegisterClass())
    return FAIL(InitFailed, 0, 0);
  if (!ExStaticRegister(0)) return FAIL(InitFailed, 1, 0);
  STEP("classes");

  // 4. Memory that lives for the whole run.
  if (!InitPathBuffers() || !InitWorkBuffers() || !AllocDocumentBuffers() ||
      !AllocReadBuffers() || !KeyTablesCreate() || !CommandNameIndexCreate())
    return FAIL(NoMemory, 1, 0);
  CommandBindBuiltins();
  MoveBindCommands();
  FontBindCommands();
  ClipboardBindCommands();
  OpenDialogBindCommands();
  ToolBarBindCommands();
  WindowBindCommands();
  STEP("buffers");

  // 5. Icons.
  HCURSOR arrow = SetCursor(LoadCursorA(nullptr, IDC_WAIT));
  Start.iconLibrary = LoadProgramLibrary("bvicon.dll");
  ToolBarSetIconLibrary(Start.iconLibrary);

  // 6. Settings, key file, format settings.
  if (!ReadAllSettings() || !ReadKeyFile() || !ReadFormatSettings()) return FAIL(InitFailed, 1, 2);
  STEP("settings");

  // 7. Line-break sets, key rows, -I.
  SetKinsokuChars(nullptr, nullptr);
  KeyTablesResolve();
  ApplyImeKindOption(ImeKindOption());

  // 8. The frame.
  if (!FrameCreate()) return FAIL(InitFailed, 1, 2);
  STEP("frame");

  // 9. System libraries.
  if (IsWindows4() || IsWindowsNT351()) LoadSystemLibraries();
  if (DebugMode) UpdateVersion = UpdateTime = 1;

  // 10. Fonts, the text pool, the cut buffers, the swap file.
  if (!CreateFonts() || !TextPoolCreate(TextBuffer)) return FAIL(NoMemory, 1, 2);
  if (!CreateBars(FrameWindow)) return FAIL(InitFailed, 1, 2);
  LayoutFrameClient(1);
  if (!CutBuffersCreate() || !SwapOpen()) {
    TRACE0();
    return 2;
  }
  STEP("pool");

  // 11. Dictionary and 3-D dialogs.
  LoadDictionaryLibrary();
  if (UseCtl3d) UseCtl3d = Start.ctl3dLoaded = Ctl3dLoad(AppInstance);

  // 12. Keys, dropped files, keyword files, optional libraries.
  BuildPrintableKeyTable();
  DragAcceptFiles(FrameWindow, TRUE);
  LoadKeywordFiles();
  LoadDragLibrary();
  LoadShellLibrary();

  // 13. Macros.
  StartMacros();
  STEP("macros");

  // 14. Show the frame and open the documents.
  SetCursor(arrow);
  FrameShow(showMode);
  AddMenuKeyNames();

  // 15. The settings of a missing registry set come from the files.
  if (RegistryNoticeDue()) ShowRegistryNotice();

  // 16. Last touches.
  ApplyMdiBackground();
  EnableIme();
  RememberMdiScrollBar();
  SetPopupActive(0);
  if (ActiveDocumentWindow) UpdateWindow(ActiveDocumentWindow);
  RefreshResidentList(9);
  LastInputTime = GetTickCount();
  DialogIconLoad();
  WriteWireReport();
  STEP("ready");
  return 1;
}

// ---- shutdown -------------------------------------------------------------------------

static void EditorFree() {
  STEP("free");
  ShowCursor(TRUE);
  FrameDestroy();
  CutBuffersFree();
  TextPoolFree();
  SwapClose();
  FreeWorkBuffers();
  FreePathBuffers();
  FreeToolBarData();  // its icons before their library
  ToolBarSetIconLibrary(nullptr);
  if (Start.iconLibrary) FreeLibrary(Start.iconLibrary);
  Start.iconLibrary = nullptr;
  KeyTablesDestroy();
  CommandNameIndexFree();
  FreeReadBuffers();
  FreeDocumentBuffers();
  FreeKinsokuChars();
  KeyMacroFree();
  DriveDirsFree();
  FreeFonts();
  FreeKeywordFiles();
  FreeFormatSettings();
  FreeOwnedElsewhere();
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  if (DebugMode) DebugFlag(0);
  StartupReset();  // ArgVector, KeyFileName and the names
}

// Messages for the tool bar's children (the search combo) skip the key filter.
static bool ForToolBarChild(HWND w) { return IsToolBarChild(w) && w != ToolBarWindow; }

// While a key macro plays, each time the queue is empty one step of it runs.
static void PlayKeyMacro() {
  MSG msg;
  while (KeyMacroPlaying) {
    LastInputTime = GetTickCount();
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return;
    if (!FrameWindow || !IsWindowEnabled(FrameWindow)) return;
    DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_KEYMACRO_STEP);
  }
}

// The playing ended (its last step, Esc, a failed search): a window
// scrolled fast meanwhile is drawn again with its cursor.
static void KeyMacroPlayingEnded() {
  if (!IsFastScrolled()) return;
  FastScrollReset();
  if (!ActiveDocumentWindow) return;
  DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_BEFORE_EDIT);
  DispatchInput(AsWindowRef(ActiveDocumentWindow), 0, INPUT_AFTER_EDIT);
}

static int RunMessageLoop() {
  MSG msg;
  bool playing = false;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // The settings dialog's filter and the resident list's preview dialog
    // take their messages first, with their modules.
    if (SettingsDialogMessage(&msg)) continue;
    if (ResidentListMessage(&msg)) continue;
    if (ForToolBarChild(msg.hwnd) || MainLoopFilter(&msg)) {
      if (!MdiClientWindow || !TranslateMDISysAccel(MdiClientWindow, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    if (KeyMacroPlaying) {
      playing = true;
      PlayKeyMacro();
    }
    if (playing && !KeyMacroPlaying) {
      playing = false;
      KeyMacroPlayingEnded();
    }
  }
  return (int)msg.wParam;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showMode) {
  AppInstance = instance;
  char modulePath[WPATH_MAX];
  DWORD n = GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
  if (n == 0 || n >= sizeof modulePath) modulePath[0] = 0;
  if (!SplitCommandLine(GetCommandLineA(), modulePath)) return 0;
  int start = EditorInit(showMode);
  if (start == 1) {
    RunMessageLoop();
    EndMacroLibrary();
    if (Start.ctl3dLoaded) Ctl3dFree(AppInstance);
    Start.ctl3dLoaded = 0;
    STEP("write settings");
    WriteAllSettings();
  }
  if (start != 0) EditorFree();
  return 0;
}
