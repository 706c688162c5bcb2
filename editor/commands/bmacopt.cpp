// bmacopt -- the editor options of the macro language: every "@" variable
// that reads and sets one setting of section Mode or a start-up flag.  The
// settings stay with their owners (mode.h lists them); each handler is one
// line over the owner's variable, through the common rules of bmacvar.h, so
// what a macro stores is written at exit like any other setting.
//
// Invariants:
//  1. A refused assignment (16, 18) leaves the setting as it was.
//  2. An option with an effect acts only when the value changes.
#include <cstring>

#include "editor/commands/bmacvar.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/search/list.h"
#include "editor/search/listcmd.h"
#include "editor/store/dlghelp.h"
#include "editor/store/document.h"
#include "editor/store/letter.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"

MODULE_ID("bmacopt", 1);

// Truth options that are only stored.
#define TRUTH_OPTIONS(X) \
  X(RestoreChildVar, RestoreChildWindow) X(ZoomChildVar, ChildMax) X(OpenDialogExVar, ExtOpenDialog) \
  X(RestoreFrameVar, RestoreWindow) X(RestoreCursorPosVar, RestoreCursor) \
  X(QOpenBinaryVar, QueryOpenBinary) X(QOpenNewVar, QueryOpenNew) X(FileManIconicVar, FileManIcon) \
  X(TopMostIconVar, IconTopMost) X(AutoBackupVar, Backup) X(AutoBackupDelSaveVar, BackupDelSave) \
  X(AutoBackupDelCloseVar, BackupDelClose) X(UpdateVersionVar, UpdateVersion) \
  X(UpdateTimeVar, UpdateTime) X(ShiftMoveSelectVar, ShiftSelect) X(DragSelectVar, ClickStartSelect) \
  X(UpDownSelectLineVar, UpDownLine) X(DragMoveVar, DragMove) X(StringDragDropVar, StringDragDrop) \
  X(MouseIbeamVar, MouseIBEAM) X(ModifyResetSaveVar, ModifyResetSave) X(MdiScrollBarVar, MdiScrollBar) \
  X(OpenCurrentVar, OpenCurDir) X(Delete0ByteFileVar, Delete0ByteFile) \
  X(ImeOffFileDialogVar, IMEOffFileDlg) X(ImeOffBvEndVar, IMEOffExit) X(TrackPopupNoLeftVar, TrackPopup) \
  X(ToolListMiscDocVar, AlwaysWinAutoMove) X(ToolListAutoUpdateVar, AlwaysWinAutoNew) \
  X(RuleProtectVar, RuleProtect) X(BlockCopyResetVar, BlockCopyReset) \
  X(JumpLineNotMoveVar, JumpLineNotMove) X(DictionaryIdiomVar, DicIdiom1) \
  X(TextCompareIgnoreSpVar, CompareSp2)
#define TRUTH_HANDLER(fn, var) \
  MacroValue fn(int op) { return MacroTruth(op, &var); }
TRUTH_OPTIONS(TRUTH_HANDLER)

// Numbers with their ranges.
#define NUMBER_OPTIONS(X) \
  X(LoadLastFileVar, LoadLastFile, 0, 2) X(ScrollMarginVar, ScrollMargin, 0, 9) \
  X(ScrollMargin2Var, ScrollMargin2, 0, 9) X(OpenReadSizeVar, OpenReadSize, 0, 9999) \
  X(OpenReadOnlyVar, OpenReadOnlyMode, 0, 2) X(JumpScrollLineVar, JumpScroll, 0, 100) \
  X(FreeReadSizeVar, FreeReadSize, 0, 9999) X(BackupNVar, Backupn, 0, 9) \
  X(AutoBackupCountVar, BackupCount, 0, 9999) X(AutoBackupSecVar, BackupSec, 0, 9999) \
  X(AutoBackupMinVar, BackupMin, 0, 9999) X(WorkBufferVar, TextBuffer, 0, 9999) \
  X(RuleTypeVar, Rule, 0, 2) X(DragRightButtonVar, DragRightButton, 0, 2) \
  X(OpenHeightVar, OpenHeight, 0, 999) X(OpenWidthVar, OpenWidth, 0, 999) \
  X(HighScrollVar, HighScroll, 1, 4) X(HighScrollTimeVar, HighScrollTime, 0, 9999) \
  X(HighScrollTimeUpVar, HighScrollTimeUp, 0, 9999) X(WheelScrollVar, WheelScroll, 0, 9)
#define NUMBER_HANDLER(fn, var, min, max) \
  MacroValue fn(int op) { return MacroNumber(op, &var, min, max); }
NUMBER_OPTIONS(NUMBER_HANDLER)

// Texts: the buffer's size is the limit (the text must be shorter); the
// directories read with '\' separators.
#define TEXT_OPTIONS(X) \
  X(EucDriveVar, EUCDrive, MODE_EUC_DRIVE_SIZE, false) X(InitOpenFileVar, OpenType, MODE_OPEN_TYPE_SIZE, false) \
  X(TagDirVar, TagDirectory, MODE_FILE_NAME_SIZE, true) X(SwapDirVar, SwapDir, MODE_FILE_NAME_SIZE, true) \
  X(IncludeDirVar, IncludeDir, MODE_FILE_NAME_SIZE, true)
#define TEXT_HANDLER(fn, buf, size, path) \
  MacroValue fn(int op) { return MacroTextVar(op, buf, size, path); }
TEXT_OPTIONS(TEXT_HANDLER)

// BackupDir's buffer is longer than the setting it mirrors: the setting's 64.
enum { BACKUP_DIR_LIMIT = 64 };
MacroValue BackupDirVar(int op) { return MacroTextVar(op, BackupDir, BACKUP_DIR_LIMIT, true); }

MacroValue ListUserStringVar(int op) {
  MacroValue v = MacroTextVar(op, ListUserString, LIST_USER_STRING_SIZE, false);
  if (op && MacroFits(LIST_USER_STRING_SIZE)) ListUserReset();
  return v;
}

MacroValue WallPaperVar(int op) {
  MacroValue v = MacroTextVar(op, WallPaper, MODE_FILE_NAME_SIZE, false);
  if (op && MacroFits(MODE_FILE_NAME_SIZE)) SetBackgroundBitmap(WallPaper);
  return v;
}

MacroValue ModeAllSaveVar(int op) {
  if (op) MacroViewHook.modeAllSave(1, MacroVarValue() != 0);
  return MacroViewHook.modeAllSave(0, 0) ? -1 : 0;
}

// A truth with an effect: the effect runs when the stored value changed.
static bool Changed(int op, int32_t *var) {
  if (!op) return false;
  int32_t before = *var;
  MacroTruth(op, var);
  return *var != before;
}

static MacroValue CursorShape(int op, int32_t *var) {
  if (!op) return MacroTruth(0, var);
  int32_t want = MacroVarValue() != 0;
  if (want == *var) return 0;
  MacroVarSnapshot();
  *var = want;
  if (Document *doc = MacroVarDocument()) MacroVarInvalidate(doc);
  MacroVarUpdate();
  return 0;
}
MacroValue CursorTypeDosVar(int op) { return CursorShape(op, &CursorTypeDos); }
MacroValue CursorUnderLineVar(int op) { return CursorShape(op, &CursorUnderline); }

MacroValue MaxFrameHideTitleVar(int op) {
  if (Changed(op, &AppMaxHideCaption)) MacroViewHook.relayoutMaximised();
  return op ? 0 : MacroTruth(0, &AppMaxHideCaption);
}
MacroValue ToolBar1LineVar(int op) {
  if (Changed(op, &ToolBar1Line)) MacroViewHook.recreateBars();
  return op ? 0 : MacroTruth(0, &ToolBar1Line);
}
MacroValue TitleFullPathVar(int op) {
  if (Changed(op, &TitlePath)) MacroViewHook.retitleAll();
  return op ? 0 : MacroTruth(0, &TitlePath);
}

// @Share: 1 shared and kept open, 2 shared and closed after each read or
// write, 3 others may read, 4 nobody else.
enum { SHARE_DENY_WRITE = 0x20, SHARE_DENY_ALL = 0x10 };
MacroValue ShareVar(int op) {
  if (!op) {
    if (ShareMode == 0) return FileClose ? 2 : 1;
    return ShareMode == SHARE_DENY_WRITE ? 3 : ShareMode == SHARE_DENY_ALL ? 4 : 0;
  }
  int32_t v = 0;
  if (!MacroInRange(1, 4, &v)) return 0;
  ShareMode = v <= 2 ? 0 : v == 3 ? SHARE_DENY_WRITE : SHARE_DENY_ALL;
  if (v <= 2) FileClose = v == 2;
  return 0;
}
