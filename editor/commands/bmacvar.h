// bmacvar -- the macro host's variable families: the document settings
// (bmacdoc.cpp), the editor options (bmacopt.cpp) and the rest (bmacrest.cpp).
// Each handler is a small function over the variable of the module that owns
// it; this header gives them the run state of bmac.cpp and lists their rows
// of the symbol table.
#ifndef BV_COMMANDS_BMACVAR_H
#define BV_COMMANDS_BMACVAR_H

#include <cstdint>

#include "lib/bvcore.h"
#include "lib/hostrec.h"
#include "macro/bvmac.h"

struct Document;

// Flags of the rows (bvmac.h names them in full).
enum : uint32_t {
  RN = MSYM_GET_NUMBER, WN = MSYM_SET_NUMBER, RS = MSYM_GET_STRING, WS = MSYM_SET_STRING,
  PR = MSYM_CALL, AN = MSYM_NUMBER_ARG, AS = MSYM_STRING_ARG, AO = MSYM_IN_AUTOOPEN,
  AC = MSYM_IN_AUTOCLOSED, NA = MSYM_NOT_IN_AUTO,
};

// The run state of the call being served (bmac.cpp).
MacroValue MacroVarValue();      // the value assigned
MacroValue MacroVarArgument();   // the index or the string argument
Document *MacroVarDocument();    // MacroDocument
int MacroVarInAutoOpen();        // AutoOpen runs: fields change without repaint
void MacroVarRaise(int code);    // raises the error and ends the run
void MacroVarSnapshot();         // before a visible change (skipped in AutoOpen ..)
void MacroVarUpdate();           // after it
void MacroVarCommand(int id);    // runs a command on the target window
void MacroVarInvalidate(Document *doc);  // the document's windows, full repaint
MacroValue MacroVarText(const char *text);  // through the work buffer
MacroValue MacroVarPath(const char *path);  // likewise, '/' as '\'
// The text of an assigned string, or of a string argument.
const char *MacroVarString(MacroValue v);

// The common rules in one place: a truth reads -1/0 and stores 1 for any
// non-zero value; a number outside min..max raises 16; a text of size bytes
// or more raises 18.  Each returns the value read (op 0) or 0.
MacroValue MacroTruth(int op, int32_t *var);
MacroValue MacroNumber(int op, int32_t *var, int32_t min, int32_t max);
MacroValue MacroTextVar(int op, char *buf, int size, bool path);
// The assigned number within min..max: 1, or 0 with 16 raised.
int MacroInRange(int32_t min, int32_t max, int32_t *out);
// The assigned text fits size bytes: 1, or 0 with 18 raised.
int MacroFits(int size);
// The index argument within 1..count: index - 1, or -1 with 16 raised.
int MacroIndex(int count);

// The resident list's contents and edge stored without a panel (the
// defaults of residentListType and residentListEdge).
void MacroStoreListType(int type);
void MacroStoreListEdge(int edge);

// What the window layer does for these variables.  Entries may stay at
// their defaults: the variable is stored and nothing else happens.
struct MacroViewHooks {
  void (*retitleAll)() = DoesNothing;                  // Default: titles change at the next retitle
  void (*recreateBars)() = DoesNothing;                // Default: the bars keep their layout
  void (*relayoutMaximised)() = DoesNothing;           // Default: the frame keeps its layout
  int (*modeAllSave)(int set, int value) = DoesNothing;  // Default: reads 0
  void (*respace)(Document *doc) = DoesNothing;        // Default: the row height stays
  void (*barStyle)(int style) = DoesNothing;           // Default: the bars keep their style
  void (*relayStatusPanes)() = DoesNothing;            // Default: the panes keep their places
  int (*swapStatusPanes)(int v) = DoesNothing;         // Default: never swapped
  void (*fontSet)(Document *doc, const char *face, int height) = DoesNothing;  // Default: the font stays
  // The settings sets and files: 0 RegistryLoadNum, 1 RegistrySaveNum (set
  // stores value); the file names 0 profile, 1 format settings, 2 key file.
  int (*registrySet)(int which, int set, int value) = DoesNothing;  // Default: 0
  const char *(*settingsFile)(int which) = DoesNothing;            // Default: none
  // The find module (above this library).
  int (*findString)(const char *text, int down) = DoesNothing;  // Default: nothing found
  int (*replaceString)(const char *find, const char *with, int mode) = DoesNothing;  // Default: none
  void (*findAddString)(const char *text) = DoesNothing;       // Default: no history
  int (*findOption)(int which, int set, int value) = DoesNothing;  // Default: reads 0
  int (*replaceCount)() = DoesNothing;                          // Default: 0
  int (*wordAtCursor)(Document *doc, char *out, int size) = DoesNothing;  // Default: no word
  // FilePrintOK: the print dialog pressing OK by itself.
  void (*filePrint)(Document *doc) = DoesNothing;              // Default: nothing is printed
  // The resident list: its contents (RLIST_DOCUMENTS ..) and its edge
  // (RLIST_LEFT ..) set and the panel laid out again.
  void (*residentListType)(int type) = MacroStoreListType;  // Default: stored only
  void (*residentListEdge)(int edge) = MacroStoreListEdge;  // Default: stored only
  // The notification-area icon of the resident mode added (1) or removed (0).
  void (*taskBarIcon)(int on) = DoesNothing;  // Default: no icon
};
// findOption's which: Same1, Word, CaseSensitive, FromTop, GoBack, StopMark, Incremental.
enum { MACRO_FIND_OPTIONS = 7 };
#define MACRO_VIEW_HOOK_ROWS(X) \
  X(retitleAll, nullptr) \
  X(recreateBars, nullptr) \
  X(relayoutMaximised, nullptr) \
  X(modeAllSave, nullptr) \
  X(respace, nullptr) \
  X(barStyle, nullptr) \
  X(relayStatusPanes, nullptr) \
  X(swapStatusPanes, nullptr) \
  X(fontSet, nullptr) \
  X(registrySet, nullptr) \
  X(settingsFile, nullptr) \
  X(findString, nullptr) \
  X(replaceString, nullptr) \
  X(findAddString, nullptr) \
  X(findOption, nullptr) \
  X(replaceCount, nullptr) \
  X(wordAtCursor, nullptr) \
  X(filePrint, nullptr) \
  X(residentListType, nullptr) \
  X(residentListEdge, nullptr) \
  X(taskBarIcon, nullptr)
HOST_RECORD_DECLARE(MacroViewHooks, MacroViewHook)

#define MACRO_VAR_DECLARE(name, fn, flags) MacroValue fn(int op);

// The document settings, in their order (Width stands with the cursor's rows).
#define MACRO_DOC_ROWS(X) \
  X("TopLine", TopLineVar, RN | WN) X("LastLine", LastLineVar, RN) X("TextByte", TextByteVar, RN) \
  X("FileByte", FileByteVar, RN) X("Tab", TabVar, RN | WN | AO) \
  X("KeywordNum", KeywordNumVar, RN | WN | AO) X("AutoIndent", AutoIndentVar, RN | WN | AO) \
  X("PageLine", PageLineVar, RN | WN | AO) X("CnvTabSpace", CnvTabSpaceVar, RN | WN | AO) \
  X("ImeNextOpen", ImeNextOpenVar, RN | WN | AO) X("TextMode", TextModeVar, RN | WN | AO) \
  X("InterLine", InterLineVar, RN | WN) X("KinsokuTopCount", KinsokuTopCountVar, RN | WN | AO) \
  X("KinsokuBottomCount", KinsokuBottomCountVar, RN | WN | AO) X("StyleNo", StyleNoVar, RN | WN | AO) \
  X("KeyTouch", KeyTouchVar, RN | WN) X("EUC", EucVar, RN | WN | AO) \
  X("HelpFileName$", HelpFileNameVar, RS | WS | AN | AO) X("Caption$", CaptionVar, RS | WS | AN | AO) \
  X("DictionaryUse", DictionaryUseVar, RN | WN | AN | AO) \
  X("DictionaryUseAll", DictionaryUseAllVar, RN | WN | AO) \
  X("ReadOnly", ReadOnlyVar, RN | WN | AO) X("OverWriteMode", OverWriteModeVar, RN | WN | AO) \
  X("FreeCursor", FreeCursorVar, RN | WN | AO) X("Modify", ModifyVar, RN | WN) \
  X("NoLoadNoCnv", NoLoadNoCnvVar, RN | WN | AO) X("QChangeSave", QChangeSaveVar, RN | WN) \
  X("FillZenSp", FillZenSpVar, RN | WN | AO) X("DeleteLastSpace", DeleteLastSpaceVar, RN | WN | AO) \
  X("DeleteLastZSpace", DeleteLastZSpaceVar, RN | WN | AO) \
  X("DeleteLastTab", DeleteLastTabVar, RN | WN | AO) \
  X("CaptionIgnoreSp", CaptionIgnoreSpVar, RN | WN | AO) \
  X("PrintTab", PrintTabVar, RN | WN | AO) X("PrintReturn", PrintReturnVar, RN | WN | AO) \
  X("PrintFold", PrintFoldVar, RN | WN | AO) X("PrintWidthRule", PrintWidthRuleVar, RN | WN | AO) \
  X("PrintEOF", PrintEofVar, RN | WN | AO) X("PrintUnderEOF", PrintUnderEofVar, RN | WN | AO) \
  X("PrintModify", PrintModifyVar, RN | WN | AO) X("PrintString", PrintStringVar, RN | WN | AO) \
  X("PrintComment", PrintCommentVar, RN | WN | AO) X("PrintKeyword", PrintKeywordVar, RN | WN | AO) \
  X("PrintScreenLine", PrintScreenLineVar, RN | WN | AO) X("PrintPage", PrintPageVar, RN | WN | AO) \
  X("PrintCaption", PrintCaptionVar, RN | WN | AO) X("PrintZenSpace", PrintZenSpaceVar, RN | WN | AO) \
  X("PrintNumber", PrintNumberVar, RN | WN | AO) X("PrintStatusLine", PrintStatusLineVar, RN | WN | AO) \
  X("PrintRuler", PrintRulerVar, RN | WN | AO) X("PrintVScroll", PrintVScrollVar, RN | WN | AO) \
  X("PrintHScroll", PrintHScrollVar, RN | WN | AO) X("Wordwrap", WordwrapVar, RN | WN | AO) \
  X("KinsokuTop", KinsokuTopVar, RN | WN | AO) X("KinsokuBottom", KinsokuBottomVar, RN | WN | AO) \
  X("KinsokuReturn", KinsokuReturnVar, RN | WN | AO) \
  X("@PrintToolBar", PrintToolBarVar, RN | WN) X("@PrintStatusBar", PrintStatusBarVar, RN | WN) \
  X("@PrintToolList", PrintToolListVar, RN | WN) X("@DisableToolBarCheck", DisableToolBarCheckVar, RN | WN) \
  X("@StyleName$", StyleNameVar, RS | AN) X("@StyleComment$", StyleCommentVar, RS | AN) \
  X("@HelpFileName$", EditorHelpFileVar, RS | WS | AN) X("@UserHelpFileName$", UserHelpFileVar, RS | WS | AN) \
  X("@KeywordFile$", KeywordFileVar, RS | WS | AN) X("@ShortFileName$", ShortFileVar, RS | WS | AN) \
  X("@DictionaryFileName$", DictionaryFileVar, RS | WS | AN) \
  X("@DictionaryEnglish", DictionaryEnglishVar, RN | WN | AN) X("@KeywordReset", KeywordResetProc, PR)

// The editor options, in their order.
#define MACRO_OPTION_ROWS(X) \
  X("@RestoreChild", RestoreChildVar, RN | WN) X("@ZoomChild", ZoomChildVar, RN | WN) \
  X("@OpenDialogEx", OpenDialogExVar, RN | WN) X("@RestoreFrame", RestoreFrameVar, RN | WN) \
  X("@RestoreCursorPos", RestoreCursorPosVar, RN | WN) X("@QOpenBinary", QOpenBinaryVar, RN | WN) \
  X("@QOpenNew", QOpenNewVar, RN | WN) X("@FileManIconic", FileManIconicVar, RN | WN) \
  X("@TopMostIcon", TopMostIconVar, RN | WN) X("@AutoBackup", AutoBackupVar, RN | WN) \
  X("@AutoBackupDelSave", AutoBackupDelSaveVar, RN | WN) X("@AutoBackupDelClose", AutoBackupDelCloseVar, RN | WN) \
  X("@UpdateVersion", UpdateVersionVar, RN | WN) X("@UpdateTime", UpdateTimeVar, RN | WN) \
  X("@ShiftMoveSelect", ShiftMoveSelectVar, RN | WN) X("@DragSelect", DragSelectVar, RN | WN) \
  X("@UpDownSelectLine", UpDownSelectLineVar, RN | WN) X("@ModeAllSave", ModeAllSaveVar, RN | WN) \
  X("@DragMove", DragMoveVar, RN | WN) X("@StringDragDrop", StringDragDropVar, RN | WN) \
  X("@MouseIBEAM", MouseIbeamVar, RN | WN) X("@ModifyResetSave", ModifyResetSaveVar, RN | WN) \
  X("@MDIScrollBar", MdiScrollBarVar, RN | WN) X("@OpenCurrent", OpenCurrentVar, RN | WN) \
  X("@Delete0ByteFile", Delete0ByteFileVar, RN | WN) X("@ImeOffFileDialog", ImeOffFileDialogVar, RN | WN) \
  X("@ImeOffBVEnd", ImeOffBvEndVar, RN | WN) X("@TrackPopupNoLeft", TrackPopupNoLeftVar, RN | WN) \
  X("@ToolListMiscDoc", ToolListMiscDocVar, RN | WN) X("@ToolListAutoUpdate", ToolListAutoUpdateVar, RN | WN) \
  X("@RuleProtect", RuleProtectVar, RN | WN) X("@BlockCopyReset", BlockCopyResetVar, RN | WN) \
  X("@JumpLineNotMove", JumpLineNotMoveVar, RN | WN) X("@DictionaryIdiom", DictionaryIdiomVar, RN | WN) \
  X("@TextCompareIgnoreSp", TextCompareIgnoreSpVar, RN | WN) X("@CursorTypeDOS", CursorTypeDosVar, RN | WN) \
  X("@CursorUnderLine", CursorUnderLineVar, RN | WN) X("@MaxFrameHideTitle", MaxFrameHideTitleVar, RN | WN) \
  X("@ToolBar1Line", ToolBar1LineVar, RN | WN) X("@TitleFullPath", TitleFullPathVar, RN | WN) \
  X("@LoadLastFile", LoadLastFileVar, RN | WN) X("@ScrollMargin", ScrollMarginVar, RN | WN) \
  X("@ScrollMargin2", ScrollMargin2Var, RN | WN) X("@OpenReadSize", OpenReadSizeVar, RN | WN) \
  X("@OpenReadOnly", OpenReadOnlyVar, RN | WN) X("@JumpScrollLine", JumpScrollLineVar, RN | WN) \
  X("@FreeReadSize", FreeReadSizeVar, RN | WN) X("@BackupN", BackupNVar, RN | WN) \
  X("@AutoBackupCount", AutoBackupCountVar, RN | WN) X("@AutoBackupSec", AutoBackupSecVar, RN | WN) \
  X("@AutoBackupMin", AutoBackupMinVar, RN | WN) X("@WorkBuffer", WorkBufferVar, RN | WN) \
  X("@RuleType", RuleTypeVar, RN | WN) X("@DragRightButton", DragRightButtonVar, RN | WN) \
  X("@OpenHeight", OpenHeightVar, RN | WN) X("@OpenWidth", OpenWidthVar, RN | WN) \
  X("@HighScroll", HighScrollVar, RN | WN) X("@HighScrollTime", HighScrollTimeVar, RN | WN) \
  X("@HighScrollTimeUp", HighScrollTimeUpVar, RN | WN) X("@WheelScroll", WheelScrollVar, RN | WN) \
  X("@Share", ShareVar, RN | WN) X("@EUCDrive$", EucDriveVar, RS | WS) \
  X("@InitOpenFile$", InitOpenFileVar, RS | WS) X("@ListUserString$", ListUserStringVar, RS | WS) \
  X("@BackupDir$", BackupDirVar, RS | WS) X("@TagDir$", TagDirVar, RS | WS) X("@SwapDir$", SwapDirVar, RS | WS) \
  X("@IncludeDir$", IncludeDirVar, RS | WS) X("@WallPaper$", WallPaperVar, RS | WS)

MacroValue WidthVar(int op);
MACRO_DOC_ROWS(MACRO_VAR_DECLARE)
MACRO_OPTION_ROWS(MACRO_VAR_DECLARE)

#endif
