// mode -- the settings tables of section "Mode", the reader and the writer
// that walk any triple of tables (and their narrower form for the format
// settings), and the four keys of the section kept by hand.
// Invariants (checked by ModeTablesCheck):
//   (1) every table ends with a row whose variable is null; the rows before
//       it have a non-empty key and a variable;
//   (2) no key appears twice in section Mode (tables and hand keys together);
//   (3) a flag default is 0 or 1; an integer row has min <= max;
//   (4) a text row's size is above 0 and no larger than its buffer.
// (The format settings' tables are checked by FormatTablesCheck.)
// The tables never change at run time.  The variables belong to the modules
// that use them (see mode.h); this module only fills and stores them.
// Section rule: each table's first row names the section, every later row
// passes "" (the section of the previous call), and so do the hand keys.
#include "editor/commands/mode.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/search/keyword.h"
#include "editor/search/list.h"
#include "editor/store/fold.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"
#include "lib/wstr.h"
#include "lib/yprofile.h"

// Moves the editor's settings between their global variables and the section "Mode" of a key file.
// Rows tie a key to a variable, and one reader and one writer walk them, so a setting in a table
// needs no code of its own. Text passes through the SettingsStore calls, is parsed by the small
// value functions, checked against the row and stored; writing goes the other way. ReadModeSection
// and WriteModeSection run the tables first and then the hand keys, which rely on the section the
// tables named. Variables are shared global state, and flags and integers get their defaults
// during static initialisation.
MODULE_ID("mode", 2);

// Keep this above the largest text row (161 bytes now), so that ReadTextSetting can still see that
// a value is too long for its row.
enum { VALUE_SIZE = 256 };  // every value is read into a buffer this long

// ---- the settings store ------------------------------------------------------

static ProfileHandle *ProfileOpenRead(const char *name) {
  ProfileHandle *h = ProfileOpen(name);
  if (h && h->file == BV_NO_FILE) {  // no file: nothing to read
    // The caller gets null and so cannot close this handle; it has to be released here.
    ProfileClose(h);
    return nullptr;
  }
  return h;
}
static void ProfileWrite(ProfileHandle *h, const char *section, const char *key,
                         const char *value) {
  ProfileWriteString(h, section, key, value);  // a refused write is dropped
}
// A null handle counts as nothing saved and gives 0, so a caller may pass on the result of a
// failed open unchecked.
static int ProfileCloseSave(ProfileHandle *h, const char *name) {
  return h ? ProfileSave(h, name) : 0;
}

// Serves both as the start value of SettingsStore and as the base that SetSettingsStore lays its
// replacements over.
static SettingsStoreCalls DefaultStore() {
  SettingsStoreCalls c;
  c.openRead = ProfileOpenRead;
  c.openWrite = ProfileOpen;
  c.readString = ProfileReadString;
  c.writeString = ProfileWrite;
  c.closeSave = ProfileCloseSave;
  c.close = ProfileClose;
  return c;
}

// Must stay above DefaultsApplied: that initialiser already reads through these calls, and dynamic
// initialisation within one source file runs in order of definition.
SettingsStoreCalls SettingsStore = DefaultStore();

// Starts again from the defaults each time, so no entry of an earlier replacement survives. A null
// pointer restores the whole default store, and a null entry keeps the default for that call
// alone.
void SetSettingsStore(const SettingsStoreCalls *calls) {
  SettingsStore = DefaultStore();
  if (!calls) return;
  if (calls->openRead) SettingsStore.openRead = calls->openRead;
  if (calls->openWrite) SettingsStore.openWrite = calls->openWrite;
  if (calls->readString) SettingsStore.readString = calls->readString;
  if (calls->writeString) SettingsStore.writeString = calls->writeString;
  if (calls->closeSave) SettingsStore.closeSave = calls->closeSave;
  if (calls->close) SettingsStore.close = calls->close;
}
// Adding a seventh call to the struct stops the build here until the copying above handles it too.
static_assert(sizeof(SettingsStoreCalls) == 6 * sizeof(void (*)()),
              "SetSettingsStore takes every entry");

// ---- values ------------------------------------------------------------------

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only an empty text takes the default; a text that is present but is not TRUE in any mix of cases
// gives 0, so "1" and "yes" both turn a flag off.
int ParseFlagText(const char *text, int def) {
  if (!text[0]) return def;
  static const char True[] = "TRUE";
  // Five characters are compared, the fifth being the terminating zero, so "TRUEX" and "TRUE "
  // give 0. A shorter text such as "tr" fails at its own terminator, so nothing past its end is
  // read.
  for (int i = 0; i < 5; i++) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = (char)(c - 0x20);
    if (c != True[i]) return 0;
  }
  return 1;
}

// Reads an optional sign and the digits after it, and ignores what follows: "12abc" gives 12. A
// text without digits gives 0, which callers cannot tell from a written 0.
int32_t ParseDecimal(const char *text) {
  const char *p = text;
  while (IsBlank(*p) || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') p++;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') p++;
  // 64 bits leave room for one more digit after the last value below the stop limit. "99999999999"
  // grows to 9999999999, stops there, and is then clamped to INT32_MAX.
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (n < 0x100000000LL) n = n * 10 + (*p - '0');  // far outside any range: stop growing
  // The sign is applied before clamping, so that -2147483648 is reached exactly although its
  // positive form does not fit 32 bits.
  if (negative) n = -n;
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return (int32_t)n;
}

// Takes bare hex digits in either case and stops at the first other character. A "0x" prefix is
// not understood: "0x1F" stops at the x and gives 0.
uint32_t ParseHexWord(const char *text) {
  const char *p = text;
  while (IsBlank(*p)) p++;
  uint32_t n = 0;
  for (;; p++) {
    int d;
    if (*p >= '0' && *p <= '9')
      d = *p - '0';
    else if (*p >= 'a' && *p <= 'f')
      d = *p - 'a' + 10;
    else if (*p >= 'A' && *p <= 'F')
      d = *p - 'A' + 10;
    else
      break;
    // Digits beyond eight push the first ones out at the top: "123456789" gives 0x23456789.
    n = n << 4 | (uint32_t)d;
  }
  return n;
}

// A number out of range is replaced by the default and not clamped to the nearer limit: for
// JumpScroll (0 to 100, default 0) "150" gives 0. The default itself is not checked, so a row may
// use one outside its range as a mark for "not set".
static int IntFromText(const char *text, int32_t min, int32_t max, int32_t def) {
  if (!text[0]) return def;
  int32_t n = ParseDecimal(text);
  return n < min || n > max ? def : n;
}

// ---- the reader and the writer -------------------------------------------------

// Reads one value; the section is named on a table's first row only.
static void ReadValue(ProfileHandle *store, const char *section, bool first, const char *key,
                      char *out) {
  SettingsStore.readString(store, first ? section : "", key, out, VALUE_SIZE);
}

// Goes only into the log line for a text that is too long, as the name of the file being read. It
// is null until someone sets it, and the line then starts with an empty name.
const char *ProfileStoreName;

// Gives 1 when the value fitted, an empty one included, and 0 when it was refused. A refused value
// is never cut to fit: the buffer becomes empty and a line goes to the error log.
int ReadTextSetting(ProfileHandle *h, const char *section, const char *key, char *buf, int size,
                    const char *store) {
  char value[VALUE_SIZE];
  SettingsStore.readString(h, section, key, value, VALUE_SIZE);
  size_t n = strlen(value);
  // Strictly less, to leave room for the terminating zero: the EUCDrive row of size 5 takes at
  // most 4 bytes, which is also the limit the log line reports.
  if ((int)n < size) {
    std::memcpy(buf, value, n + 1);
    return 1;
  }
  buf[0] = 0;
  char line[VALUE_SIZE + 400];
  // The precision on the store name keeps a long path from crowding out the key and the message;
  // snprintf bounds the line as a whole.
  std::snprintf(line, sizeof line, "%.270s %u:%s の値が長すぎます(%d バイトまで)\r\n",
                store ? store : "", h ? (unsigned)h->lineNumber : 0u, key, size - 1);
  Host.iniErrorLog(line);
  return 0;
}

// Each table may be null and is then skipped; otherwise it is walked to the row with the null
// variable. The section is named again at the start of each table, so a call works with any subset
// of the three.
void ReadProfileTables(ProfileHandle *store, const char *section, const ProfileFlagKey *flags,
                       const ProfileIntKey *ints, const ProfileTextKey *texts) {
  char value[VALUE_SIZE];
  for (const ProfileFlagKey *r = flags; r && r->var; r++) {
    ReadValue(store, section, r == flags, r->key, value);
    *r->var = ParseFlagText(value, r->def);
  }
  for (const ProfileIntKey *r = ints; r && r->var; r++) {
    ReadValue(store, section, r == ints, r->key, value);
    *r->var = IntFromText(value, r->min, r->max, r->def);
  }
  for (const ProfileTextKey *r = texts; r && r->buf; r++)
    ReadTextSetting(store, r == texts ? section : "", r->key, r->buf, r->size, ProfileStoreName);
}

// Any non-zero value is written as TRUE and so comes back as 1, whatever number the variable held.
static const char *FlagText(int on) { return on ? "TRUE" : "FALSE"; }

// Formats as unsigned, which suits the rows of ModeIntKeys, whose minimums are all 0 or more. Ten
// digits and the terminator fit the buffer.
static void WriteNumber(ProfileHandle *store, const char *section, const char *key,
                        unsigned n) {
  char text[16];
  std::snprintf(text, sizeof text, "%u", n);
  SettingsStore.writeString(store, section, key, text);
}

// Writes every row, also those that hold their default, without a range check. A default outside
// its range survives the round trip: OpenWidth 0 is stored as "0", refused by the 20..999 range on
// reading, and becomes the default 0 again.
void WriteProfileTables(ProfileHandle *store, const char *section, const ProfileFlagKey *flags,
                        const ProfileIntKey *ints, const ProfileTextKey *texts) {
  for (const ProfileFlagKey *r = flags; r && r->var; r++)
    SettingsStore.writeString(store, r == flags ? section : "", r->key, FlagText(*r->var));
  for (const ProfileIntKey *r = ints; r && r->var; r++)
    WriteNumber(store, r == ints ? section : "", r->key, (unsigned)*r->var);
  for (const ProfileTextKey *r = texts; r && r->buf; r++)
    SettingsStore.writeString(store, r == texts ? section : "", r->key, r->buf);
}

// Same walk as ReadProfileTables, for variables of one or two bytes. An integer row ends the table
// only when both of its pointers are null.
void ReadFormatTables(ProfileHandle *store, const char *section, const FormatFlagKey *flags,
                      const FormatIntKey *ints) {
  char value[VALUE_SIZE];
  for (const FormatFlagKey *r = flags; r && r->var; r++) {
    ReadValue(store, section, r == flags, r->key, value);
    *r->var = (uint8_t)ParseFlagText(value, r->def);
  }
  for (const FormatIntKey *r = ints; r && (r->var8 || r->var16); r++) {
    ReadValue(store, section, r == ints, r->key, value);
    // The row's maximum, not the pointer that happens to be set, picks the width: up to 99 the row
    // must have var8, from 100 on var16. WriteFormatTables uses the same test, so change both
    // together.
    int n = IntFromText(value, r->min, r->max, r->def);
    if (r->max < 100)
      *r->var8 = (uint8_t)n;
    else
      *r->var16 = (uint16_t)n;
  }
}

// Must choose between var8 and var16 exactly as ReadFormatTables does, or it would read through
// the pointer that the row leaves null.
void WriteFormatTables(ProfileHandle *store, const char *section, const FormatFlagKey *flags,
                       const FormatIntKey *ints) {
  for (const FormatFlagKey *r = flags; r && r->var; r++)
    SettingsStore.writeString(store, r == flags ? section : "", r->key, FlagText(*r->var));
  for (const FormatIntKey *r = ints; r && (r->var8 || r->var16); r++)
    WriteNumber(store, r == ints ? section : "", r->key,
                r->max < 100 ? (unsigned)*r->var8 : (unsigned)*r->var16);
}

// ---- settings defined here -------------------------------------------------------

int32_t ToolBar, StatusBar, ToolBarCheck, ToolBar1Line, FunctionKey, PrLineStatus;
int32_t ToolBarIconName, StatusPosNormal;
int32_t RestoreWindow, IconTopMost, FrameMax, MdiScrollBar, ReplaceSpaceSkip;
int32_t ResidentBV, AppMaxHideCaption, LoadLastFile, FreeReadSize;
int32_t TitlePath, CursorTypeDos, RestoreChildWindow, ChildMax, RestoreCursor;
int32_t CursorUnderline, Delete0ByteFile, IgnoreMenuKey, FlashLess, SmallReturn;
// OpenWidth and OpenHeight hold 0 when no usable value was given, since 0 lies below the minimums
// of their rows (20 and 5).
int32_t TextOutNoR, OpenWidth, OpenHeight, Mark2DotPlus;
int32_t UpDownLine, ScrollMargin, ScrollMargin2, JumpScroll, JumpLineNotMove;
int32_t HighScroll, HighScrollTime, HighScrollTimeUp, RuleScale, StatusKanjiCode;
int32_t ClickStartSelect, StringDragDrop, ClickXToLeft, DragMove, DragRightButton;
int32_t MouseIBEAM, AutoScrollTime1, AutoScrollTime2, WheelScroll;
int32_t ExtOpenDialog, OpenCurDir, fOpenDlgSmall, IMEOffFileDlg, QueryDelPreView;
int32_t FileManIcon;
char OpenType[MODE_OPEN_TYPE_SIZE];
char FileManName[MODE_FILE_NAME_SIZE];
int32_t AlwaysWinAutoMove, AlwaysWinPrint, AutoPreView, AlwaysWinAutoNew;
// After ReadModeSection the two Dot values are never 0; that function replaces a 0 with a fixed
// distance.
int32_t AlwaysWin, AlwaysWinxDot, AlwaysWinyDot, AlwaysWinPos;
int32_t APVleft, APVtop, APVright, APVbottom;
int32_t TrackPopup, PulldownMenuKey, FontListTate, FontListPro, ATOK10, IMEOffExit;
int32_t Rule;
int32_t ZenHanDigit, ZenHanAlpha, ZenHanKigou, ZenHanKana, ZenHanSpace;
char TagDirectory[MODE_FILE_NAME_SIZE], IncludeDir[MODE_FILE_NAME_SIZE];
char ShortFile[MODE_SHORT_FILES][MODE_FILE_NAME_SIZE];
char HelpFile[MODE_HELP_FILES][MODE_FILE_NAME_SIZE];
char UserHelp[MODE_USER_HELPS][MODE_FILE_NAME_SIZE];
char MacroDir[MODE_FILE_NAME_SIZE], WallPaper[MODE_FILE_NAME_SIZE];
// The keys count from 1 and the arrays from 0: DicEng1, DicType1 and DicFile1 all fill element 0.
int32_t DicEng[MODE_DICTIONARIES], DicIdiom1, DicType[MODE_DICTIONARIES];
char DicFile[MODE_DICTIONARIES][MODE_FILE_NAME_SIZE];
int32_t UndoBufSize;
int32_t TextBuffer;

// Held as edges here but stored as left, top, width and height. All zeros means that there is no
// saved place.
ModeRect FrameWindowRect;
// Filled from the hex digits of BVMODE2; like ModeBits, it is read by ReadModeSection but not
// stored by WriteModeSection.
uint32_t ModeBits2;

// ---- the Mode tables ---------------------------------------------------------------

// Columns: key, variable, default.
const ProfileFlagKey ModeFlagKeys[] = {
    {"ToolBar", &ToolBar, 1},                   {"StatusBar", &StatusBar, 1},
    {"TitlePath", &TitlePath, 1},               {"ShiftSelect", &ShiftSelect, 0},
    {"CursorTypeDos", &CursorTypeDos, 1},       {"ClickStartSelect", &ClickStartSelect, 1},
    {"RestoreChildWindow", &RestoreChildWindow, 1}, {"ChildMax", &ChildMax, 1},
    {"RestoreWindow", &RestoreWindow, 1},       {"ExtOpenDialog", &ExtOpenDialog, 1},
    {"UpDownLine", &UpDownLine, 1},             {"RestoreCursor", &RestoreCursor, 1},
    {"QueryOpenNew", &QueryOpenNew, 1},         {"Backup", &Backup, 0},
    {"BackupDelSave", &BackupDelSave, 1},       {"BackupDelClose", &BackupDelClose, 1},
    {"QueryOpenBinary", &QueryOpenBinary, 1},   {"FileManIcon", &FileManIcon, 1},
    {"IconTopMost", &IconTopMost, 1},           {"FrameMax", &FrameMax, 0},
    {"CursorUnderline", &CursorUnderline, 0},   {"ToolBarCheck", &ToolBarCheck, 0},
    {"FileClose", &FileClose, 0},               {"StringDragDrop", &StringDragDrop, 1},
    {"ModifyResetSave", &ModifyResetSave, 0},   {"MdiScrollBar", &MdiScrollBar, 0},
    {"OpenCurDir", &OpenCurDir, 1},             {"fOpenDlgSmall", &fOpenDlgSmall, 0},
    {"IMEOffFileDlg", &IMEOffFileDlg, 1},       {"IMEOffExit", &IMEOffExit, 1},
    {"Delete0ByteFile", &Delete0ByteFile, 0},   {"ToolBar1Line", &ToolBar1Line, 1},
    {"TrackPopup", &TrackPopup, 1},             {"FlashLess", &FlashLess, 1},
    {"CFuncNoArg", &CFuncNoArg, 0},             {"CompareSp2", &CompareSp2, 0},
    {"ReplaceSel", &ReplaceSel, 1},             {"ReplaceSpaceSkip", &ReplaceSpaceSkip, 0},
    {"IgnoreMenuKey", &IgnoreMenuKey, 0},       {"FunctionKey", &FunctionKey, 1},
    {"PrLineStatus", &PrLineStatus, 0},         {"AlwaysWinAutoMove", &AlwaysWinAutoMove, 1},
    {"ResidentBV", &ResidentBV, 0},             {"AlwaysWinPrint", &AlwaysWinPrint, 0},
    {"FileUsedOtherApp", &FileUsedOtherApp, 1}, {"AutoPreView", &AutoPreView, 1},
    {"QueryDelPreView", &QueryDelPreView, 1},   {"SmallReturn", &SmallReturn, 0},
    {"TextOutNoR", &TextOutNoR, 1},             {"AlwaysWinAutoNew", &AlwaysWinAutoNew, 1},
    {"FontListTate", &FontListTate, 1},         {"FontListPro", &FontListPro, 0},
    {"RuleProtect", &RuleProtect, 0},           {"AutoKanjiCode", &AutoKanjiCode, 1},
    {"PulldownMenuKey", &PulldownMenuKey, 1},   {"AppMaxHideCaption", &AppMaxHideCaption, 0},
    {"ATOK10", &ATOK10, 0},                     {"BlockCopyReset", &BlockCopyReset, 1},
    {"ToolBarIconName", &ToolBarIconName, 0},   {"ClickXToLeft", &ClickXToLeft, 1},
    {"DicEng1", &DicEng[0], 1},                 {"DicEng2", &DicEng[1], 1},
    {"DicEng3", &DicEng[2], 1},                 {"DicEng4", &DicEng[3], 1},
    {"DicEng5", &DicEng[4], 1},                 {"DicIdiom1", &DicIdiom1, 1},
    {"JumpLineNotMove", &JumpLineNotMove, 0},   {"ZenHanDigit", &ZenHanDigit, 1},
    {"ZenHanAlpha", &ZenHanAlpha, 1},           {"ZenHanKigou", &ZenHanKigou, 1},
    {"ZenHanKana", &ZenHanKana, 1},             {"ZenHanSpace", &ZenHanSpace, 1},
    {"StatusPosNormal", &StatusPosNormal, 0},   {"", nullptr, 0},
};
// A row added or removed has to be counted here as well, so a row lost by accident stops the
// build.
static_assert(sizeof ModeFlagKeys / sizeof ModeFlagKeys[0] == 73 + 1, "73 flags and the end");

// Columns: key, variable, minimum, maximum, default.
const ProfileIntKey ModeIntKeys[] = {
    {"ScrollMargin", &ScrollMargin, 0, 9, 0},
    {"ScrollMargin2", &ScrollMargin2, 0, 9, 3},
    {"OpenReadSize", &OpenReadSize, 0, 9999, 0},
    {"JumpScroll", &JumpScroll, 0, 100, 0},
    {"FreeReadSize", &FreeReadSize, 0, 9999, 0},
    {"Backupn", &Backupn, 0, 9, 1},
    {"BackupCount", &BackupCount, 0, 9999, 1000},
    {"BackupSec", &BackupSec, 0, 9999, 30},
    {"BackupMin", &BackupMin, 0, 9999, 5},
    {"UndoBufSize", &UndoBufSize, 0, 999, 256},
    {"TextBuffer", &TextBuffer, 0, 9999, 2048},
    {"Rule", &Rule, 0, 2, 0},
    {"LoadLastFile", &LoadLastFile, 0, 2, 0},
    {"DragMove", &DragMove, 0, 1, 1},
    {"DragRightButton", &DragRightButton, 0, 2, 2},
    {"MouseIBEAM", &MouseIBEAM, 0, 1, 0},
    {"OpenWidth", &OpenWidth, 20, 999, 0},
    {"OpenHeight", &OpenHeight, 5, 999, 0},
    {"HighScroll", &HighScroll, 1, 4, 2},
    {"HighScrollTime", &HighScrollTime, 0, 9999, 2000},
    {"HighScrollTimeUp", &HighScrollTimeUp, 0, 9999, 300},
    {"RuleScale", &RuleScale, 1, 10, 5},
    {"AlwaysWin", &AlwaysWin, 1, 4, 2},
    {"AlwaysWinxDot", &AlwaysWinxDot, 0, 2000, 0},
    {"AlwaysWinyDot", &AlwaysWinyDot, 0, 2000, 0},
    {"AlwaysWinPos", &AlwaysWinPos, 101, 104, 101},
    {"APVleft", &APVleft, 0, 2000, 0},
    {"APVtop", &APVtop, 0, 2000, 0},
    {"APVright", &APVright, 0, 2000, 0},
    {"APVbottom", &APVbottom, 0, 2000, 0},
    {"MarkSaveSize", &MarkSaveSize, 0, 9999, 1000},
    {"Mark2DotPlus", &Mark2DotPlus, 0, 48, 0},
    {"AutoScrollTime1", &AutoScrollTime1, 0, 32000, 4000},
    {"AutoScrollTime2", &AutoScrollTime2, 0, 32000, 8000},
    {"StatusKanjiCode", &StatusKanjiCode, 0, 3, 0},
    {"DicType1", &DicType[0], 0, 4, 0},
    {"DicType2", &DicType[1], 0, 4, 0},
    {"DicType3", &DicType[2], 0, 4, 0},
    {"DicType4", &DicType[3], 0, 4, 0},
    {"DicType5", &DicType[4], 0, 4, 0},
    {"WheelScroll", &WheelScroll, 0, 9, 2},
    {"", nullptr, 0, 0, 0},
};
static_assert(sizeof ModeIntKeys / sizeof ModeIntKeys[0] == 41 + 1, "41 integers and the end");

// Columns: key, buffer, size.  BackupDir and SwapDir have longer buffers of
// their own; the table holds their values to its sizes (a longer value is
// refused, see ReadTextSetting).
const ProfileTextKey ModeTextKeys[] = {
    {"KeyWordFile", KeyWordFile, 128},     {"KeyWordFile2", KeyWordFile2, 128},
    {"KeyWordFile3", KeyWordFile3, 128},   {"BackupDir", BackupDir, 64},
    {"WallPaper", WallPaper, 128},         {"Help0", HelpFile[0], 128},
    {"Help1", HelpFile[1], 128},           {"Help2", HelpFile[2], 128},
    {"Help3", HelpFile[3], 128},           {"Help4", HelpFile[4], 128},
    {"EUCDrive", EUCDrive, 5},             {"OpenType", OpenType, 60},
    {"TagDirectory", TagDirectory, 128},   {"SwapDir", SwapDir, 128},
    {"IncludeDir", IncludeDir, 128},       {"ListUserString", ListUserString, 64},
    {"ShortFile1", ShortFile[0], 128},     {"ShortFile2", ShortFile[1], 128},
    {"ShortFile3", ShortFile[2], 128},     {"UserHelp1", UserHelp[0], 128},
    {"UserHelp2", UserHelp[1], 128},       {"UserHelp3", UserHelp[2], 128},
    {"FileManName", FileManName, 128},     {"MacroDir", MacroDir, 128},
    {"TopKinsoku", TopKinsokuText, 161},   {"BottomKinsoku", BottomKinsokuText, 161},
    {"DicFile1", DicFile[0], 128},         {"DicFile2", DicFile[1], 128},
    {"DicFile3", DicFile[2], 128},         {"DicFile4", DicFile[3], 128},
    {"DicFile5", DicFile[4], 128},         {"", nullptr, 0},
};
// A new text row also needs an entry at the same position in ModeTextBufferSizes.
static_assert(sizeof ModeTextKeys / sizeof ModeTextKeys[0] == 31 + 1, "31 texts and the end");

// The buffer behind each text row, for invariant (4).
static const size_t ModeTextBufferSizes[] = {
    sizeof KeyWordFile, sizeof KeyWordFile2, sizeof KeyWordFile3, sizeof BackupDir,
    sizeof WallPaper, sizeof HelpFile[0], sizeof HelpFile[1], sizeof HelpFile[2],
    sizeof HelpFile[3], sizeof HelpFile[4], sizeof EUCDrive, sizeof OpenType,
    sizeof TagDirectory, sizeof SwapDir, sizeof IncludeDir, sizeof ListUserString,
    sizeof ShortFile[0], sizeof ShortFile[1], sizeof ShortFile[2], sizeof UserHelp[0],
    sizeof UserHelp[1], sizeof UserHelp[2], sizeof FileManName, sizeof MacroDir,
    sizeof TopKinsokuText, sizeof BottomKinsokuText, sizeof DicFile[0], sizeof DicFile[1],
    sizeof DicFile[2], sizeof DicFile[3], sizeof DicFile[4],
};
// Only the number of entries is checked. The sizes are matched to the rows by position, so two
// entries in the wrong order would make ModeTablesCheck compare a row with another row's buffer.
static_assert(sizeof ModeTextBufferSizes / sizeof ModeTextBufferSizes[0] == 31,
              "one buffer size per text row");

// The keys kept by hand, after the tables.
static const char *const ModeHandKeys[] = {"Share", "BVMODE", "BVMODE2", "FrameWindowPos"};

// Compares the case exactly, unlike SameKey, and gives null for a key that is not in the integer
// table. The row returned belongs to the constant table and must not be freed.
const ProfileIntKey *ModeIntKeyOf(const char *key) {
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++)
    if (std::strcmp(r->key, key) == 0) return r;
  return nullptr;
}

// Until section Mode is read (and when start-up finds no profile to read it
// from), every flag and integer of the tables holds its default.
[[maybe_unused]] static const int DefaultsApplied =
    (ReadProfileTables(nullptr, "", ModeFlagKeys, ModeIntKeys, nullptr), 1);

// ---- section Mode ------------------------------------------------------------------

const char TopKinsokuDefault[] =
    "、。，．？！）〕］｝〉》」』】､｡,.?!)]}｣ﾞﾟ";
const char BottomKinsokuDefault[] = "（〔［｛〈《「『【([{｢";

// Any number other than 1 or 2, and an empty text, gives mode 0.
static int32_t ShareFromText(const char *text) {
  int32_t n = ParseDecimal(text);
  return n == 1 ? 0x20 : n == 2 ? 0x10 : 0;
}
// The inverse of ShareFromText. An unknown number in the file is not kept: "7" is read as mode 0
// and written back as "0".
static const char *ShareText(int32_t mode) {
  return mode == 0x20 ? "1" : mode == 0x10 ? "2" : "0";
}

// Right and bottom edges lie outside the rectangle, so two that only touch do not intersect:
// 0..100 and 100..200 fail on 100 < 100. The first line refuses empty or inverted rectangles,
// which could otherwise pass the overlap test.
static bool Intersects(const ModeRect &a, const ModeRect &b) {
  return a.left < a.right && a.top < a.bottom && b.left < b.right && b.top < b.bottom &&
         a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// "left top width height", blanks or tabs between; numbers missing at the
// end leave their fields alone.  A rectangle off the desktop or without
// width or height is no saved place at all.
static void FrameRectFromText(const char *text) {
  char buf[VALUE_SIZE];
  std::snprintf(buf, sizeof buf, "%s", text);
  int32_t n[4];
  int count = 0;
  for (char *p = buf; *p && count < 4;) {
    while (IsBlank(*p)) p++;
    // Blanks at the end of the text would otherwise count as one more number, read as 0.
    if (!*p) break;
    // ParseDecimal does not report where it stopped, so the next line steps over the rest of the
    // word, including any characters that are not digits.
    n[count++] = ParseDecimal(p);
    while (*p && !IsBlank(*p)) p++;
  }
  // "100 50 640 480" gives left 100, top 50, right 740 and bottom 530. Left and top must be set
  // first, because the width and height are added to them.
  if (count > 0) FrameWindowRect.left = n[0];
  if (count > 1) FrameWindowRect.top = n[1];
  // The sum is formed in 64 bits because two large numbers from the file could overflow a 32-bit
  // signed addition, which is undefined.
  if (count > 2) FrameWindowRect.right = (int32_t)((int64_t)FrameWindowRect.left + n[2]);
  if (count > 3) FrameWindowRect.bottom = (int32_t)((int64_t)FrameWindowRect.top + n[3]);
  ModeRect desk;
  PlatformDesktopRect(&desk);
  // With only "100 50" and a rectangle still all zeros, right stays 0 and is below left, so the
  // test fails and the place is cleared. A place on a desktop area that is no longer there is
  // cleared in the same way.
  if (!Intersects(FrameWindowRect, desk) || FrameWindowRect.right == FrameWindowRect.left ||
      FrameWindowRect.bottom == FrameWindowRect.top)
    FrameWindowRect = ModeRect();
}

// The tables must be read first: they name section Mode for the hand keys, which pass "", and they
// set RestoreWindow, which is tested below.
void ReadModeSection(ProfileHandle *store) {
  ReadProfileTables(store, "Mode", ModeFlagKeys, ModeIntKeys, ModeTextKeys);
  char value[VALUE_SIZE];
  SettingsStore.readString(store, "", "Share", value, VALUE_SIZE);
  ShareMode = ShareFromText(value);
  SettingsStore.readString(store, "", "BVMODE", value, VALUE_SIZE);
  ModeBits = ParseHexWord(value);
  SettingsStore.readString(store, "", "BVMODE2", value, VALUE_SIZE);
  ModeBits2 = ParseHexWord(value);
  // With RestoreWindow off, the stored position is not even read and FrameWindowRect keeps what it
  // held.
  if (RestoreWindow) {
    SettingsStore.readString(store, "", "FrameWindowPos", value, VALUE_SIZE);
    FrameRectFromText(value);
  }
  // A missing key and a written 0 look the same by now, so neither distance can be set to 0 from
  // the file. The replacement is stored as an ordinary value at the next write.
  if (AlwaysWinxDot == 0) AlwaysWinxDot = 100;
  if (AlwaysWinyDot == 0) AlwaysWinyDot = 50;
  // The buffer is empty when the key gave no text, but also when ReadTextSetting refused one that
  // was too long; both cases end with the default set. sizeof copies the terminating zero along.
  if (!TopKinsokuText[0]) std::memcpy(TopKinsokuText, TopKinsokuDefault, sizeof TopKinsokuDefault);
  if (!BottomKinsokuText[0])
    std::memcpy(BottomKinsokuText, BottomKinsokuDefault, sizeof BottomKinsokuDefault);
}
static_assert(sizeof TopKinsokuDefault <= KINSOKU_TEXT_SIZE &&
                  sizeof BottomKinsokuDefault <= KINSOKU_TEXT_SIZE,
              "the default line-break sets fit their buffers");

// Opens and closes nothing; the caller does that around the call. As in the reader, the tables go
// first so that "" means section Mode for the hand keys.
void WriteModeSection(ProfileHandle *store) {
  WriteProfileTables(store, "Mode", ModeFlagKeys, ModeIntKeys, ModeTextKeys);
  SettingsStore.writeString(store, "", "Share", ShareText(ShareMode));
  const ModeRect &r = FrameWindowRect;
  char text[64];
  // Turns the edges back into width and height, subtracting in 64 bits. The cleared rectangle is
  // written as "0 0 0 0", which the reader again takes as no saved place. Four numbers of up to 11
  // characters, three blanks and the terminator need 48 bytes.
  std::snprintf(text, sizeof text, "%d %d %d %d", (int)r.left, (int)r.top,
                (int)((int64_t)r.right - r.left), (int)((int64_t)r.bottom - r.top));
  SettingsStore.writeString(store, "", "FrameWindowPos", text);
}

// ---- the check -------------------------------------------------------------------

static bool SameKey(const char *a, const char *b) {
  // Folds only the ASCII letters a to z, so "share" and "Share" count as one key.
  for (; *a && *b; a++, b++) {
    char x = *a >= 'a' && *a <= 'z' ? (char)(*a - 0x20) : *a;
    char y = *b >= 'a' && *b <= 'z' ? (char)(*b - 0x20) : *b;
    if (x != y) return false;
  }
  // At least one text has ended here; they are equal only when both have, so "Help" does not match
  // "Help0".
  return *a == *b;
}

// The keys of section Mode in order, as the profile engine compares them.
static int ModeKeys(const char **out, int max) {
  // Gathers table keys and hand keys into one list so that ModeTablesCheck finds a duplicate
  // across them too. The pointers refer to the constant tables, and filling stops silently at max.
  int n = 0;
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var && n < max; r++) out[n++] = r->key;
  for (const ProfileIntKey *r = ModeIntKeys; r->var && n < max; r++) out[n++] = r->key;
  for (const ProfileTextKey *r = ModeTextKeys; r->buf && n < max; r++) out[n++] = r->key;
  for (const char *k : ModeHandKeys)
    if (n < max) out[n++] = k;
  return n;
}

// Gives the number of the first broken invariant as listed at the top of the file, or 0 when all
// hold. Invariant 2 is tested last, so another fault hides a duplicate key.
int ModeTablesCheck() {
  int i = 0;
  for (const ProfileFlagKey *r = ModeFlagKeys; r->var; r++)
    if (!r->key[0]) return 1;
    else if (r->def > 1) return 3;
  for (const ProfileIntKey *r = ModeIntKeys; r->var; r++)
    if (!r->key[0]) return 1;
    else if (r->min > r->max) return 3;
  // The index i moves in step with the row, since ModeTextBufferSizes has no keys of its own to
  // look up.
  for (const ProfileTextKey *r = ModeTextKeys; r->buf; r++, i++)
    if (!r->key[0]) return 1;
    else if (r->size == 0 || r->size > ModeTextBufferSizes[i]) return 4;
  // Must hold every key, 149 at present (73 + 41 + 31 + 4); keys past the end would drop out of
  // the duplicate test without notice.
  const char *keys[200];
  int n = ModeKeys(keys, 200);
  for (int a = 0; a < n; a++)
    for (int b = a + 1; b < n; b++)
      if (SameKey(keys[a], keys[b])) return 2;
  return 0;
}
