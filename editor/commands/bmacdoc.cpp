// bmacdoc -- the document settings of the macro language: the format fields
// of the macro's document, and the editor-wide bar, help-file, keyword-file
// and format-setting variables beside them.
//
// Invariants:
//  1. Inside AutoOpen an assignment changes only the field: no refolding,
//     no repainting, so the document opens with it.
//  2. A value outside the field's range raises 16 and a text too long for
//     its buffer 18; the field keeps its value.
//  3. A display or refolding field assigned the value it has does nothing.
#include <cstdio>
#include <cstring>

#include "editor/commands/bmacvar.h"
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "editor/search/keyword.h"
#include "editor/search/listcmd.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/file.h"
#include "editor/store/fold.h"
#include "editor/store/geom.h"
#include "editor/store/rows.h"
#include "editor/store/save.h"
#include "lib/modid.h"

// Serves the macro language's reads and assignments of per-document format settings and of the
// bars, help files, keyword files and dictionaries. A handler gets op 0 for a read and non-zero
// for an assignment, whose value and index come from the run state behind bmacvar.h rather than as
// parameters. Most handlers pass a field's address to a shared helper chosen by what a change
// costs: store only, repaint, relayout, or refold. Where a change is visible, MacroVarSnapshot
// comes before the write and MacroVarUpdate after the last effect, so a new handler must keep that
// bracket.
MODULE_ID("bmacdoc", 1);

HOST_RECORD_DEFINE(MacroViewHooks, MacroViewHook, MACRO_VIEW_HOOK_ROWS)

namespace {

// Handlers use the result without a null test, so a document must be current whenever a document
// variable is served.
Document *Doc() { return MacroVarDocument(); }

// A byte field with its language offset (the language counts from 1 where
// the field counts from 0) and range in the language's values.
MacroValue ByteField(int op, uint8_t *field, int offset, int32_t min, int32_t max) {
  // With offset 1 and range 1..3 the field holds 0..2: assigning 3 stores 2, and reading it gives
  // 2 + 1 = 3. A refused value skips the store, since MacroInRange has already raised the error.
  if (!op) return *field + offset;
  int32_t v = 0;
  if (MacroInRange(min, max, &v)) *field = (uint8_t)(v - offset);
  return 0;
}

// Truths read as -1 and are stored as 1, so any non-zero assignment gives the same field value.
// There is no test for an unchanged value and no repaint of the text.
MacroValue TruthField(int op, uint8_t *field) {
  if (!op) return *field ? -1 : 0;
  MacroVarSnapshot();
  *field = MacroVarValue() != 0;
  MacroVarUpdate();
  return 0;
}

// Shown without refolding: a change is repainted in full.
MacroValue DisplayField(int op, uint8_t *field) {
  if (!op) return *field ? -1 : 0;
  uint8_t want = MacroVarValue() != 0;
  if (want == *field) return 0;
  MacroVarSnapshot();
  *field = want;
  // Only the repaint is skipped inside AutoOpen; the field has been written by then.
  if (!MacroVarInAutoOpen()) MacroVarInvalidate(Doc());
  MacroVarUpdate();
  return 0;
}

// A field the folding depends on: the document is refolded around the
// cursor's line (only the field inside AutoOpen).
void Refold(Document *doc, void (*set)(Document *, int32_t), int32_t value) {
  if (MacroVarInAutoOpen()) {
    set(doc, value);
    return;
  }
  // The order matters: the cursor's line is saved while the rows still follow the old folding,
  // then the field changes, the rows are rebuilt and the cursor is put back. Saving after the
  // setter or the refold would record a position in the wrong layout.
  MacroVarSnapshot();
  SaveCursorLine(doc);
  set(doc, value);
  RefoldDocument(doc);
  RestoreCursorLine(doc);
  MacroVarInvalidate(doc);
  MacroVarUpdate();
}

template <class T>
MacroValue RefoldNumber(int op, T *field, int offset, int32_t min, int32_t max) {
  if (!op) return *field + offset;
  int32_t v = 0;
  // A refused value and an unchanged one both leave here, so neither costs a refold.
  if (!MacroInRange(min, max, &v) || *field == (T)(v - offset)) return 0;
  // Refold takes a plain function pointer, and a lambda converts to one only without captures, so
  // the field's address travels in a static. It is set right before each call, and each T has its
  // own.
  static T *target;
  target = field;
  Refold(Doc(), [](Document *, int32_t n) { *target = (T)n; }, v - offset);
  return 0;
}
MacroValue RefoldTruth(int op, uint8_t *field) {
  if (!op) return *field ? -1 : 0;
  uint8_t want = MacroVarValue() != 0;
  if (want == *field) return 0;
  // Same device as in RefoldNumber: the static carries the address that the captureless lambda
  // cannot.
  static uint8_t *target;
  target = field;
  Refold(Doc(), [](Document *, int32_t n) { *target = (uint8_t)n; }, want);
  return 0;
}

// The window's geometry after a change of the bands or the number column.
void Relayout(Document *doc) {
  // Callers write their field first, so leaving early in AutoOpen loses only the new geometry and
  // the repaint.
  if (MacroVarInAutoOpen()) return;
  ComputeBandHeight(doc);
  RecalcWindowSize(doc);
  MacroVarInvalidate(doc);
}

}  // namespace

// ---- lines and sizes ---------------------------------------------------------

MacroValue TopLineVar(int op) {
  // Macros count rows from 1 and topRow from 0. Zero and negative values go to the first row.
  Document *doc = Doc();
  if (!op) return doc->topRow + 1;
  int32_t row = (int32_t)MacroVarValue() - 1;
  if (row < 0) row = 0;
  // Rows are loaded up to the target before the comparison, because totalRows may still grow. With
  // 100 rows in the end, 100 becomes row 99 and is accepted, while 101 becomes row 100 and is
  // ignored without an error.
  EnsureRowsLoaded(doc, row);
  if ((uint32_t)row >= doc->totalRows) return 0;
  MacroVarSnapshot();
  doc->topRow = row;
  MacroVarInvalidate(doc);
  MacroVarUpdate();
  return 0;
}
// This and the next two variables have only a read flag in their table rows, so op is not looked
// at.
MacroValue LastLineVar(int) { return Doc()->totalRows; }
MacroValue TextByteVar(int) { return DocByteSize(Doc()); }
MacroValue FileByteVar(int) { return Doc()->fileSize; }

// ---- format fields ---------------------------------------------------------------

enum { WIDTH_MIN = 20, WIDTH_MAX = 254 };
MacroValue WidthVar(int op) { return RefoldNumber(op, &Doc()->foldWidth, 0, WIDTH_MIN, WIDTH_MAX); }
MacroValue TabVar(int op) {
  // The range 4..8 below would let 5, 6 and 7 through, so they are refused here first.
  // MacroVarRaise returns nothing, hence the comma before the 0.
  if (op && MacroVarValue() != 4 && MacroVarValue() != 8) return MacroVarRaise(MACRO_ERR_RANGE), 0;
  return RefoldNumber(op, &Doc()->tabWidth, 0, 4, 8);
}
MacroValue KeywordNumVar(int op) { return ByteField(op, &Doc()->keywordSet, 1, 1, 3); }
MacroValue AutoIndentVar(int op) { return ByteField(op, &Doc()->autoIndent, 0, 0, 2); }
MacroValue PageLineVar(int op) {
  Document *doc = Doc();
  if (!op) return doc->pageLines;
  int32_t v = 0;
  if (MacroInRange(1, 999, &v)) doc->pageLines = (uint16_t)v;
  return 0;
}
MacroValue CnvTabSpaceVar(int op) {
  MacroValue r = ByteField(op, &Doc()->tabToSpace, 1, 1, 3);
  // The value is tested again because ByteField returns 0 for a refused assignment too. With the
  // field at 1, assigning 7 raises 16 and leaves it at 1; without the test that old 1 would still
  // set saveConverts. Assigning 1 turns the conversion off but does not clear the flag.
  if (op && Doc()->tabToSpace && MacroVarValue() >= 2 && MacroVarValue() <= 3) Doc()->saveConverts = 1;
  return r;
}
MacroValue ImeNextOpenVar(int op) { return ByteField(op, &Doc()->openImeMode, 1, 1, 3); }
MacroValue TextModeVar(int op) { return ByteField(op, &Doc()->language, 0, 0, 8); }

// InterLine: 0..5 pixels, -5..-2 a fraction of the font height (stored 6..9).
MacroValue InterLineVar(int op) {
  Document *doc = Doc();
  // Stored 6 reads as -(11 - 6) = -5 and stored 9 as -2; assigning -5 stores 11 - 5 = 6 again. A
  // -1 would need 10, outside the stored forms, so it is refused with the values beyond 5 and -5.
  if (!op) return doc->lineSpacing <= 5 ? doc->lineSpacing : -(11 - doc->lineSpacing);
  int32_t v = (int32_t)MacroVarValue();
  if (v > 5 || v < -5 || v == -1) return MacroVarRaise(MACRO_ERR_RANGE), 0;
  MacroVarSnapshot();
  doc->lineSpacing = (uint8_t)(v >= 0 ? v : 11 + v);
  // The hook runs inside AutoOpen as well; only the resize and the repaint are left out there.
  MacroViewHook.respace(doc);
  if (!MacroVarInAutoOpen()) {
    RecalcWindowSize(doc);
    MacroVarInvalidate(doc);
  }
  MacroVarUpdate();
  return 0;
}
MacroValue KinsokuTopCountVar(int op) { return RefoldNumber(op, &Doc()->cntTopKinsoku, 0, 1, 3); }
MacroValue KinsokuBottomCountVar(int op) { return RefoldNumber(op, &Doc()->cntBottomKinsoku, 0, 1, 3); }

MacroValue StyleNoVar(int op) {
  Document *doc = Doc();
  if (!op) return doc->formatIndex + 1;
  // Inside AutoOpen the assignment is dropped before the range check, so even a number out of
  // range raises nothing.
  if (MacroVarInAutoOpen()) return 0;
  int32_t v = 0;
  if (!MacroInRange(1, FORMAT_SETTINGS, &v)) return 0;
  // A number within range whose setting is not in use raises the same error as one outside it.
  // Settings count from 0, macro numbers from 1.
  if (!FormatSettingInUse(v - 1)) return MacroVarRaise(MACRO_ERR_RANGE), 0;
  MacroVarSnapshot();
  LoadFormatSetting(doc, v - 1);
  MacroVarInvalidate(doc);
  MacroVarUpdate();
  return 0;
}
MacroValue KeyTouchVar(int op) {
  // There is no range check: the low 16 bits are kept, so 65537 stores 1. An assignment returns
  // the stored value.
  if (op) Doc()->editCounter = (uint16_t)MacroVarValue();
  return Doc()->editCounter;
}

// EUC: the code choice takes effect while AutoOpen runs or when the whole
// file is in memory.
MacroValue EucVar(int op) {
  Document *doc = Doc();
  if (!op) return doc->code == DOC_CODE_DETECT ? -1 : doc->code;
  // When neither condition holds the assignment is ignored without an error. An assignment picks
  // one of the two codes and cannot bring back detection, which reads as -1.
  if (MacroVarInAutoOpen() || doc->bytesRead >= doc->fileSize)
    doc->code = MacroVarValue() ? DOC_CODE_EUC : DOC_CODE_SJIS;
  return 0;
}

MacroValue HelpFileNameVar(int op) {
  // MacroIndex has already raised the error when it returns -1, so returning 0 is enough here and
  // in the other indexed handlers.
  int i = MacroIndex(DOC_HELP_FILES);
  if (i < 0) return 0;
  return MacroTextVar(op, Doc()->helpFiles[i], MODE_FILE_NAME_SIZE, false);
}

// Caption$(n): TAB read as "\t", a backslash as "\\", undone on assigning.
MacroValue CaptionVar(int op) {
  int i = MacroIndex(DOC_CAPTIONS);
  if (i < 0) return 0;
  Document *doc = Doc();
  if (!op) {
    // Twice the size, since every character of a caption may need a backslash before it.
    char shown[2 * DOC_CAPTION_SIZE + 1];
    int n = 0;
    for (const char *p = doc->captions[i]; *p; p++) {
      if (*p == '\t' || *p == '\\') shown[n++] = '\\';
      shown[n++] = *p == '\t' ? 't' : *p;
    }
    shown[n] = 0;
    return MacroVarText(shown);
  }
  const char *v = MacroVarString(MacroVarValue());
  // The text is decoded into a local buffer first, so one that proves too long leaves the caption
  // untouched.
  char plain[DOC_CAPTION_SIZE];
  int n = 0;
  for (const char *p = v; *p; p++) {
    // The limit counts decoded characters: "\t" takes one place, and the last byte is kept for the
    // terminator.
    if (n >= DOC_CAPTION_SIZE - 1) return MacroVarRaise(MACRO_ERR_TOO_LONG), 0;
    // A backslash before any other character, or at the end of the text, is kept as it stands, so
    // "\n" stays two characters.
    if (*p == '\\' && (p[1] == 't' || p[1] == '\\')) {
      plain[n++] = p[1] == 't' ? '\t' : '\\';
      p++;
    } else {
      plain[n++] = *p;
    }
  }
  plain[n] = 0;
  std::memcpy(doc->captions[i], plain, n + 1);
  // The list is invalidated even when captions are not displayed or AutoOpen runs; only the
  // repaint depends on those.
  ListInvalidate();
  if (doc->showCaptions && !MacroVarInAutoOpen()) MacroVarInvalidate(doc);
  return 0;
}

MacroValue DictionaryUseVar(int op) {
  int i = MacroIndex(5);
  if (i < 0) return 0;
  // Slot 0 is the switch of DictionaryUseAll, so index 1 lands in slot 1 and index 5 in slot 5.
  if (op) Doc()->useDictionary[1 + i] = MacroVarValue() != 0;
  return Doc()->useDictionary[1 + i] ? -1 : 0;
}
MacroValue DictionaryUseAllVar(int op) {
  if (op) Doc()->useDictionary[0] = MacroVarValue() != 0;
  return Doc()->useDictionary[0] ? -1 : 0;
}

// ---- truth fields --------------------------------------------------------------

MacroValue ReadOnlyVar(int op) { return TruthField(op, &Doc()->readOnly); }
MacroValue OverWriteModeVar(int op) { return TruthField(op, &Doc()->overwrite); }
MacroValue FreeCursorVar(int op) { return TruthField(op, &Doc()->freeCursor); }
MacroValue ModifyVar(int op) { return TruthField(op, &Doc()->modified); }
MacroValue NoLoadNoCnvVar(int op) { return TruthField(op, &Doc()->noLoadNoChange); }
MacroValue QChangeSaveVar(int op) { return TruthField(op, &Doc()->queryChangeSave); }
MacroValue FillZenSpVar(int op) { return TruthField(op, &Doc()->freeCursorZen); }
static MacroValue DeleteLast(int op, uint8_t *field) {
  MacroValue r = TruthField(op, field);
  // Switching the option on marks the document as converting on save; switching it off leaves that
  // mark set.
  if (op && *field) Doc()->saveConverts = 1;
  return r;
}
MacroValue DeleteLastSpaceVar(int op) { return DeleteLast(op, &Doc()->delLastSp); }
MacroValue DeleteLastZSpaceVar(int op) { return DeleteLast(op, &Doc()->delLastZsp); }
MacroValue DeleteLastTabVar(int op) { return DeleteLast(op, &Doc()->delLastTab); }
MacroValue CaptionIgnoreSpVar(int op) {
  MacroValue r = TruthField(op, &Doc()->ignoreSpCaption);
  if (op) ListInvalidate();
  return r;
}

// Each pair makes one handler through DISPLAY_HANDLER. The handler also needs a row in
// MACRO_DOC_ROWS of bmacvar.h, which declares it and gives its macro name.
#define DISPLAY_FIELDS(X) \
  X(PrintTabVar, showTabs) X(PrintReturnVar, showLineEnds) X(PrintFoldVar, showFoldMarks) \
  X(PrintWidthRuleVar, showWidthRule) X(PrintEofVar, showEofMark) X(PrintUnderEofVar, showBelowEof) \
  X(PrintModifyVar, showModified) X(PrintStringVar, colorStrings) X(PrintCommentVar, colorComments) \
  X(PrintKeywordVar, colorKeywords) X(PrintScreenLineVar, scrollByLines) X(PrintPageVar, showPageBreaks) \
  X(PrintCaptionVar, showCaptions) X(PrintZenSpaceVar, showZenSpace)
#define DISPLAY_HANDLER(fn, field) \
  MacroValue fn(int op) { return DisplayField(op, &Doc()->field); }
DISPLAY_FIELDS(DISPLAY_HANDLER)

enum { NUMBER_CELLS = 6 };
MacroValue PrintNumberVar(int op) {
  Document *doc = Doc();
  if (!op) return doc->lineNumberWidth ? -1 : 0;
  // The field is a width used as a truth. A width of 4 reads as -1, and assigning a non-zero value
  // still changes it to 6 because the widths differ.
  uint8_t want = MacroVarValue() ? NUMBER_CELLS : 0;
  if (want == doc->lineNumberWidth) return 0;
  MacroVarSnapshot();
  doc->lineNumberWidth = want;
  if (!MacroVarInAutoOpen()) {
    RecalcWindowSize(doc);
    MacroVarInvalidate(doc);
  }
  MacroVarUpdate();
  return 0;
}
static MacroValue BandField(int op, uint8_t *field) {
  if (!op) return *field ? -1 : 0;
  uint8_t want = MacroVarValue() != 0;
  if (want == *field) return 0;
  MacroVarSnapshot();
  *field = want;
  // Relayout checks for AutoOpen itself, so no test is needed here.
  Relayout(Doc());
  MacroVarUpdate();
  return 0;
}
MacroValue PrintStatusLineVar(int op) { return BandField(op, &Doc()->showStatusLine); }
MacroValue PrintRulerVar(int op) { return BandField(op, &Doc()->showRuler); }
static MacroValue ScrollBarField(int op, uint8_t *field, int command) {
  if (!op) return *field ? -1 : 0;
  uint8_t want = MacroVarValue() != 0;
  if (want == *field) return 0;
  // The command carries no wanted state, so it is sent only when the state differs. In AutoOpen
  // the field is set directly and no command runs.
  if (MacroVarInAutoOpen()) *field = want;
  else MacroVarCommand(command);
  return 0;
}
MacroValue PrintVScrollVar(int op) { return ScrollBarField(op, &Doc()->showVScroll, IDM_ModePrintVScroll); }
MacroValue PrintHScrollVar(int op) { return ScrollBarField(op, &Doc()->showHScroll, IDM_ModePrintHScroll); }

MacroValue WordwrapVar(int op) { return RefoldTruth(op, &Doc()->wordWrap); }
MacroValue KinsokuTopVar(int op) { return RefoldTruth(op, &Doc()->topKinsoku); }
MacroValue KinsokuBottomVar(int op) { return RefoldTruth(op, &Doc()->bottomKinsoku); }
MacroValue KinsokuReturnVar(int op) { return RefoldTruth(op, &Doc()->returnKinsoku); }

// ---- editor-wide items ------------------------------------------------------------

static MacroValue BarToggle(int op, int32_t *var, int command) {
  if (!op) return *var ? -1 : 0;
  // Both sides are reduced to a truth before comparing, so any non-zero variable counts as on and
  // the command is not sent needlessly.
  if ((MacroVarValue() != 0) != (*var != 0)) MacroVarCommand(command);
  return 0;
}
MacroValue PrintToolBarVar(int op) { return BarToggle(op, &ToolBar, IDM_ModePrintToolBar); }
MacroValue PrintStatusBarVar(int op) { return BarToggle(op, &StatusBar, IDM_ModePrintStatusBar); }
MacroValue PrintToolListVar(int op) { return BarToggle(op, &AlwaysWinPrint, IDM_ModePrintToolList); }
// The bars get the style start-up gives them: 1 (grey) with the check off.
MacroValue DisableToolBarCheckVar(int op) {
  if (!op) return ToolBarCheck ? -1 : 0;
  int32_t want = MacroVarValue() != 0;
  if (want == ToolBarCheck) return 0;
  // The assigned truth goes into ToolBarCheck unreversed: non-zero stores 1 and passes style 0,
  // zero passes style 1.
  ToolBarCheck = want;
  MacroViewHook.barStyle(ToolBarCheck ? 0 : 1);
  return 0;
}

MacroValue StyleNameVar(int) {
  int i = MacroIndex(FORMAT_SETTINGS);
  // The index is checked before the table, so a bad index raises its error even while
  // FormatSettings is null; a good one then reads as an empty text.
  return i < 0 ? 0 : MacroVarText(FormatSettings ? FormatSettings[i].patterns : "");
}
MacroValue StyleCommentVar(int) {
  int i = MacroIndex(FORMAT_SETTINGS);
  return i < 0 ? 0 : MacroVarText(FormatSettings ? FormatSettings[i].comment : "");
}

// The count must be the number of rows in the set, as it is the only bound on the row handed to
// MacroTextVar.
static MacroValue FileOfSet(int op, char (*set)[MODE_FILE_NAME_SIZE], int count) {
  int i = MacroIndex(count);
  return i < 0 ? 0 : MacroTextVar(op, set[i], MODE_FILE_NAME_SIZE, false);
}
MacroValue EditorHelpFileVar(int op) { return FileOfSet(op, HelpFile, MODE_HELP_FILES); }
MacroValue UserHelpFileVar(int op) { return FileOfSet(op, UserHelp, MODE_USER_HELPS); }
MacroValue ShortFileVar(int op) { return FileOfSet(op, ShortFile, MODE_SHORT_FILES); }
MacroValue DictionaryFileVar(int op) { return FileOfSet(op, DicFile, MODE_DICTIONARIES); }
// The three names are separate buffers, not rows of one array. An index above 1 gives the third,
// so callers check the range first.
static char *KeywordFileOf(int i) { return i == 0 ? KeyWordFile : i == 1 ? KeyWordFile2 : KeyWordFile3; }
MacroValue KeywordFileVar(int op) {
  int i = MacroIndex(KEYWORD_ROWS);
  return i < 0 ? 0 : MacroTextVar(op, KeywordFileOf(i), MODE_FILE_NAME_SIZE, false);
}
MacroValue DictionaryEnglishVar(int op) {
  int i = MacroIndex(MODE_DICTIONARIES);
  return i < 0 ? 0 : MacroTruth(op, &DicEng[i]);
}
