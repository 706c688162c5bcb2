// find -- the commands with which a user finds and replaces text: the find
// and replace dialogs' work (pre-fill, take-in, incremental steps, the
// options and histories they set), the replace run with its confirmation
// and its replace-all passes, the repeats, the word-under-cursor searches,
// the bracket-pair search, the tool-bar combo searches, the key-macro steps
// and the macro entry points.  Every path ends in the engine (search.h).
//
// The dialogs themselves are windows (win32/finddlg.cpp); the command flow
// reaches them through FindDialog, whose defaults answer as a user who
// confirms everything would (the host tests run so).
#ifndef BV_SEARCH_FIND_FIND_H
#define BV_SEARCH_FIND_FIND_H

#include <cstdint>

#include "editor/store/waits.h"
#include "lib/bvcore.h"
#include "lib/hostrec.h"

struct Document;

enum {
  FIND_TEXT_MAX = 64,        // bytes a find or replacement text may have
  FIND_PREFILL_SIZE = 74,    // the pre-fill of the dialogs' find field
  FIND_SELECTION_MAX = 54,   // bytes of a selection taken into the pre-fill
  FIND_WORK_SIZE = 96,       // the escaped word of the word searches
  FIND_FIELD_READ = 128,     // the find dialog's field as read
  REPLACE_FIELD_READ = 256,  // the replace dialog's fields as read
  REPLACE_BYTES_SIZE = 2 * FIND_TEXT_MAX + 2,  // unescaped replacement
  INCREMENTAL_SIZE = 96,

  // Buttons and results of the dialogs.
  FIND_DOWN = 1,             // "ＯＫ(下方向)" / "置換+次検索"
  FIND_CANCEL = 2,
  FIND_UP = 20503,           // "上方向へ(&U)"
  CONFIRM_SKIP = 21100,      // "次検索"
  CONFIRM_ALL = 21101,       // "全置換"
  CONFIRM_ONE = 21102,       // "置換"

  // GetWordAtCursor modes
  WORD_FOR_SEARCH = 0,
  WORD_FOR_HELP = 1,
  WORD_FOR_MACRO = 2,
};

// ---- state ----------------------------------------------------------------------

// Shown in the dialogs' find field when not empty.
extern char FindPrefill[FIND_PREFILL_SIZE];
extern int ReplaceConfirmOpen;   // the confirmation bar runs (Space is "skip")
extern int32_t ReplaceCount;     // replacements of the current run
extern int32_t ReplaceCountShown;  // @ReplaceCount
extern int FindDialogResult;     // the button that closed the last dialog (@DialogCancel)
extern int ReplaceAllNoAsk;      // the confirmation bar continues as "全置換" at once
extern int ReplaceAllPassRunning;  // a replace-all pass runs: its matches are not shown one by one

// The selection of a one-line stream selection as find text: at most
// FIND_SELECTION_MAX bytes of it, every metacharacter and backslash escaped
// and a tab written "\t"; an empty text without such a selection.  out holds
// FIND_PREFILL_SIZE bytes.  1 when there was a one-line selection.
int SelectionAsFindText(Document *doc, char *out);
// The escaping of SelectionAsFindText over a given text (n bytes).
void EscapeSelectedText(const char *text, int n, char *out, int size);

// ---- the dialogs' work ---------------------------------------------------------------

// The option boxes of dialogs 205 and 207 (replace: all six; find: five).
struct FindBoxes {
  int caseSensitive, word, stopMark, fromTop, goBack, equivalence, incremental, restore;
};
// On opening: the pending restore-next-time is applied (find: Word, Case,
// StopMark, equivalence; replace: all six), the take-in position reset,
// the incremental state reset at the cursor.  The boxes to show come back.
void FindDialogOpening(Document *doc, int replace, FindBoxes *boxes);
// OK or Up of dialog 205 with the field's text: 0 when the dialog stays
// open (empty, too long or not compiling), else 1 after the history,
// LastFind, the restore backup, the options and the key-macro step are set.
int FindDialogAccept(const char *text, const FindBoxes *boxes, int button);
// OK of dialog 207: both texts must be right (the replacement unescapes).
int ReplaceDialogAccept(const char *find, const char *replacement, const FindBoxes *boxes);
// One incremental step for the field's text t, with Case and equivalence of
// the boxes (Word and StopMark off for the step).
void IncrementalStep(Document *doc, const char *t, int caseSensitive, int equivalence);
// Button 20530: appends the next document character to the field (size
// bytes, FIND_PREFILL_SIZE at least).  1 when the field changed, 0 when
// nothing was there or it would pass FIND_TEXT_MAX (a beep).
int TakeInChar(Document *doc, int replace, char *field, int size);

// ---- the replace run ---------------------------------------------------------------

// The replacement of the current match (at the cursor, ReplaceMatchLength
// bytes): 1 done, 0 refused (nothing to replace, not editable, the line
// would pass 4096 bytes): the caller stops as at Cancel.
int ReplaceCurrentMatch(Document *doc);
// The next match for the confirmation bar from the next start delta (skip:
// past the current match first).  SEARCH_* result.
int ReplaceSearchNext(Document *doc, int skip);
// One pass of replace-all; 1 when it yields (call again), 0 when the run
// is finished.
struct ReplaceAllState {
  int (*inputWaiting)();           // null: never yields to input
  void (*showCount)(int32_t n);    // the count of the first nine, then every tenth
  int markStop;                    // the last scan stopped at a marked line
};
int ReplaceAllPass(Document *doc, ReplaceAllState *st);
// The closing of replace-all: the edit counter back to where it was.
void ReplaceAllDone(Document *doc, const ReplaceAllState *st);
// Used by ReplaceString, ReplaceRepeat, SearchRepeat, the replace step and
// the macro entry point: the confirmation, then replace-all when chosen.
void ReplaceRun(Document *doc);

// ---- entry points ------------------------------------------------------------------

int GetWordAtCursor(Document *doc, int32_t *count, char *buffer, int maximum, int mode);
// 1 when the bracket's partner was found (the cursor is there).
int SearchPair(Document *doc);
// Enter in the tool bar's search combo: 1 when the scan found the text or
// stopped at Escape or at a marked line.
int SearchFromCombo(const char *text, int down);
void FindStepHandler(Document *doc, const char *line);
void ReplaceStepHandler(Document *doc, const char *line);
int MacroFindString(const char *text, int down);
int MacroReplaceString(const char *find, const char *replacement, int mode);
void FindAddString(const char *text);
// (set, value) -> current value; set nonzero stores value first.
int FindSame1Option(int set, int value);
int FindWordOption(int set, int value);
int FindCaseSensitiveOption(int set, int value);
int FindFromTopOption(int set, int value);
int FindGoBackOption(int set, int value);
int FindStopMarkOption(int set, int value);
int FindIncrementalOption(int set, int value);

// Binds commands 1401-1429 (not the bracket and caption searches) and the
// key-macro steps of SearchString and ReplaceString.
void FindBindCommands();

// ---- what the commands need from the windows -------------------------------------

// The defaults: a user who confirms everything.
int FindDialogDefault(int replace);
int ConfirmDefault(Document *doc);
void ReplaceAllDefault(Document *doc);
int NoSearchCombo(char *text, int size);

struct FindDialogs {
  // Dialog 205 (replace 0) or 207 (1): the button that closed it, -1
  // Cancel.  Default: OK with LastFind (and LastRReplace) as they are.
  int (*findDialog)(int replace) = FindDialogDefault;
  // The confirmation bar 211 on the match at the cursor: the button that
  // closed it.  Default: "全置換" after replacing this match.
  int (*confirm)(Document *doc) = ConfirmDefault;
  // Dialog 212: runs ReplaceAllPass to its end.  Default: without a window.
  void (*replaceAll)(Document *doc) = ReplaceAllDefault;
  // The tool bar's search combo: its text (1), or 0 when there is none.
  int (*comboText)(char *text, int size) = NoSearchCombo;
  // The combo refilled from FindHistory.  Default: nothing.
  void (*refreshCombo)() = DoesNothing;
  // The place left by a replace with GoBack goes into the jump list.
  int32_t (*pushJumpHistory)(Document *doc, int32_t row) = DoesNothing;
};
#define FIND_DIALOG_ROWS(X) \
  X(findDialog, nullptr) \
  X(confirm, nullptr) \
  X(replaceAll, nullptr) \
  X(comboText, nullptr) \
  X(refreshCombo, nullptr) \
  X(pushJumpHistory, nullptr)
HOST_RECORD_DECLARE(FindDialogs, FindDialog)

// The Win32 side (win32/finddlg.cpp): the dialogs, the match display and
// the combo's refill; nothing of it on POSIX.
void FindDialogsInstall();
void FillFindCombo(WindowRef combo);

#endif
