// medit -- start-up and shutdown without windows: the command line, the
// options, the directories and profile names, the choice of the settings
// store, the settings sections in their reading and writing order, the key
// file, "BVINIERR.LOG" and the file arguments.  win32/medit.cpp holds WinMain
// and brings the windows up around these steps.
//
// Invariants:
//   (1) ArgVector[ArgCount] is null, ArgCount <= ARG_KEPT_MAX, and each entry
//       is a heap copy of its own (FreeArgVector frees them all);
//   (2) StartupOption's texts point into ArgVector and live as long as it;
//   (3) the error log is open (IniLog.file) only between its first entry of
//       the run and IniErrorLog(null).
// Section readers and writers belong to the modules that own the sections;
// until a module exists its call site here is a named step that does nothing.
#include "editor/view/toolbar.h"
#include "editor/view/medit.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/bmac.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "editor/commands/keyset.h"
#include "editor/commands/kmacro.h"
#include "editor/commands/menu.h"
#include "editor/commands/opendlg.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/paths.h"
#include "editor/store/recent.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/search/search.h"
#include "editor/search/tagchar.h"
#include "editor/search/searchhost.h"
#include "editor/view/color.h"
#include "editor/view/extcmd.h"
#include "editor/view/font.h"
#include "editor/view/jump.h"
#include "editor/view/lastedit.h"
#include "editor/view/printfmt.h"
#include "editor/view/settings.h"
#include "lib/ask.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/yerror.h"
#include "lib/yprofile.h"

MODULE_ID("medit", 1);

char *ArgVector[ARG_TABLE_SIZE];
int ArgCount;

char ProgramDirectory[WPATH_MAX];
char WorkingDirectory[WORKDIR_SIZE];
char ProfileFileName[WPATH_MAX];
char FormatFileName[WPATH_MAX];
char *KeyFileName;

int RegistrySaveNum;
int ModeAllSave = 1;
int ForceSectionWrite;
int JapaneseMode = 1;
int DebugMode;
int VerboseTrace;

int StartClipboard;
int StartResident;
int StartSecondEditor;
const char *StartMacro;
int FrameIconId;
int UseCtl3d;

StartupOptionValues StartupOption;

static int PopupFlag;  // a menu or pop-up is being tracked

static struct {
  FileHandle file;  // open between the run's first entry and the close (3)
  int written;      // an entry was written in this run
} IniLog = {BV_NO_FILE, 0};

static const char ProfileDefault[] = "BVW.INI";
static const char FormatDefault[] = "BVWMODE.INI";
static const char KeyDefault[] = "BVWKEY.INI";
static const char IniLogFile[] = "BVINIERR.LOG";
static const char InitCaption[] = "初期化";
static const char SaveCaption[] = "設定の保存";

// ---- the command line -----------------------------------------------------------

void FreeArgVector() {
  for (int i = 0; i < ArgCount; i++) free(ArgVector[i]);
  memset(ArgVector, 0, sizeof ArgVector);
  ArgCount = 0;
}

static int AddArgument(const char *start, size_t n) {
  if (ArgCount >= ARG_KEPT_MAX) return 1;  // further arguments are ignored
  char *copy = (char *)malloc(n + 1);
  if (!copy) return 0;
  memcpy(copy, start, n);
  copy[n] = 0;
  ArgVector[ArgCount++] = copy;
  return 1;
}

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int SplitCommandLine(const char *text, const char *modulePath) {
  FreeArgVector();
  if (!AddArgument(modulePath, strlen(modulePath))) return 0;
  const char *p = text ? text : "";
  bool first = true;  // the program's own name, replaced by modulePath
  for (;;) {
    while (IsBlank(*p)) p++;
    if (!*p) break;
    const char *start = p;
    size_t n;
    if (*p == '"') {
      start = ++p;
      while (*p && *p != '"') p++;
      n = (size_t)(p - start);
      if (*p) p++;
    } else if (!first && (*p == '-' || *p == '/') && (p[1] == 'S' || p[1] == 's')) {
      p += 2;  // -S: the rest of the line is one argument
      while (IsBlank(*p)) p++;
      if (*p && !AddArgument(p, strlen(p))) return 0;
      break;
    } else {
      while (*p && !IsBlank(*p)) p++;
      n = (size_t)(p - start);
    }
    if (!first && !AddArgument(start, n)) return 0;
    first = false;
  }
  ArgVector[ArgCount] = nullptr;
  return 1;
}

// ---- options ------------------------------------------------------------------

void StartupReset() {
  FreeArgVector();
  ProgramDirectory[0] = WorkingDirectory[0] = 0;
  ProfileFileName[0] = FormatFileName[0] = 0;
  free(KeyFileName);
  KeyFileName = nullptr;
  RegistryLoadNum = RegistrySaveNum = 0;
  ModeAllSave = 1;
  ForceSectionWrite = 0;
  JapaneseMode = 1;
  DebugMode = VerboseTrace = 0;
  StartClipboard = StartResident = StartSecondEditor = 0;
  StartMacro = nullptr;
  FrameIconId = 0;
  UseCtl3d = 0;
  StartupOption = StartupOptionValues{};
  PopupFlag = 0;
  if (IniLog.file != BV_NO_FILE) WClose(IniLog.file);
  IniLog.file = BV_NO_FILE;
  IniLog.written = 0;
}

static bool IsOption(const char *a) { return a[0] == '-' || a[0] == '/'; }

static bool AllDigits(const char *s) {
  if (!*s) return false;
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// -O: normalised and entered; a directory that cannot be entered is dropped.
static void EnterWorkingDirectory(const char *value) {
  char dir[WORKDIR_SIZE];
  snprintf(dir, sizeof dir, "%s", value);
  if (!dir[0] || NormalizePath(dir) || SetCurrentDir(dir)) return;
  snprintf(WorkingDirectory, sizeof WorkingDirectory, "%s", dir);
}

void ReadOptions() {
  for (int i = 1; i < ArgCount; i++) {
    const char *a = ArgVector[i];
    if (!IsOption(a) || !a[1]) continue;
    const char *v = a + 2;
    if (AllDigits(a + 1)) {
      RegistryLoadNum = RegistrySaveNum = atoi(a + 1);
      StartupOption.registryGiven = 1;
      continue;
    }
    char letter = a[1] >= 'A' && a[1] <= 'Z' ? (char)(a[1] + 32) : a[1];
    switch (letter) {
      case '#': FrameIconId = atoi(v); break;
      case 'c': StartClipboard = 1; break;
      case 'd':
        DebugMode = !DebugMode;  // as the command ModeDebug
        DebugFlag(DebugMode);
        break;
      case 'e':
        JapaneseMode = 0;
        SjisDoubleByteOff();
        break;
      case 'f': StartupOption.formatGiven = 1; StartupOption.format = v; break;
      case 'i': StartupOption.imeKind = v; break;
      case 'k': StartupOption.keyGiven = 1; StartupOption.key = v; break;
      case 'm': if (*v) StartMacro = v; break;
      case 'n': UseCtl3d = 0; break;
      case 'o': EnterWorkingDirectory(v); break;
      case 'p': StartupOption.profileGiven = 1; StartupOption.profile = v; break;
      case 'q': StartSecondEditor = 1; break;
      case 'r': OpenReadOnly = 1; break;
      case 'v': VerboseTrace = 1; break;
      case 'z': StartResident = 1; break;
      default: break;  // -J belongs to the file arguments; others are ignored
    }
  }
}

int ImeKindOption() {
  const char *v = StartupOption.imeKind;
  if (!v) return -1;
  if (strcasecmp(v, "atok10") == 0) return 1;
  if (strcasecmp(v, "!atok10") == 0) return 0;
  return -1;
}

// ---- directories and profile names ------------------------------------------------

void SetDirectories() {
  char drive[WFN_DRIVE], dir[WFN_PART];
  WFnSplit(ArgVector[0] ? ArgVector[0] : "", drive, dir, nullptr, nullptr);
  snprintf(ProgramDirectory, sizeof ProgramDirectory, "%s%s", drive, dir);
  for (char *p = ProgramDirectory; *p; p++) {
    if (IsSjisLead((unsigned char)*p) && p[1]) {
      p++;
      continue;
    }
    if (*p == '\\') *p = '/';
  }
  size_t n = strlen(ProgramDirectory);
  if (n > 0 && ProgramDirectory[n - 1] == '/' && SjisBoundary(ProgramDirectory, (int)n) == 1)
    ProgramDirectory[n - 1] = 0;
  snprintf(ProgramDir, sizeof ProgramDir, "%s", ProgramDirectory);  // the store's copy
  if (!WorkingDirectory[0] && !GetCurrentDir(WorkingDirectory, (int)sizeof WorkingDirectory))
    WorkingDirectory[0] = 0;
  RememberedDirectory = WorkingDirectory;  // RestoreCurrentDir goes back here
}

static void InProgramDirectory(const char *name, char *out, int size) {
  snprintf(out, (size_t)size, "%s/%s", ProgramDirectory, name);
}

// out = v (d appended when v ends in a separator), else d in the program
// directory; normalised.
static void ProfileNameFrom(const char *v, const char *d, char *out) {
  char name[WPATH_BUF + 16];
  if (v && *v) {
    int last = LastChar(v);
    bool dirOnly = (last == '/' || last == '\\') && SjisBoundary(v, (int)strlen(v)) == 1;
    snprintf(name, sizeof name, "%s%s", v, dirOnly ? d : "");
    if (strlen(name) < WPATH_MAX && NormalizePath(name) == 0) {
      strcpy(out, name);
      return;
    }
  }
  InProgramDirectory(d, name, (int)sizeof name);
  if (NormalizePath(name) != 0) InProgramDirectory(d, name, (int)sizeof name);
  SjisTruncate(name, WPATH_MAX - 1);
  strcpy(out, name);
}

void SetProfileNames() {
  ProfileNameFrom(StartupOption.format, FormatDefault, FormatFileName);
  ProfileNameFrom(StartupOption.profile, ProfileDefault, ProfileFileName);
}

// ---- the settings store -----------------------------------------------------------

void ChooseSettingsStore(const StoreProbes *probes) {
  // The names are set in every case: a registry run needs them when a macro
  // sends the settings to files at exit.
  SetProfileNames();
  if (StartupOption.profileGiven || StartupOption.formatGiven) return;
  if (!StartupOption.registryGiven) {
    int running = probes->runningFrameSet();
    if (running >= 0) {
      RegistryLoadNum = RegistrySaveNum = running;
      return;
    }
    RegistryLoadNum = RegistrySaveNum = 1;
  }
  if (!probes->setExists(RegistryLoadNum)) RegistryLoadNum = 0;  // read the files, write the set
}

int RegistryNoticeDue() { return RegistryLoadNum == 0 && RegistrySaveNum != 0; }

void ShowRegistryNotice() {
  MessageDialogPrintf("レジストリ", 0x61, 430,
                      "レジストリ番号%uがありませんので\nプロファイル%s\n書式ファイル%s\n"
                      "を使用し、保存時はレジストリ番号%uを使用します\n",
                      (unsigned)RegistrySaveNum, ProfileFileName, FormatFileName,
                      (unsigned)RegistrySaveNum);
}

// The section readers, in their order.  Each gives 1, or 0 when it failed;
// the ones whose modules are not built yet read nothing.
static int ReadUserLists(ProfileHandle *h) { return ListUserLoad(h); }  // outline lists
static int ReadPrintSections(ProfileHandle *h) {                // print formats
  ReadPrintFormats(h);
  return 1;
}
static int ReadCommandSection(ProfileHandle *h) {               // external commands
  LoadExecCommands(h);
  return 1;
}


void ConnectSubsystems() {
  static const SettingsStoreCalls store = {SettingsOpenRead, SettingsOpenWrite,
                                           SettingsReadString, SettingsWriteString,
                                           SettingsCloseSave, SettingsClose};
  SetSettingsStore(&store);
  FormatStoreName = FormatFileName;
  ProfileStoreName = ProfileFileName;
}

int ReadAllSettings() {
  if (RegistryLoadNum == 0 && !FileExists(ProfileFileName))
    MessageBoxPrintf(InitCaption, ASK_ICONINFORMATION, "%s\n指定されたプロファイルがありません",
                     ProfileFileName);
  ProfileHandle *h = SettingsOpenRead(ProfileFileName);
  if (!h) return 1;  // built-in defaults
  LoadOpenDialogOptions(h);
  int ok = SearchLoadSettings(h) && ReadUserLists(h) && LoadOpenDialogLists(h);
  if (ok) {
    ReadLastEdit(h);
    ReadModeSection(h);
    ok = ReadPrintSections(h);
  }
  if (ok) {
    ReadColors(h);
    FontSettingsRead(h);
    ok = ReadCommandSection(h);
  }
  SettingsClose(h);
  if (!ok) return 0;
  KeyMacroLoadLast();
  return 1;
}

// The key-file sections owned elsewhere, in their order.
static void ReadMenuSections(ProfileHandle *h, const char *name) {
  for (int type = MENU_BAR; type < MENU_TYPES; type++) LoadMenuDefinition(h, type, name);
}
static void ReadToolBarSections(ProfileHandle *h, const char *name) {
  ReadToolBarDefinitions(h, name);
}
static void ReadMacroSection(ProfileHandle *h, const char *) {
  char value[300];
  ProfileReadString(h, "Macro", "AutoMacro", value, sizeof value);
  MacroSetProgramDirectory(ProgramDirectory, nullptr);
  ReadAutoMacroSetting(value);
}

int ReadKeyFile() {
  ToolBarDefaults();  // what the bars hold when the file names none
  if (StartupOption.keyGiven && !StartupOption.key[0]) return 1;  // -K alone: no file
  char name[WPATH_BUF + 16] = "";
  if (StartupOption.keyGiven) {
    snprintf(name, sizeof name, "%s", StartupOption.key);
    if (strlen(name) >= WPATH_MAX || NormalizePath(name)) name[0] = 0;
  }
  if (!name[0]) {
    InProgramDirectory(KeyDefault, name, (int)sizeof name);
    NormalizePath(name);
  }
  if (!FileExists(name)) {
    MessageBoxPrintf(InitCaption, ASK_ICONINFORMATION,
                     "%s\n指定されたキー定義ファイルがありません", name);
    return 1;
  }
  free(KeyFileName);
  KeyFileName = strdup(name);
  SetLastErrorCode(0);
  ProfileHandle *h = ProfileOpen(name);
  if (!h) {
    KeyFileUnreadable(name, LastError());
    return 1;
  }
  KeyFileCheck(h, name);
  ReadMenuSections(h, name);
  ReadToolBarSections(h, name);
  ReadMacroSection(h, name);
  KeyDefinitionsLoad(h, name);
  ProfileClose(h);
  return 1;
}

// The section writers, in their order (see the readers).
// The user strings of the outline lists; the list memory and the tag-jump
// history go with them (exit).
static void WriteUserLists(ProfileHandle *h) {
  ListUserSave(h);
  ListFree();
  FreeJumpHistory();
}
static void WritePrintSections(ProfileHandle *h) { WritePrintFormats(h); }
static void WriteCommandSection(ProfileHandle *h) { SaveExecCommands(h, ForceSectionWrite); }

// The profile could not be written at exit: the user hears it and why, and
// the error log keeps it.
static void ReportSettingsNotSaved(const char *name) {
  char reason[SYSTEM_ERROR_TEXT_SIZE];
  SystemErrorText(LastError(), reason);
  TRACE("%s %s", name, reason);
  MessageBoxPrintf(SaveCaption, ASK_ICONEXCLAMATION, "%s\n設定を保存できませんでした\n%s", name,
                   reason);
}

void WriteAllSettings() {
  if (!ModeAllSave) return;
  if (RegistryLoadNum != 0 && RegistrySaveNum == 0) {  // a macro asked for files
    InProgramDirectory("BVW$$$.INI", ProfileFileName, (int)sizeof ProfileFileName);
    InProgramDirectory("BVWM$$$.INI", FormatFileName, (int)sizeof FormatFileName);
    ForceSectionWrite = 1;
  }
  RegistryLoadNum = RegistrySaveNum;
  if (RegistryLoadNum) ForceSectionWrite = 1;
  ProfileHandle *h = SettingsOpenWrite(ProfileFileName);
  if (!h) {
    ReportSettingsNotSaved(ProfileFileName);
    return;
  }
  WriteSystemTime(h);
  SaveOpenDialogOptions(h);
  SearchSaveSettings(h);
  WriteUserLists(h);
  SaveOpenDialogLists(h);
  WriteLastEdit(h);
  WriteModeSection(h);
  WritePrintSections(h);
  WriteColors(h, ForceSectionWrite);
  FontSettingsWrite(h, ForceSectionWrite);
  WriteCommandSection(h);
  if (!SettingsCloseSave(h, ProfileFileName)) ReportSettingsNotSaved(ProfileFileName);
  KeyMacroSaveLast();
  if (ForceSectionWrite) WriteFormatSettings();
}

// ---- BVINIERR.LOG ------------------------------------------------------------------


void IniErrorLogLine(const char *text) { IniErrorLog("%s", text); }

void IniErrorLogName(char *out, int size) { InProgramDirectory(IniLogFile, out, size); }

int IniErrorLog(const char *format, ...) {
  char name[WPATH_BUF + 16];
  IniErrorLogName(name, (int)sizeof name);
  if (!format) {
    if (IniLog.file != BV_NO_FILE) {
      WClose(IniLog.file);
      IniLog.file = BV_NO_FILE;
      return 1;
    }
    if (!IniLog.written) DeleteFileRetry(name);  // an old log of an earlier run
    return 0;
  }
  if (IniLog.file == BV_NO_FILE) {
    // Created anew at the first entry; an entry after the close appends.
    unsigned mode = IniLog.written ? WOPEN_WRITE : WOPEN_WRITE | WOPEN_CREATE;
    IniLog.file = WOpen(name, mode);
    if (IniLog.file == BV_NO_FILE) return 0;
    WSeek(IniLog.file, 0, 2);
  }
  char line[INI_LOG_LINE];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  if (n < 0) return 1;
  if (n >= (int)sizeof line) n = (int)strlen(SjisTruncate(line, (int)sizeof line - 1));
  WWrite(IniLog.file, line, (uint32_t)n);
  IniLog.written = 1;
  return 1;
}

// ---- the rest -----------------------------------------------------------------

void SetPopupActive(int on) { PopupFlag = on ? 1 : 0; }
int PopupActive() { return PopupFlag; }

void StartupStep(unsigned line, const char *step) {
  if (VerboseTrace) ErrorTrace(ModuleId, line, "%s", step);
}

// ---- file arguments -----------------------------------------------------------------

// A number that begins with a digit: its value (at most 9 digits), else -1.
static int32_t LeadingNumber(const char *s) {
  if (*s < '0' || *s > '9') return -1;
  int32_t v = 0;
  for (int i = 0; i < 9 && *s >= '0' && *s <= '9'; i++, s++) v = v * 10 + (*s - '0');
  return v;
}

static int32_t LineFromText(const char *s) {
  int32_t v = LeadingNumber(s);
  return v > 0 ? v - 1 : -1;
}

static int32_t ColumnFromText(const char *s) {
  int32_t v = LeadingNumber(s);
  return v > 0 ? v : 0;
}

void SplitFileArgument(const char *text, FileArgument *out) {
  out->line = -1;
  out->column = 0;
  out->fromEnd = out->pattern = out->invalid = 0;
  const char *c1 = SjisStrChr(text, ',');
  size_t n = c1 ? (size_t)(c1 - text) : strlen(text);
  if (n >= sizeof out->path) n = sizeof out->path - 1;
  memcpy(out->path, text, n);
  out->path[n] = 0;
  SjisTruncate(out->path, (int)n);
  if (!c1) return;
  out->line = LineFromText(c1 + 1);
  const char *c2 = SjisStrChr(c1 + 1, ',');
  if (c2) out->column = ColumnFromText(c2 + 1);
}

void FileArgumentsBegin(FileArgumentWalk *w) {
  w->index = 1;
  w->pendingLine = -1;
  w->pendingFromEnd = 0;
}

int FileArgumentNext(FileArgumentWalk *w, FileArgument *out) {
  while (w->index < ArgCount) {
    const char *a = ArgVector[w->index++];
    if (a[0] == ',') {  // a ',' argument no file argument took
      w->pendingLine = -1;
      continue;
    }
    if (IsOption(a)) {
      w->pendingLine = -1;
      w->pendingFromEnd = 0;
      if (a[1] == 'J' || a[1] == 'j') {
        // -J-1 is the last line, -J-2 the one before it.
        int32_t n = (int32_t)strtol(a + 2, nullptr, 10);
        w->pendingFromEnd = n < 0;
        if (n < 0) n = -n;
        w->pendingLine = n ? n - 1 : 0;
      }
      continue;
    }
    SplitFileArgument(a, out);
    if (out->line < 0 && w->index < ArgCount && ArgVector[w->index][0] == ',')
      out->line = LineFromText(ArgVector[w->index++] + 1);  // consumed even when not a line
    if (!out->column && w->index < ArgCount && ArgVector[w->index][0] == ',')
      out->column = ColumnFromText(ArgVector[w->index++] + 1);
    if (out->line < 0) {
      out->line = w->pendingLine;
      out->fromEnd = w->pendingLine >= 0 && w->pendingFromEnd;
    }
    w->pendingLine = -1;
    w->pendingFromEnd = 0;
    if (strpbrk(out->path, "*?"))
      out->pattern = 1;
    else
      out->invalid = NormalizePath(out->path) != 0;
    return 1;
  }
  return 0;
}
