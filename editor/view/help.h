// help -- every call on the help viewer goes through one seam (HelpCalls):
// the editor's help file "BVW.HLP" (contents, keyword search, topics by
// context id, the popup help of every dialog control), the help files of the
// settings (per format Help0..Help4, editor-wide Help0..Help4).  The help
// files themselves are not part of the program.
#ifndef BV_VIEW_HELP_H
#define BV_VIEW_HELP_H

#include <cstdint>

#include "lib/bvcore.h"

struct Document;

enum {
  // The viewer's commands (WinHelp's values).
  HELPCMD_CONTEXT = 1,
  HELPCMD_QUIT = 2,
  HELPCMD_CONTENTS = 3,
  HELPCMD_WM_HELP = 0x0C,
  HELPCMD_PARTIALKEY = 0x105,

  HELP_PAIRS = 101,          // control-to-topic pairs of a dialog, with the {0, 0} end
  HELP_CONTEXT_MAX = 6000,   // topics by context id: 1..6000
  HELP_WORD_MAX = 64,        // the word at the cursor for HelpOnCursor
};

// The one road to the viewer: owner window, file, command, data (a text, a
// number or the pairs).  Tests put their own function here to see each call.
struct HelpSeam {
  int (*winHelp)(WindowRef owner, const char *file, unsigned command, uintptr_t data);
};
extern HelpSeam HelpCalls;
extern const char HelpFileName[];  // "BVW.HLP"

// The control-to-topic pairs of dialog id (negative: without OK and
// Cancel): {control id, topic id} ..., {0, 0}.  pairs holds 2 * HELP_PAIRS.
void BuildHelpPairs(int dialogId, uint32_t *pairs);
// The pairs of the dialog status bar (500) and the help button (7501).
extern const uint32_t FixedHelpPairs[6];

// Calls on "BVW.HLP" (run in the program directory).
void ShowHelpContext(int id);  // ids 1..HELP_CONTEXT_MAX only
void ShowDialogHelp(int dialogId);
void ShowHelpKeyword(const char *word);
void QuitHelp();
// The help context of message boxes: sets it, returns the one before.
int SetHelpContext(int context);
int CurrentHelpContext();

// The popup help of a dialog control: F1 (a control window) and the right
// button at screen point (x, y) over the dialog.
void DialogF1Help(WindowRef control, int dialogId);
void DialogContextMenuHelp(WindowRef dialog, int x, int y, int dialogId);

// Binds Help, HelpIndex, HelpKeyWord, Help1..5, HelpOnCursor1..5, HelpAll1..5,
// HelpUser1..3, HelpKeywordFile.
void HelpBind();

// The platform's side: the frame (the owner of the viewer's calls), the
// control id of a window (an up-down control gives its buddy's), the child
// control of dialog under screen point (x, y) and the walk the right
// button's help makes from it.
WindowRef PlatformHelpOwner();
int PlatformControlId(WindowRef control, WindowRef *target);
int PlatformWinHelp(WindowRef owner, const char *file, unsigned command, uintptr_t data);

#endif

// ---- user help text files ------------------------------------------------------------

enum {
  USER_HELP_KEY_MAX = 236,     // the word looked up
  USER_HELP_LINE = 512,        // the line reader's buffer
  USER_HELP_INLINE_MAX = 80,   // a text behind the key on its own line
  USER_HELP_TEXT_MAX = 19980,  // the collected text passes this: the last line taken
  USER_HELP_TEXT_SIZE = 20580, // the dialog's text buffer

  USER_HELP_NONE = 0,          // no line begins with the key
  USER_HELP_INLINE = 1,        // out holds the text behind the key (the status line)
  USER_HELP_BLOCK = 2,         // out holds the lines below the key and "- end -" (the dialog)
};

// Walks a user help file: next(ctx, line, size) gives the next line (without
// its line end, terminated within size bytes) and returns 0 at the end.  key
// is "[" word "]".  out holds USER_HELP_TEXT_SIZE bytes.
int UserHelpFind(int (*next)(void *ctx, char *line, int size), void *ctx, const char *key,
                 char *out);
// Walks a keyword file for the line that begins with word followed directly
// by a tab: 1 with out (KEYWORD_HELP_TEXT_MAX + 1 bytes) holding the text
// after the blanks and tabs behind it (cut at its first control character,
// never inside a double-byte character), 0 when no line has the word.
enum { KEYWORD_HELP_TEXT_MAX = 150 };
// The keyword file of the document's keyword row ("" none).
const char *KeywordHelpFile(const Document *doc);
int KeywordHelpFind(int (*next)(void *ctx, char *line, int size), void *ctx, const char *word,
                    char *out);
// The user help dialog (280): the key and the text.
void PlatformUserHelpDialog(const char *key, const char *text);
