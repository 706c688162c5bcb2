// mode -- the settings tables: rows binding a settings key to a variable with
// its default (and, for integers, its range), the one reader and the one
// writer that walk a triple of such tables for a section, the narrower form of
// both for the format settings, and section "Mode" with its four keys kept by
// hand (Share, BVMODE, BVMODE2, FrameWindowPos).
//
// The editor-wide settings are plain variables.  Those whose owners live in
// this library or below it are theirs (the store's saving and loading
// options, the dispatcher's ShiftSelect, the search engine's keyword files
// and list settings, ...); the rest are defined here, grouped by what uses
// them, for their owners to take over.  The window layer above reads them
// from here: the dialogs and macro variables of this library need them too.
#ifndef BV_COMMANDS_MODE_H
#define BV_COMMANDS_MODE_H

#include <cstdint>

struct ProfileHandle;

// A table ends with a row whose variable pointer is null (key "").
struct ProfileFlagKey {
  const char *key;
  int32_t *var;
  uint16_t def;      // 0 or 1
};
struct ProfileIntKey {
  const char *key;
  int32_t *var;
  uint16_t min, max; // a number outside them reads as the default
  uint16_t def;      // may lie outside the range (OpenWidth)
};
struct ProfileTextKey {
  const char *key;
  char *buf;
  uint16_t size;     // bytes of buf, the terminating zero included
};

// The format settings' form: fields of a Document image.  A flag is a byte;
// an integer is a byte when its maximum is below 100, else 16-bit (var16).
struct FormatFlagKey {
  const char *key;
  uint8_t *var;
  uint8_t def;
};
struct FormatIntKey {
  const char *key;
  uint8_t *var8;     // set when max < 100
  uint16_t *var16;   // set when max >= 100
  uint16_t min, max, def;
};

// Fills the variables of the tables (any may be null) from one section,
// flags first, then integers, then texts: an empty or missing value gives
// the default, a flag is on only for "TRUE" in any case.  A text longer than
// its buffer is refused (ReadTextSetting).  A null store reads as a store
// without the section: every variable takes its default.
void ReadProfileTables(ProfileHandle *store, const char *section, const ProfileFlagKey *flags,
                       const ProfileIntKey *ints, const ProfileTextKey *texts);
// Writes them back: flags "TRUE"/"FALSE", integers "%u", texts as they are.
void WriteProfileTables(ProfileHandle *store, const char *section, const ProfileFlagKey *flags,
                        const ProfileIntKey *ints, const ProfileTextKey *texts);
void ReadFormatTables(ProfileHandle *store, const char *section, const FormatFlagKey *flags,
                      const FormatIntKey *ints);
void WriteFormatTables(ProfileHandle *store, const char *section, const FormatFlagKey *flags,
                       const FormatIntKey *ints);

// One text value into buf (size bytes with the terminator).  A value that
// does not fit is not cut (a cut path names another folder, and a cut that
// ends in a blank would read back shorter): buf becomes "" (the default of
// every text), a line "<store> <line>:<key> ..." goes to the start-up error
// log, and 0 is returned; else 1.  store names the file in that line.
int ReadTextSetting(ProfileHandle *h, const char *section, const char *key, char *buf, int size,
                    const char *store);
// The profile's name for those lines (the window layer sets it at start-up).
extern const char *ProfileStoreName;

// The value rules on their own: a flag text (default for ""), a decimal
// number as the integer rows parse it (leading blanks, a sign, digits up to
// the first other character; none gives 0; saturated far outside 32 bits),
// and a hexadecimal word (no prefix; no digit gives 0).
int ParseFlagText(const char *text, int def);
int32_t ParseDecimal(const char *text);
uint32_t ParseHexWord(const char *text);

// Section "Mode": the three tables, then Share, BVMODE, BVMODE2 and (with
// RestoreWindow on) FrameWindowPos, then the fixed defaults.  Start-up calls
// it before the frame exists; a null store gives every default.
void ReadModeSection(ProfileHandle *store);
// The tables, then Share and FrameWindowPos; BVMODE and BVMODE2 never.
void WriteModeSection(ProfileHandle *store);

// The default line-start and line-end character sets (TopKinsoku and
// BottomKinsoku; the print formats start from them too).
extern const char TopKinsokuDefault[];
extern const char BottomKinsokuDefault[];

extern const ProfileFlagKey ModeFlagKeys[];
extern const ProfileIntKey ModeIntKeys[];
extern const ProfileTextKey ModeTextKeys[];
// The integer row of a Mode key (for the spin buttons' ranges), null none.
const ProfileIntKey *ModeIntKeyOf(const char *key);

// 0 when the Mode tables are well formed: a non-empty key on every row
// before the end row, no key twice within the section, flag defaults 0 or 1,
// min <= max, text sizes above 0 and within their buffers.  Else the number
// of the rule broken (see mode.cpp).
int ModeTablesCheck();

// The settings store this library writes through.  The window layer installs
// its store (profile files or a registry set); until then, and for every
// entry left null, the profile engine is used directly.
struct SettingsStoreCalls {
  ProfileHandle *(*openRead)(const char *name);   // null: nothing to read
  ProfileHandle *(*openWrite)(const char *name);
  void (*readString)(ProfileHandle *h, const char *section, const char *key, char *out,
                     int size);
  void (*writeString)(ProfileHandle *h, const char *section, const char *key,
                      const char *value);
  int (*closeSave)(ProfileHandle *h, const char *name);  // 1 saved, 0 not
  void (*close)(ProfileHandle *h);
};
extern SettingsStoreCalls SettingsStore;
// Installs the non-null entries of *calls over the defaults (null: defaults).
void SetSettingsStore(const SettingsStoreCalls *calls);

// A rectangle in screen pixels, right and bottom exclusive.
struct ModeRect {
  int32_t left, top, right, bottom;
};
// The desktop window's rectangle (win32/ or posix/ side).
void PlatformDesktopRect(ModeRect *out);

// The hand-kept values of section Mode.
extern int32_t ShareMode;       // saveload.h: 0, 0x20 deny writing, 0x10 deny all
extern ModeRect FrameWindowRect;      // the frame's saved place; all zero: none (frame window)
extern uint32_t ModeBits;       // BVMODE (hooks.h), read only
extern uint32_t ModeBits2;      // BVMODE2, read only: bit 0x1 printing

// ---- settings defined here until their owners take them ---------------------
// Text sizes, the terminating zero included.
enum {
  MODE_FILE_NAME_SIZE = 128,   // every file and directory text of the table
  MODE_OPEN_TYPE_SIZE = 60,
  MODE_EUC_DRIVE_SIZE = 5,
  MODE_HELP_FILES = 5,
  MODE_SHORT_FILES = 3,
  MODE_USER_HELPS = 3,
  MODE_DICTIONARIES = 5,
};

// Tool bars and the status bar.
extern int32_t ToolBar, StatusBar, ToolBarCheck, ToolBar1Line, FunctionKey, PrLineStatus;
extern int32_t ToolBarIconName, StatusPosNormal;
// Frame window.
extern int32_t RestoreWindow, IconTopMost, FrameMax, MdiScrollBar, ReplaceSpaceSkip;
extern int32_t ResidentBV, AppMaxHideCaption, LoadLastFile, FreeReadSize;
// Document windows: titles, opening, caret, painting.
extern int32_t TitlePath, CursorTypeDos, RestoreChildWindow, ChildMax, RestoreCursor;
extern int32_t CursorUnderline, Delete0ByteFile, IgnoreMenuKey, FlashLess, SmallReturn;
extern int32_t TextOutNoR, OpenWidth, OpenHeight, Mark2DotPlus;
// Cursor movement, scrolling and the ruler.
extern int32_t UpDownLine, ScrollMargin, ScrollMargin2, JumpScroll, JumpLineNotMove;
extern int32_t HighScroll, HighScrollTime, HighScrollTimeUp, RuleScale, StatusKanjiCode;
// Mouse and drag and drop.
extern int32_t ClickStartSelect, StringDragDrop, ClickXToLeft, DragMove, DragRightButton;
extern int32_t MouseIBEAM, AutoScrollTime1, AutoScrollTime2, WheelScroll;
// File dialogs and the file manager.
extern int32_t ExtOpenDialog, OpenCurDir, fOpenDlgSmall, IMEOffFileDlg, QueryDelPreView;
extern int32_t FileManIcon;
extern char OpenType[MODE_OPEN_TYPE_SIZE];
extern char FileManName[MODE_FILE_NAME_SIZE];
// Resident list.
extern int32_t AlwaysWinAutoMove, AlwaysWinPrint, AutoPreView, AlwaysWinAutoNew;
extern int32_t AlwaysWin, AlwaysWinxDot, AlwaysWinyDot, AlwaysWinPos;
enum {
  RLIST_DOCUMENTS = 1,  // AlwaysWin: the documents being edited
  RLIST_RECENT = 2,     // the recently edited files
  RLIST_OUTLINE = 3,    // the result of the last outline list
  RLIST_FILES = 4,      // the files of a directory

  RLIST_LEFT = 101,     // AlwaysWinPos: the edge the panel docks at
  RLIST_TOP = 102,
  RLIST_RIGHT = 103,
  RLIST_BOTTOM = 104,
};
extern int32_t APVleft, APVtop, APVright, APVbottom;
// Menus, fonts, the input method.
extern int32_t TrackPopup, PulldownMenuKey, FontListTate, FontListPro, ATOK10, IMEOffExit;
// Editing: ruled lines, width conversions.
extern int32_t Rule;
extern int32_t ZenHanDigit, ZenHanAlpha, ZenHanKigou, ZenHanKana, ZenHanSpace;
// Tags and short-cut texts.
extern char TagDirectory[MODE_FILE_NAME_SIZE], IncludeDir[MODE_FILE_NAME_SIZE];
extern char ShortFile[MODE_SHORT_FILES][MODE_FILE_NAME_SIZE];
// Help, macros, the MDI background.
extern char HelpFile[MODE_HELP_FILES][MODE_FILE_NAME_SIZE];       // Help0..Help4
extern char UserHelp[MODE_USER_HELPS][MODE_FILE_NAME_SIZE];       // UserHelp1..3
extern char MacroDir[MODE_FILE_NAME_SIZE], WallPaper[MODE_FILE_NAME_SIZE];
// Dictionaries.
extern int32_t DicEng[MODE_DICTIONARIES], DicIdiom1, DicType[MODE_DICTIONARIES];
extern char DicFile[MODE_DICTIONARIES][MODE_FILE_NAME_SIZE];
// Kept only to be written back (the table keeps their keys alive).
extern int32_t UndoBufSize;
// Start-up: the text pool in kilobytes.
extern int32_t TextBuffer;

#endif
