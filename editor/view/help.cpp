// help -- the help commands, the pairs of the dialog controls and the calls
// on the help viewer, all through HelpCalls.
//
// Invariants:
//   (1) every call on the viewer goes through HelpCalls.winHelp;
//   (2) a pairs array ends with {0, 0} within its HELP_PAIRS pairs;
//   (3) a call on "BVW.HLP" runs in the program directory and the editor's
//       current directory is back afterwards.
#include "editor/view/help.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/search/find/find.h"
#include "editor/search/keyword.h"
#include "editor/store/document.h"
#include "editor/store/paths.h"
#include "editor/view/extcmd.h"
#include "editor/view/medit.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Commands reach the help viewer along two paths: calls on the editor's own help file pass through
// callProgramHelp, which switches directory around the call, and calls on help files named in the
// settings pass through otherHelp, which leaves the directory alone. The user help and keyword
// commands open no viewer; they take the word at the cursor, scan a text file line by line through
// a reader callback and answer in the status message or a dialog. HelpBind must run before the
// commands can reach their handlers, and it binds the text-file commands too through UserHelpBind.
MODULE_ID("help", 1);

HelpSeam HelpCalls = {PlatformWinHelp};
const char HelpFileName[] = "BVW.HLP";
const uint32_t FixedHelpPairs[6] = {500, 31500, 7501, 31510, 0, 0};

static int HelpContext;

// Returns the previous context so that a caller can set its own for a while and put the old one
// back afterwards.
int SetHelpContext(int context) {
  int old = HelpContext;
  HelpContext = context;
  return old;
}
int CurrentHelpContext() { return HelpContext; }

// ---- the pairs ----------------------------------------------------------------------

static bool inList(int i, const int *list, int n) {
  for (int k = 0; k < n; k++)
    if (list[k] == i) return true;
  return false;
}

// Control ids and topic ids are both number * 100 + i, but some dialogs borrow the control
// numbering of another dialog while keeping their own topics. Dialog 296 with i = 5 gives {21305,
// 29605}; dialog 295 borrows both halves and gives {27705, 27705}. The sign of dialogId matters
// only for slots 48 and 49.
void BuildHelpPairs(int dialogId, uint32_t *pairs) {
  int d = dialogId < 0 ? -dialogId : dialogId;
  int controls = d, topics = d;
  if (d == 295) controls = topics = 277;
  if (d == 274) controls = 273;
  if (d == 284 || d == 296 || d == 297) controls = 213;
  static const int from205[] = {0, 1, 2, 3, 4, 5, 11, 30};
  static const int from282[] = {0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 16};
  for (int i = 0; i < 100; i++) {
    int k = controls, t = topics;
    // Dialog 207 contains some controls numbered as in dialog 205, and these take the topics of
    // 205 as well: i = 30 gives {20530, 20530}, while i = 6 stays {20706, 20706}. Dialog 227 does
    // the same with 282.
    if (d == 207 && inList(i, from205, 8)) k = t = 205;
    if (d == 227 && inList(i, from282, 11)) k = t = 282;
    pairs[2 * i] = (uint32_t)(k * 100 + i);
    pairs[2 * i + 1] = (uint32_t)(t * 100 + i);
  }
  // OK and Cancel carry the system's ids 1 and 2, outside the number * 100 scheme, so slots 48 and
  // 49 are overwritten after the loop. A negative id keeps what the loop wrote there.
  if (dialogId >= 0) {
    pairs[2 * 48] = 1;  // OK
    pairs[2 * 48 + 1] = (uint32_t)(topics * 100 + 48);
    pairs[2 * 49] = 2;  // Cancel
    pairs[2 * 49 + 1] = (uint32_t)(topics * 100 + 49);
  }
  pairs[2 * 100] = pairs[2 * 100 + 1] = 0;  // (2)
}

// ---- calls on BVW.HLP -------------------------------------------------------------------

static void callProgramHelp(WindowRef owner, unsigned command, uintptr_t data) {
  char before[WPATH_BUF] = "";
  int had = GetCurrentDir(before, sizeof before);
  SetCurrentDir(ProgramDirectory);
  char file[WPATH_BUF + 16];
  ResolveInProgramDir(HelpFileName, file, sizeof file);
  HelpCalls.winHelp(owner, file, command, data);
  // Without a directory from GetCurrentDir there is nothing to return to, so the restore is
  // skipped.
  if (had) SetCurrentDir(before);  // (3)
}

void ShowHelpContext(int id) {
  // Ids outside 1..6000 are dropped silently; ShowDialogHelp passes its id on without this test.
  if (id < 1 || id > HELP_CONTEXT_MAX) return;
  callProgramHelp(PlatformHelpOwner(), HELPCMD_CONTEXT, (uintptr_t)id);
}

void ShowDialogHelp(int dialogId) {
  callProgramHelp(PlatformHelpOwner(), HELPCMD_CONTEXT, (uintptr_t)dialogId);
}

void ShowHelpKeyword(const char *word) {
  // The data is passed as a pointer to text, so a null word becomes the empty string.
  callProgramHelp(PlatformHelpOwner(), HELPCMD_PARTIALKEY, (uintptr_t)(word ? word : ""));
}

void QuitHelp() { callProgramHelp(PlatformHelpOwner(), HELPCMD_QUIT, 0); }

void DialogF1Help(WindowRef control, int dialogId) {
  // PlatformControlId may replace target, as for an up-down control whose buddy gets the help; the
  // viewer call must therefore use target and not control.
  WindowRef target = control;
  int id = PlatformControlId(control, &target);
  uint32_t pairs[2 * HELP_PAIRS];
  // The fixed table brings its own {0, 0} end, so the rest of the local array may stay unset.
  if (id == 500 || id == 7501) std::memcpy(pairs, FixedHelpPairs, sizeof FixedHelpPairs);
  else BuildHelpPairs(dialogId, pairs);
  callProgramHelp(target, HELPCMD_WM_HELP, (uintptr_t)pairs);
}

void UserHelpBind();

// ---- the commands ------------------------------------------------------------------------

static void otherHelp(const char *name, unsigned command, uintptr_t data) {
  if (!name || !name[0]) return;
  char file[WPATH_BUF + 16];
  ResolveInProgramDir(name, file, sizeof file);
  HelpCalls.winHelp(PlatformHelpOwner(), file, command, data);
}

static void HelpContents(Document *) { callProgramHelp(PlatformHelpOwner(), HELPCMD_CONTENTS, 0); }
static void HelpKeyWord(Document *) { ShowHelpKeyword(""); }

// A command handler receives only the document, so the slot number is a template argument and each
// slot gets a handler of its own.
template <int N>
static void DocumentHelp(Document *doc) {
  if (doc && N < DOC_HELP_FILES && doc->helpFiles[N]) otherHelp(doc->helpFiles[N], HELPCMD_CONTENTS, 0);
}

template <int N>
static void CursorHelp(Document *doc) {
  if (!doc || N >= DOC_HELP_FILES || !doc->helpFiles[N] || !doc->helpFiles[N][0]) return;
  char word[HELP_WORD_MAX + 1] = "";
  int32_t count = 0;
  if (!GetWordAtCursor(doc, &count, word, HELP_WORD_MAX, WORD_FOR_HELP) || !word[0]) return;
  word[HELP_WORD_MAX] = 0;
  otherHelp(doc->helpFiles[N], HELPCMD_PARTIALKEY, (uintptr_t)word);
}

template <int N>
static void EditorHelp(Document *) {
  otherHelp(HelpFile[N], HELPCMD_CONTENTS, 0);
}

void HelpBind() {
  CommandBind(CMD_Help, HelpContents);
  CommandBind(CMD_HelpIndex, HelpContents);
  CommandBind(CMD_HelpKeyWord, HelpKeyWord);
  static const CommandHandler doc[5] = {DocumentHelp<0>, DocumentHelp<1>, DocumentHelp<2>,
                                        DocumentHelp<3>, DocumentHelp<4>};
  static const CommandHandler cursor[5] = {CursorHelp<0>, CursorHelp<1>, CursorHelp<2>,
                                           CursorHelp<3>, CursorHelp<4>};
  static const CommandHandler all[5] = {EditorHelp<0>, EditorHelp<1>, EditorHelp<2>,
                                        EditorHelp<3>, EditorHelp<4>};
  static const int docRows[5] = {CMD_Help1, CMD_Help2, CMD_Help3, CMD_Help4, CMD_Help5};
  static const int cursorRows[5] = {CMD_HelpOnCursor1, CMD_HelpOnCursor2, CMD_HelpOnCursor3,
                                    CMD_HelpOnCursor4, CMD_HelpOnCursor5};
  static const int allRows[5] = {CMD_HelpAll1, CMD_HelpAll2, CMD_HelpAll3, CMD_HelpAll4, CMD_HelpAll5};
  // The tables run in parallel: position i must name the same slot in the command row and in the
  // handler row.
  for (int i = 0; i < 5; i++) {
    CommandBind(docRows[i], doc[i]);
    CommandBind(cursorRows[i], cursor[i]);
    CommandBind(allRows[i], all[i]);
  }
  UserHelpBind();
}

// ---- user help text files --------------------------------------------------------------

static bool startsWith(const char *line, const char *key) {
  return std::strncmp(line, key, std::strlen(key)) == 0;
}

// At most max bytes of text, cut at its first control character and never
// inside a double-byte character.
static void cutText(const char *text, int max, char *out) {
  int n = 0;
  while (text[n] && (unsigned char)text[n] >= ' ' && n < max) n++;
  char copy[USER_HELP_LINE + 1];
  std::memcpy(copy, text, (size_t)n);
  copy[n] = 0;
  SjisTruncate(copy, n);
  std::strcpy(out, copy);
}

// The first line beginning with the key decides; later ones are not looked at. The closing bracket
// is part of the key, so "[for]" does not match "[format]". Case counts.
int UserHelpFind(int (*next)(void *ctx, char *line, int size), void *ctx, const char *key,
                 char *out) {
  out[0] = 0;
  char line[USER_HELP_LINE];
  bool found = false;
  while (next(ctx, line, sizeof line)) {
    line[sizeof line - 1] = 0;
    if (!startsWith(line, key)) continue;
    found = true;
    const char *rest = line + std::strlen(key);
    while (*rest == ' ' || *rest == '\t') rest++;
    if ((unsigned char)*rest > ' ') {
      cutText(rest, USER_HELP_INLINE_MAX, out);
      return USER_HELP_INLINE;
    }
    // The reader now stands just below the key line, where the second loop goes on.
    break;
  }
  if (!found) return USER_HELP_NONE;
  size_t n = 0;
  bool skipping = true;  // key lines right below share the text
  while (next(ctx, line, sizeof line)) {
    line[sizeof line - 1] = 0;
    // Before any text, bracket lines are further keys for the same block; after text, one ends the
    // block. An empty line counts as text, so it also ends the run of keys.
    if (line[0] == '[') {
      if (skipping) continue;
      break;
    }
    skipping = false;
    size_t len = std::strlen(line);
    // Keeps room for the closing "- end -" and its zero. With the present sizes n is at most 19980
    // here and a line at most 511 bytes, so the sum reaches at most 20493, below the limit of
    // 20564.
    if (n + len + 2 >= USER_HELP_TEXT_SIZE - 16) break;
    std::memcpy(out + n, line, len);
    n += len;
    out[n++] = '\r';
    out[n++] = '\n';
    out[n] = 0;
    if (n > USER_HELP_TEXT_MAX) break;  // the line that passes it is the last taken
  }
  std::snprintf(out + n, USER_HELP_TEXT_SIZE - n, "- end -");
  return USER_HELP_BLOCK;
}

// A line longer than the buffer arrives in pieces, each handled as a line of its own. The files
// are opened in binary mode, so the carriage return has to be stripped here as well.
static int nextFileLine(void *ctx, char *line, int size) {
  if (!std::fgets(line, size, (std::FILE *)ctx)) return 0;
  size_t n = std::strlen(line);
  while (n && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
  return 1;
}

static void statusText(const char *text) {
  Host.statusSet(text);
  Host.statusShow(1);
}

template <int N>
static void UserHelpN(Document *doc) {
  if (!doc || !UserHelp[N][0]) return;
  char word[USER_HELP_KEY_MAX + 1] = "";
  int32_t count = 0;
  if (!GetWordAtCursor(doc, &count, word, USER_HELP_KEY_MAX, WORD_FOR_HELP) || !word[0]) return;
  word[USER_HELP_KEY_MAX] = 0;
  char key[USER_HELP_KEY_MAX + 3];
  std::snprintf(key, sizeof key, "[%s]", word);
  char message[WPATH_BUF + USER_HELP_KEY_MAX + 32];
  std::FILE *f = std::fopen(UserHelp[N], "rb");
  if (!f) {
    Host.beep();
    std::snprintf(message, sizeof message, "%s を使用できません", UserHelp[N]);
    statusText(message);
    return;
  }
  // Static because of its size, over 20000 bytes, which would weigh on the stack; each call
  // overwrites it.
  static char text[USER_HELP_TEXT_SIZE];
  int r = UserHelpFind(nextFileLine, f, key, text);
  std::fclose(f);
  if (r == USER_HELP_INLINE) {
    statusText(text);
  } else if (r == USER_HELP_BLOCK) {
    PlatformUserHelpDialog(key, text);
    Host.statusClear(1);
  } else {
    std::snprintf(message, sizeof message, "%s が見つかりません", key);
    statusText(message);
  }
}

int KeywordHelpFind(int (*next)(void *ctx, char *line, int size), void *ctx, const char *word,
                    char *out) {
  out[0] = 0;
  size_t n = std::strlen(word);
  // An empty word would otherwise match any line that starts with a tab.
  if (!n) return 0;
  char line[USER_HELP_LINE];
  while (next(ctx, line, sizeof line)) {
    line[sizeof line - 1] = 0;
    // The tab test makes the match a whole word: "for" rejects "format", whose fourth byte is "m".
    // Reading line[n] is within the line, since n equal bytes before it leave at least the ending
    // zero there.
    if (std::strncmp(line, word, n) != 0 || line[n] != '\t') continue;
    const char *rest = line + n;
    while (*rest == ' ' || *rest == '\t') rest++;
    cutText(rest, KEYWORD_HELP_TEXT_MAX, out);
    return 1;
  }
  return 0;
}

// HelpKeywordFile: the word at the cursor looked up in the keyword file of
// the document's keyword row; the answer goes to the status message.
const char *KeywordHelpFile(const Document *doc) {
  const char *const files[KEYWORD_ROWS] = {KeyWordFile, KeyWordFile2, KeyWordFile3};
  return doc && doc->keywordSet < KEYWORD_ROWS ? files[doc->keywordSet] : "";
}

static void HelpKeywordFile(Document *doc) {
  if (!doc) return;
  const char *file = KeywordHelpFile(doc);
  char word[USER_HELP_KEY_MAX + 1] = "";
  int32_t count = 0;
  if (!GetWordAtCursor(doc, &count, word, USER_HELP_KEY_MAX, WORD_FOR_HELP) || !word[0]) return;
  word[USER_HELP_KEY_MAX] = 0;
  char message[WPATH_BUF + USER_HELP_KEY_MAX + KEYWORD_HELP_TEXT_MAX + 32];
  // An empty file name is not tried; it takes the same path as a file that fails to open, with a
  // beep and the message.
  std::FILE *f = file[0] ? std::fopen(file, "rb") : nullptr;
  if (!f) {
    Host.beep();
    std::snprintf(message, sizeof message, "%s を使用できません", file);
    statusText(message);
    return;
  }
  char text[KEYWORD_HELP_TEXT_MAX + 1];
  int found = KeywordHelpFind(nextFileLine, f, word, text);
  std::fclose(f);
  if (found) std::snprintf(message, sizeof message, "%s = %s", word, text);
  else std::snprintf(message, sizeof message, "%s が見つかりません", word);
  statusText(message);
}

void UserHelpBind() {
  CommandBind(CMD_HelpKeywordFile, HelpKeywordFile);
  CommandBind(CMD_HelpUser1, UserHelpN<0>);
  CommandBind(CMD_HelpUser2, UserHelpN<1>);
  CommandBind(CMD_HelpUser3, UserHelpN<2>);
}
