// enable -- IsCommandEnabled: whether a command may run now for a Document.
// RunCommand asks before every handler (menu 0); menus and bar buttons ask
// with menu 1.  Pure questions: nothing is changed.  State owned elsewhere
// (recent files, key macros, libraries, buffers, search strings) is asked
// through Host.query.
#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/kmacro.h"
#include "editor/store/document.h"
#include "lib/modid.h"

// Decides by narrowing: IsCommandEnabled turns its argument into a table row and an id, settles
// the few cases that need no table, then takes the id through AnyDocumentRule, the row's flags,
// EditRule and DocumentRule. The first refusal ends the walk. Rules that need no Document run
// first, so doc is read only once it is known to be non-null. Both AnyDocumentRule and
// DocumentRule let an id they do not name pass, so a command without special conditions needs no
// entry here.
MODULE_ID("enable", 1);

namespace {

// Result of a rule: the command is disabled, or the next rule decides, or
// this rule has the last word.
enum { RULE_NO = 0, RULE_GO_ON = 1, RULE_YES = 2 };

int Q(int what, const Document *doc = nullptr) { return Host.query(what, doc); }
int Rule(bool holds) { return holds ? RULE_GO_ON : RULE_NO; }

bool InRange(uint32_t id, uint32_t first, uint32_t last) { return id >= first && id <= last; }
// The result is a zero-based index, added to a query base or used in helpFiles: first + 4 gives 2.
// An id below first would wrap in the unsigned subtraction, so callers test InRange before.
int Nth(uint32_t id, uint32_t first) { return (int)(id - first) / 2; }  // odd ids step by 2

// Conditions that hold with or without a Document.
int AnyDocumentRule(uint32_t id) {
  bool stored = KeyMacroStored() != 0;
  switch (id) {
    case IDM_FileOpen: case IDM_FileNew: return Rule(Q(Q_FREE_DOC_SLOT));
    case IDM_FileLastList: return Rule(Q(Q_RECENT_FILE));
    case IDM_FileList: case IDM_WindowCascade: case IDM_WindowCloseAll: case IDM_WindowIcon:
      return Rule(Host.activeDocWindow() != nullptr);
    case IDM_KeyMacroExec: case IDM_KeyMacroExecN:
      // Replay stays available while a macro plays, even with nothing stored, but not during
      // recording.
      return Rule(!KeyMacroRecording && (stored || KeyMacroPlaying));
    case IDM_KeyMacroLoad: return Rule(!KeyMacroRecording && !KeyMacroPlaying);
    case IDM_KeyMacroSave: return Rule(!KeyMacroRecording && !KeyMacroPlaying && stored);
    // Only playback blocks this one; unlike load and save it stays enabled during recording.
    case IDM_KeyMacroStart: return Rule(!KeyMacroPlaying);
    case IDM_ExecCommandGetDos: return Rule(Q(Q_CAPTURE_FILE));  // the capture runs on NT too
    case IDM_MacroDisableAuto: case IDM_MacroEnableAuto: case IDM_MacroList:
      // RULE_YES skips the flag and Document tests that follow, so these three work with no window
      // open.
      return Q(Q_MACRO_LIBRARY) ? RULE_YES : RULE_NO;
    case IDM_Dictionary: return Rule(Q(Q_DICTIONARY));
  }
  if (InRange(id, IDM_HelpAll1, IDM_HelpAll5)) return Rule(Q(Q_HELP_ALL + Nth(id, IDM_HelpAll1)));
  if (InRange(id, IDM_ExecCommand1, IDM_ExecCommand10))
    return Rule(Q(Q_EXT_COMMAND + Nth(id, IDM_ExecCommand1)));
  return RULE_GO_ON;
}

bool IsBuffer(const Document *d) { return d->kind == DOC_KIND_CUT || d->kind == DOC_KIND_LINE_DEL; }
bool HasSelection(const Document *d) { return d->selectionState != 0; }
// States 3 and 4 count as a box, 1 and 5 as characters or lines; a state in neither group, such as
// 2, fails both tests.
bool IsBox(const Document *d) { return d->selectionState == 3 || d->selectionState == 4; }
bool CharOrLineSelection(const Document *d) {
  return d->selectionState == 1 || d->selectionState == 5;
}
// Editable: not read-only, no selection, not a buffer.
bool Editable(const Document *d) { return !d->readOnly && !HasSelection(d) && !IsBuffer(d); }

bool HasCaptions(const Document *d) {
  for (char *c : d->captions)
    if (c && c[0]) return true;
  return false;
}

bool HasJump(const Document *d) {
  for (int32_t line : d->jumpList)
    if (line != -1) return true;
  return false;
}

bool HelpFileSet(const Document *d, int n) { return d->helpFiles[n] && d->helpFiles[n][0]; }

// A command that changes the text needs an editable Document, with the few
// exceptions that act on the selection itself.
bool EditRule(uint32_t id, const Document *d) {
  // Tested ahead of Editable, so a selection does not stop these two.
  if (id == IDM_Undo || id == IDM_UndoUndo) return !d->readOnly && !IsBuffer(d);
  if (Editable(d)) return true;
  if (!CharOrLineSelection(d)) return false;
  if (id == IDM_DeleteChar || id == IDM_DeleteBack) return true;
  bool typing = id == IDM_BlockPaste || id == IDM_CharReturn || id == IDM_CharReturn2 ||
                id == IDM_CharTab || id == IDM_BlockClipboardPaste;
  // With selectionState 1, IDM_CharTab passes only while ReplaceSel is set, whereas IDM_DeleteChar
  // has already passed above. A box selection, state 3, was refused before either.
  return ReplaceSel && typing;
}

// Conditions that need the Document.
bool DocumentRule(uint32_t id, const Document *d) {
  bool buffer = IsBuffer(d), ro = d->readOnly != 0, sel = HasSelection(d);
  int lang = d->language;
  switch (id) {
    case IDM_FileSave: return !buffer && (d->modified || Q(Q_SAVE_MARKED, d));
    case IDM_FileSaveAs: case IDM_FileSaveQuit: case IDM_BlockSelect: case IDM_BlockSelectAll:
      return !buffer;
    // An applied conversion is enough by itself, even when the text is unmodified.
    case IDM_FileOriginal: return d->conversionApplied || (!buffer && d->modified);
    case IDM_FileBackup: return !buffer && d->modified;
    case IDM_BlockCut: case IDM_BlockCutAppend: case IDM_BlockToCapital: case IDM_BlockToSmall:
    case IDM_BlockClipboardCut: case IDM_BlockToZenkaku: case IDM_BlockToHankaku:
    case IDM_BlockToKatakana: case IDM_BlockToHiragana:
      return !buffer && !ro && sel;
    case IDM_BlockIndent: case IDM_BlockUnindent: case IDM_BlockToTab: case IDM_BlockToSpace:
      return !buffer && !ro && sel && !IsBox(d);
    case IDM_BlockCopy: case IDM_BlockCopyAppend: case IDM_BlockClipboardCopy:
      return !buffer && sel;
    case IDM_BlockPaste: return Q(Q_CUT_TEXT, d);
    case IDM_BlockBoxSelect: return d->fixedCells && !buffer;
    case IDM_BlockBoxPaste: return d->fixedCells && Q(Q_BOX_CUT_TEXT, d);
    case IDM_BlockBoxPaste2: return Q(Q_BOX_CUT_TEXT, d);
    case IDM_BlockClipboardPaste: return Q(Q_CLIPBOARD_TEXT, d);
    case IDM_BlockDelete: return !buffer && !ro && sel && !IsBox(d);
    case IDM_Undo: return d->undoPosition > 0;
    // With undoUsed 5 and undoPosition 3 both directions are enabled; at position 5 only IDM_Undo
    // is, at 0 only this one.
    case IDM_UndoUndo: return d->undoUsed > d->undoPosition;
    case IDM_ReplaceString:
      return d->kind == DOC_KIND_FILE && !ro && (d->selectionState == 0 || d->selectionState == 1);
    case IDM_SearchRepeatDown: case IDM_SearchRepeatUp: return Q(Q_FIND_STRING, d);
    case IDM_ReplaceRepeat: return Q(Q_REPLACE_PAIR, d);
    case IDM_SearchBracketDown: case IDM_SearchBracketUp: case IDM_ListFunction:
      // Languages 1 to 8 qualify at once, while plain text, 0, qualifies only through its
      // captions.
      return (lang >= 1 && lang <= 8) || (lang == 0 && HasCaptions(d));
    case IDM_SearchCaptionDown: case IDM_SearchCaptionUp: case IDM_ListCaption:
      return HasCaptions(d);
    case IDM_MoveLastModify: return d->lastEditLine >= 0;
    case IDM_MoveLastJump: case IDM_MoveLastJumpList: return HasJump(d);
    case IDM_ListPreprocessor: return lang == 1 || lang == 2;
    case IDM_ListIncludeDefine: case IDM_ListCase: case IDM_ListCLanguage: return lang == 1;
    case IDM_ListStruct: case IDM_ListComment: return lang == 1 || lang == 2 || lang == 4;
    case IDM_TagJumpBack: return Q(Q_TAG_HISTORY, d);
    case IDM_TextCompare: return Q(Q_OPEN_WINDOWS, d) >= 2;
    case IDM_WindowNext: case IDM_WindowChange: case IDM_WindowTileYoko2:
    case IDM_WindowTileTate2:
      return Q(Q_OPEN_VIEWS, d) >= 2;
    case IDM_WindowNew: return !d->secondView && d->kind == DOC_KIND_FILE;
    case IDM_HelpKeywordFile: return Q(Q_KEYWORD_FILE, d);
    case IDM_MacroExecMain: return Q(Q_MACRO_LIBRARY, d);
    case IDM_DictionaryOnCursor: return Q(Q_DICTIONARY, d);
  }
  if (InRange(id, IDM_CharRuleRight, IDM_CharRuleDown)) return d->fixedCells;
  if (InRange(id, IDM_CharShort1, IDM_CharShort3))
    return Q(Q_SHORT_FILE + Nth(id, IDM_CharShort1), d);
  if (InRange(id, IDM_Help1, IDM_Help5)) return HelpFileSet(d, Nth(id, IDM_Help1));
  if (InRange(id, IDM_HelpOnCursor1, IDM_HelpOnCursor5))
    return HelpFileSet(d, Nth(id, IDM_HelpOnCursor1));
  if (InRange(id, IDM_HelpUser1, IDM_HelpUser3))
    return Q(Q_USER_HELP + Nth(id, IDM_HelpUser1), d);
  // Reached by ids without a condition of their own; the caller's earlier tests have then decided.
  return true;
}

}  // namespace

int IsCommandEnabled(const Document *doc, int command, int menu) {
  // A negative command names a table row: -1 is row 0, -5 is row 4. A row past the end gets id 0
  // and fails the table test below. Otherwise command is an id, and row stays -1 until it is
  // looked up.
  int row = command < 0 ? -command - 1 : -1;
  uint32_t id = row >= 0 ? (row < COMMAND_COUNT ? CommandTable[row].id : 0) : (uint32_t)command;
  // During playback a menu or button sees only IDM_KeyMacroExec enabled, ahead of every other
  // test. With menu 0 the walk goes on, so playback alone does not refuse a command here.
  if (KeyMacroPlaying && menu) return id == IDM_KeyMacroExec;
  if (id == 1033) return 1;  // the menu item that ends the resident mode
  // These ids depend on the macro library alone and need neither a table row nor a Document.
  if (id >= 6001) return Q(Q_MACRO_LIBRARY) != 0;
  if (row < 0) row = CommandIndexById(id);
  // A row with an empty description is disabled, whether it was named by row or by id.
  if (row < 0 || row >= COMMAND_COUNT || !CommandTable[row].description[0]) return 0;

  int rule = AnyDocumentRule(id);
  if (rule != RULE_GO_ON) return rule == RULE_YES;
  const CommandEntry &e = CommandTable[row];
  // Stands after AnyDocumentRule, so a command that needs no Document can still be refused there.
  if (e.flags & CMDF_NODOC) return 1;
  if (!Host.activeDocWindow() || !doc) return 0;
  // EditRule can only refuse; a command that passes it must still satisfy DocumentRule.
  if ((e.flags & CMDF_EDITS) && !EditRule(id, doc)) return 0;
  return DocumentRule(id, doc) ? 1 : 0;
}
