// toolbar -- the button tables, their reader and writer, and the status-bar
// message.
// Owns: ToolButtons, StatusButtons, the bar starts and counts; the pending
// message, the message pane's text and the line/time pane's text.
// Invariants:
//   (1) both tables always end: the entry after the last one in use has id 0,
//       and at most TB_MAX (SB_MAX) entries are in use;
//   (2) ToolBarStart[0] is 0 and ToolBarStart[k] is an index in use or
//       TB_BAR_ABSENT exactly for k >= ToolBarCount;
//   (3) every text of the status message and panes ends within its buffer and
//       never ends inside a double-byte character;
//   (4) whatever the writer writes, the reader reads back as the same bars.
#include "editor/view/toolbar.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/error.h"
#include "editor/store/strutil.h"
#include "editor/view/medit.h"
#include "lib/debug.h"
#include "lib/modid.h"
#include "lib/wstr.h"
#include "lib/yprofile.h"

// Keeps the buttons of the tool bars and the status bar, converts them between profile text and
// memory, and holds the texts of the status-bar panes. The tool bars share one flat table, divided
// by ToolBarStart, which ReadToolBarDefinitions fills line by line through ParseLine. The settings
// dialog edits a separate list: ToolBarWorkBuild copies the table into it and ToolBarWorkApply
// moves the result back. WriteToolBarSections then replaces the bar sections in the key file and
// leaves its other sections as they are. Status messages wait in Pending until ShowStatusText
// moves them to the pane.
MODULE_ID("toolbar", 1);

HOST_RECORD_DEFINE(ToolbarHooks, ToolbarHook, TOOLBAR_HOOK_ROWS)

ToolbarButton ToolButtons[TB_TABLE];
// A separate table, filled only when FunctionKey is set; its entries carry no icons or tooltips.
ToolbarButton StatusButtons[SB_TABLE];
// Bar k runs from ToolBarStart[k] to the start of bar k + 1, the last bar to the first entry with
// id 0. With starts 0 and 5, entries 0 to 4 are the first bar.
int ToolBarStart[TB_BARS] = {0, TB_BAR_ABSENT, TB_BAR_ABSENT, TB_BAR_ABSENT};
int ToolBarCount = 1;
// 2 while status-bar buttons are defined, else 1; ButtonFunctionKey relies on it to know whether
// the buttons are there.
int StatusRows = 1;

// The index is the bar's number for the reader; IsBarHeader uses the same names to find the
// sections to be replaced.
static const char *const BarSection[TB_BARS] = {"ToolBar", "ToolBar2", "ToolBar3", "ToolBar4"};
static const char TooManyStatus[] = "ステータスバーの定義が多すぎます";
static const char BadName[] = "定義名が不正です";

static const struct {
  const char *label;
  uint32_t id;
} DefaultButtons[TB_DEFAULT_BUTTONS] = {
    {"開", IDM_FileOpen},          {"閉", IDM_FileClose},
    {"一覧", IDM_FileList},        {"最近", IDM_FileLastList},
    {"戻", IDM_Undo},              {"Redo", IDM_UndoUndo},
    {"検索", IDM_SearchString},    {"▼", IDM_SearchRepeatDown},
    {"▲", IDM_SearchRepeatUp},     {"選択", IDM_BlockSelect},
    {"Cut", IDM_BlockCut},         {"Copy", IDM_BlockCopy},
    {"Paste", IDM_BlockPaste},     {"NEXT", IDM_WindowNext},
    {"TileT", IDM_WindowTileTate2}, {"TileY", IDM_WindowTileYoko2},
    {"CASCADE", IDM_WindowCascade},
};

// Gives each button strings of its own, because FreeButton releases them one by one. A null stays
// null, which keeps "no label" distinct from an empty label.
static char *Dup(const char *s) { return s ? strdup(s) : nullptr; }

// Releases the icon and the strings, then clears the entry, so freeing it again does nothing and
// its id 0 reads as the end of the table.
void FreeButton(ToolbarButton *b) {
  if (b->icon) ToolbarHook.destroyIcon(b->icon);
  std::free(b->label);
  std::free(b->tooltip);
  std::free(b->macroName);
  std::free(b->iconName);
  std::free(b->macroText);
  *b = ToolbarButton{};
}

static void FreeTable(ToolbarButton *t, int n) {
  for (int i = 0; i < n; i++) FreeButton(&t[i]);
}

// Clears whole tables rather than the entries in use, and returns to a single empty bar starting
// at 0.
void FreeToolBarData() {
  FreeTable(ToolButtons, TB_TABLE);
  FreeTable(StatusButtons, SB_TABLE);
  ToolBarStart[0] = 0;
  for (int k = 1; k < TB_BARS; k++) ToolBarStart[k] = TB_BAR_ABSENT;
  ToolBarCount = 1;
  StatusRows = 1;
}

// Frees first, since the assignments below would otherwise drop the old strings. The status-bar
// buttons are emptied too and get no defaults.
void ToolBarDefaults() {
  FreeToolBarData();
  for (int i = 0; i < TB_DEFAULT_BUTTONS; i++) {
    ToolButtons[i].label = Dup(DefaultButtons[i].label);
    ToolButtons[i].id = DefaultButtons[i].id;
    ToolButtons[i].kind = TB_KIND_COMMAND;
  }
}

int GapBlanks(const char *label) {
  if (!label || std::strncmp(label, "$G$", 3) != 0) return 0;
  // The search starts after the "$G$" prefix, so a count needs a further dollar: "$G$$3" gives 3
  // if TB_GAP_MAX allows it, while "$G$3" has no further dollar and gives 2.
  const char *dollar = std::strrchr(label + 3, '$');
  if (!dollar) return 2;
  char *end;
  long n = std::strtol(dollar + 1, &end, 10);
  // A missing number, trailing characters or a count outside 1 to TB_GAP_MAX all fall back to 2
  // blanks.
  return (end == dollar + 1 || *end || n < 1 || n > TB_GAP_MAX) ? 2 : (int)n;
}

int ButtonFunctionKey(int index, int onToolBar) {
  const ToolbarButton *b;
  if (onToolBar) {
    if (index < 0 || index >= TB_TABLE) return 0;
    b = &ToolButtons[index];
  } else {
    // Status-bar indexes 0 to 3 are not buttons: index 4 is StatusButtons[0].
    if (StatusRows < 2 || index < 4 || index - 4 >= SB_TABLE) return 0;
    b = &StatusButtons[index - 4];
  }
  // For kinds 1 to 20 the kind is itself the key number. Id 0 is an entry not in use.
  return b->id && b->kind >= 1 && b->kind <= 20 ? b->kind : 0;
}

// ---- the reader ---------------------------------------------------------------------------

namespace {

struct Reader {
  const char *file;
  ProfileHandle *h;
};

void Log(const Reader &r, const char *message, const char *word) {
  char text[PROFILE_LINE_MAX + 400];
  // The precisions limit the file name to 260 bytes and the word to PROFILE_LINE_MAX, which keeps
  // a long line from crowding out the message. A null word prints nothing.
  std::snprintf(text, sizeof text, "%.260s %u:%s%s%.*s\r\n", r.file ? r.file : "",
                (unsigned)r.h->lineNumber, message, word ? " " : "", word ? PROFILE_LINE_MAX : 0,
                word ? word : "");
  Host.iniErrorLog(text);
}

// LINE_SKIPPED drops one line and goes on with the next; SECTION_ENDS stops the reading of the
// section at this line.
enum { LINE_TAKEN, LINE_SKIPPED, SECTION_ENDS };

// One definition line into *b (cleared first).  comboSeen: a "SearchCombo"
// line was taken already.
int ParseLine(const Reader &r, char *line, int status, int *comboSeen, ToolbarButton *b) {
  *b = ToolbarButton{};
  // A line is a quoted label or an icon name ended by a tab, then an optional quoted tooltip, then
  // one command word. These pointers all point into line, which is cut up in place, so what is
  // kept must be duplicated.
  char *p = line, *label = nullptr, *icon = nullptr, *tooltip = nullptr;
  if (*p == '"') {
    char *start = p;
    label = ParseQuoted(&p);
    if (!label || p == start) return SECTION_ENDS;
  } else {
    char *tab = std::strchr(p, '\t');
    if (!tab) return SECTION_ENDS;
    *tab = 0;
    icon = p;
    p = tab + 1;
    char *q = p;
    while (*q == ' ' || *q == '\t') q++;
    // An icon name with only blanks after its tab is not taken as a button; PutButton writes an
    // empty tooltip to avoid producing such a line.
    if (!*q) return SECTION_ENDS;
  }
  while (*p == ' ' || *p == '\t') p++;
  if (*p == '"') {
    char *start = p;
    tooltip = ParseQuoted(&p);
    if (!tooltip || p == start) return SECTION_ENDS;
  }
  while (*p == ' ' || *p == '\t') p++;
  // The word ends at the first blank or tab; the rest of the line is ignored.
  char *word = p;
  while (*p && *p != ' ' && *p != '\t') p++;
  *p = 0;

  // A button without a command still needs a nonzero id, because id 0 would end the table at this
  // place.
  if (!*word) {
    b->kind = TB_KIND_INERT;
    b->id = TB_INERT_ID;
  } else if (word[0] == '$') {
    int id = Host.registerMacroCommand(word + 1);
    if (!id) {
      Log(r, BadName, word);
      return LINE_SKIPPED;
    }
    char debug[32];
    std::snprintf(debug, sizeof debug, "[id=%d]", id);
    Host.debugLine(debug);
    b->kind = TB_KIND_COMMAND;
    b->id = (uint32_t)id;
    // The id comes from the registration, so the macro's text is kept: it is what the writer puts
    // back after the dollar sign.
    b->macroText = Dup(word + 1);
  } else if (word[0] >= '0' && word[0] <= '9') {
    // 1 to 20 choose a function key and TB_KIND_COMBO is accepted as a number; other values become
    // 1. strtol stops at the first non-digit, so "12x" counts as 12.
    long n = std::strtol(word, nullptr, 10);
    b->kind = (uint8_t)((n >= 1 && n <= 20) || n == TB_KIND_COMBO ? n : 1);
    // The kind carries the meaning here; id 1 only marks the entry as in use.
    b->id = 1;
  } else if (!std::strcmp(word, "SearchCombo")) {
    if (*comboSeen) return LINE_SKIPPED;
    *comboSeen = 1;
    b->kind = TB_KIND_COMBO;
    b->id = 1;
  } else {
    uint32_t id = CommandIdByName(word);
    if (!id) {
      Log(r, BadName, word);
      return LINE_SKIPPED;
    }
    b->kind = TB_KIND_COMMAND;
    b->id = id;
  }

  if (status) {  // the status bar keeps label, id and kind
    b->label = Dup(label ? label : "");
    // In memory a leading semicolon is replaced by TB_LIBRARY_MARK; PutButton turns it back, so
    // the file keeps the semicolon.
    if (b->label && b->label[0] == ';') b->label[0] = TB_LIBRARY_MARK;
    return LINE_TAKEN;
  }
  // An icon given for a function key or the search box is ignored: those kinds are left without
  // icon and icon name.
  if (icon && (b->kind == TB_KIND_COMMAND || b->kind == TB_KIND_INERT)) {
    int w = 0, hgt = 0;
    b->icon = ToolbarHook.loadIcon(icon, b->id, &w, &hgt);
    if (b->icon) {
      b->iconWidth = (uint8_t)w;
      b->iconHeight = (uint8_t)hgt;
      // A name beginning with '*' is not stored; PutButton writes "*" for an icon that has no
      // name.
      if (icon[0] != '*') b->iconName = Dup(icon);
    } else {
      b->iconName = Dup(icon);  // kept for the writer: a missing icon is not a removed button
    }
  }
  if (tooltip && *tooltip) {
    // The library's tooltip is only a substitute: it is asked for when the line gives none, the
    // icon was loaded and the id lies within 1000 to 5000.
    b->tooltip = Dup(tooltip);
  } else if (b->icon && b->id >= 1000 && b->id <= 5000) {
    char tip[TB_TOOLTIP_MAX + 2];
    // The mark in front tells PutButton that this text came from the library, so it is not written
    // to the file as the user's own tooltip.
    tip[0] = TB_LIBRARY_MARK;
    if (ToolbarHook.libraryTooltip(b->id, tip + 1, TB_TOOLTIP_MAX + 1) > 0) {
      tip[TB_TOOLTIP_MAX + 1] = 0;
      b->tooltip = Dup(tip);
    }
  }
  if (label) {
    b->label = Dup(label);
    if (b->label && b->label[0] == ';') b->label[0] = TB_LIBRARY_MARK;
  }
  return LINE_TAKEN;
}

// Reads one section into table from *used; the number read, or -1 when the
// section is absent.  Lines past max are logged (the status bar) or ignored.
int ReadSection(const Reader &r, const char *section, ToolbarButton *table, int *used, int max,
                int status, int *comboSeen) {
  char line[PROFILE_LINE_MAX];
  // With no first line, the section's line number tells an empty section (0) from an absent one
  // (-1); the caller stops at an absent section but passes over an empty one.
  if (!ProfileFirstLine(r.h, section, line)) return ProfileSectionLine(r.h, section) ? 0 : -1;
  int read = 0;
  // A continue in this loop jumps to the ProfileNextLine test, so skipped lines still advance.
  do {
    if (*used >= max) {
      if (!status) break;  // tool-bar lines past the last are ignored
      Log(r, TooManyStatus, nullptr);
      continue;
    }
    ToolbarButton b;
    int rc = ParseLine(r, line, status, comboSeen, &b);
    // Neither a skipped nor an ending line has duplicated anything yet, so b can be dropped
    // without FreeButton.
    if (rc == SECTION_ENDS) break;
    if (rc == LINE_SKIPPED) continue;
    // The plain copy hands the strings and the icon over to the table; b must not be freed. The
    // end entry written next may lie at index max, so the table needs at least max + 1 entries.
    table[*used] = b;
    table[*used + 1] = ToolbarButton{};  // (1)
    ++*used;
    read++;
  } while (ProfileNextLine(r.h, line));
  return read;
}

}  // namespace

void ReadToolBarDefinitions(ProfileHandle *h, const char *name) {
  if (!h) return;
  Reader r{name, h};
  int combo = 0;
  if (FunctionKey) {
    FreeTable(StatusButtons, SB_TABLE);
    int used = 0;
    ReadSection(r, "StatusBar", StatusButtons, &used, SB_MAX, 1, &combo);
    StatusRows = used ? 2 : 1;
  }
  // Without a first section the present tool bars and their starts stay untouched, even if
  // sections for later bars exist.
  if (!ProfileSectionLine(h, BarSection[0])) return;  // the defaults stay
  FreeTable(ToolButtons, TB_TABLE);
  for (int k = 1; k < TB_BARS; k++) ToolBarStart[k] = TB_BAR_ABSENT;
  ToolBarCount = 1;
  // Status bar and tool bars are counted apart, so each may have its own search box; the tool bars
  // share one between them.
  combo = 0;
  int used = 0;
  ReadSection(r, BarSection[0], ToolButtons, &used, TB_MAX, 0, &combo);
  for (int k = 1; k < TB_BARS && used < TB_MAX; k++) {
    int start = used;
    // The first absent section ends the reading: a ToolBar4 without a ToolBar3 is not read.
    if (ReadSection(r, BarSection[k], ToolButtons, &used, TB_MAX, 0, &combo) < 0) break;
    if (used == start) continue;  // an empty bar starts nothing
    // Bars are numbered without holes: if ToolBar2 is empty and ToolBar3 has buttons, these become
    // the second bar.
    ToolBarStart[ToolBarCount++] = start;
  }
}

// ---- the settings dialog's working list -------------------------------------------------

static ToolbarButton CopyButton(const ToolbarButton &b) {
  // The plain copy shares pointers with b, so each string and the icon is replaced by a copy;
  // otherwise freeing one button would leave the other with dead pointers.
  ToolbarButton c = b;
  c.label = Dup(b.label);
  c.tooltip = Dup(b.tooltip);
  c.macroName = Dup(b.macroName);
  c.iconName = Dup(b.iconName);
  c.macroText = Dup(b.macroText);
  c.icon = b.icon ? ToolbarHook.copyIcon(b.icon) : nullptr;
  return c;
}

// Lays the bars out as one list, each bar a marker entry followed by copies of its buttons. Bars
// not in use get a marker too, so the dialog can fill them: bars of 3 and 2 buttons give TB_BARS +
// 5 entries, if max allows. The caller owns the copies and releases them with ToolBarWorkFree.
int ToolBarWorkBuild(ToolbarButton *work, int max) {
  int n = 0;
  for (int k = 0; k < TB_BARS; k++) {
    if (n >= max) break;
    work[n] = ToolbarButton{};
    work[n++].id = TB_MARKER_ID + k;
    if (k >= ToolBarCount) continue;
    int to = k + 1 < ToolBarCount ? ToolBarStart[k + 1] : TB_TABLE;
    for (int i = ToolBarStart[k]; i < to && ToolButtons[i].id && n < max; i++)
      work[n++] = CopyButton(ToolButtons[i]);
  }
  return n;
}

// Rebuilds table and starts from the list by moving the buttons, not copying them. The table is
// freed first, so the list must hold its own strings, as ToolBarWorkBuild provides. Entries not
// reached stay with the list, so ToolBarWorkFree is still needed afterwards.
void ToolBarWorkApply(ToolbarButton *work, int n) {
  FreeTable(ToolButtons, TB_TABLE);
  for (int k = 1; k < TB_BARS; k++) ToolBarStart[k] = TB_BAR_ABSENT;
  int used = 0, bars = 0;
  for (int i = 0; i < n && used < TB_MAX; i++) {
    if (IsBarMarker(work[i])) {
      // Buttons behind an empty bar are dropped along with it. If the very first bar is empty, the
      // result is one empty bar.
      if (i + 1 >= n || IsBarMarker(work[i + 1]) || bars == TB_BARS) break;  // an empty bar ends it
      ToolBarStart[bars++] = used;
      continue;
    }
    ToolbarButton &b = work[i];
    // A macro name present here replaces the button's old macro text, and its string passes to
    // macroText. If the registration gives 0, the former id stays.
    if (b.macroName) {
      int id = Host.registerMacroCommand(b.macroName);
      if (id) b.id = (uint32_t)id;
      std::free(b.macroText);
      b.macroText = b.macroName;
      b.macroName = nullptr;
    }
    ToolButtons[used++] = b;  // (1): the entries after it stay zero
    // Clearing the list entry completes the move: ToolBarWorkFree would otherwise release strings
    // and an icon that the table now uses.
    b = ToolbarButton{};
  }
  // Buttons standing before the first marker would push this start above 0; resetting it makes
  // them part of the first bar.
  ToolBarStart[0] = 0;
  ToolBarCount = bars ? bars : 1;
}

void ToolBarWorkFree(ToolbarButton *work, int n) { FreeTable(work, n); }

// ---- the writer --------------------------------------------------------------------------------

namespace {

// Once full is set it stays set, so callers write on without checks and test it once at the end.
struct Out {
  char *p;
  uint32_t n, room;
  bool full;
};

void Put(Out *o, const char *s, size_t len) {
  // A piece is written whole or not at all, and after the first one that does not fit nothing more
  // is added, even if it were short enough.
  if (o->full || o->n + len > o->room) {
    o->full = true;
    return;
  }
  std::memcpy(o->p + o->n, s, len);
  o->n += (uint32_t)len;
}
void Put(Out *o, const char *s) { Put(o, s, std::strlen(s)); }

// A field between quotes, each quote doubled; its length in the file.
size_t PutQuoted(Out *o, const char *s) {
  uint32_t before = o->n;
  Put(o, "\"");
  // Example: a"b is written as "a""b" and counts 6 bytes. Going byte by byte is enough, as the
  // second byte of a Shift-JIS character is never a quote.
  for (const char *q = s; *q; q++) Put(o, *q == '"' ? "\"\"" : q, *q == '"' ? 2 : 1);
  Put(o, "\"");
  return o->n - before;
}

// Blanks and tabs, then '[' and the header of a tool-bar section.
const char *HeaderStart(const char *line, const char *end) {
  while (line < end && (*line == ' ' || *line == '\t')) line++;
  return line;
}

bool IsBarHeader(const char *line, const char *end) {
  const char *p = HeaderStart(line, end);
  for (const char *s : BarSection) {
    size_t n = std::strlen(s);
    // Room is needed for the name and both brackets. The closing bracket must follow the name
    // directly, so "[ToolBar2]" does not match "ToolBar"; text after the bracket is ignored.
    if ((size_t)(end - p) < n + 2 || p[0] != '[' || p[n + 1] != ']') continue;
    bool same = true;
    for (size_t i = 0; i < n && same; i++) {
      char a = p[1 + i], b = s[i];
      // Letters are compared without regard to case, in ASCII only and independent of the locale.
      if (a >= 'a' && a <= 'z') a -= 32;
      if (b >= 'a' && b <= 'z') b -= 32;
      same = a == b;
    }
    if (same) return true;
  }
  return false;
}

void PutButton(Out *o, const ToolbarButton *b) {
  size_t field;
  if (b->label) {
    char label[PROFILE_LINE_MAX];
    // Works on a copy, since the semicolon is wanted in the file while the table keeps its mark.
    CopyBounded(label, b->label, sizeof label);
    if (label[0] == TB_LIBRARY_MARK) label[0] = ';';
    field = PutQuoted(o, label);
  } else if (b->icon || b->iconName) {
    const char *name = b->iconName && b->iconName[0] ? b->iconName : "*";
    Put(o, name);
    field = std::strlen(name);
  } else {
    return;  // neither label nor icon: nothing to show, nothing written
  }
  // Lines the words up at tab stops of 8: "Cut" with its quotes is 5 bytes and gets two tabs
  // before the word, "CASCADE" is 9 bytes and gets one; both words then start at column 16.
  if (field < 8) Put(o, "\t");
  bool ownTip = b->tooltip && b->tooltip[0] != TB_LIBRARY_MARK;
  // An icon line with nothing after its tab would end the section: an
  // inert icon button says so with an empty tooltip.
  if (ownTip || (!b->label && b->kind == TB_KIND_INERT)) {
    Put(o, "\t");
    size_t tip = 1 + PutQuoted(o, ownTip ? b->tooltip : "");
    if (tip < 8) Put(o, "\t");
  }
  char word[PROFILE_LINE_MAX];
  // The word stays empty for an inert button, which the reader takes back as inert.
  word[0] = 0;
  if (b->kind == TB_KIND_COMMAND) {
    // Tested before the id, because a macro is written by its text and not by a command name.
    if (b->macroText)
      std::snprintf(word, sizeof word, "\t$%s", b->macroText);
    else if (CommandIndexById(b->id) >= 0)
      std::snprintf(word, sizeof word, "\t%s", CommandName(CommandIndexById(b->id)));
  } else if (b->kind == TB_KIND_COMBO) {
    std::snprintf(word, sizeof word, "\tSearchCombo");
  } else if (b->kind >= 1 && b->kind <= 20) {
    std::snprintf(word, sizeof word, "\t%d", b->kind);
  }
  Put(o, word);
  Put(o, "\r\n");
}

}  // namespace

// Copies the old text line by line without its tool-bar sections and appends the current bars at
// the end. Returns the number of bytes, or -1 when they do not fit or reach PROFILE_MAX_FILE. The
// result has no terminating zero.
int32_t ToolBarSectionsText(const char *old, uint32_t n, char *out, uint32_t room) {
  Out o{out, 0, room, false};
  const char *p = old, *end = old + n;
  bool skipping = false;
  while (p < end) {
    const char *eol = (const char *)std::memchr(p, '\n', (size_t)(end - p));
    const char *next = eol ? eol + 1 : end;
    const char *first = HeaderStart(p, next);
    // Only lines starting with a bracket switch the skipping on or off, so everything below a
    // tool-bar header, comments included, is left out until the next other section.
    if (first < next && *first == '[') skipping = IsBarHeader(p, next);
    if (!skipping) {
      Put(&o, p, (size_t)(next - p));
      if (!eol) Put(&o, "\r\n");  // the last line gets its end before the bars
    }
    p = next;
  }
  for (int k = 0; k < ToolBarCount; k++) {
    int from = ToolBarStart[k];
    int to = k + 1 < ToolBarCount ? ToolBarStart[k + 1] : TB_TABLE;
    char header[16];
    // Bar index 0 has no number in its header, index 1 is written as "[ToolBar2]", matching
    // BarSection.
    std::snprintf(header, sizeof header, k ? "[ToolBar%d]\r\n" : "[ToolBar]\r\n", k + 1);
    Put(&o, header);
    for (int i = from; i < to && i < TB_TABLE && ToolButtons[i].id; i++) PutButton(&o, &ToolButtons[i]);
  }
  if (o.full || o.n >= PROFILE_MAX_FILE) return -1;
  return (int32_t)o.n;
}

int WriteToolBarSections() {
  if (!KeyFileName) return 0;
  // The file is read again here, so its other sections are carried over as they now stand on disk.
  ProfileHandle *h = ProfileOpen(KeyFileName);
  if (!h) {
    TRACE("%s", KeyFileName);
    return 0;
  }
  // A second buffer is needed because the old text is still being read while the new one, possibly
  // longer, is written.
  char *text = (char *)std::malloc(TB_FILE_ROOM);
  if (!text) {
    ProfileClose(h);
    TRACE0();
    return 0;
  }
  int32_t n = ToolBarSectionsText(h->buffer, h->length, text, TB_FILE_ROOM);
  if (n < 0) {  // the reader would refuse it: the old file stays
    std::free(text);
    ProfileClose(h);
    TRACE("%s too long", KeyFileName);
    return 0;
  }
  std::memcpy(h->buffer, text, (size_t)n);
  h->length = (uint32_t)n;
  std::free(text);
  if (ProfileSave(h, KeyFileName)) return 1;
  TRACE("%s", KeyFileName);
  return 0;
}

// ---- the status-bar message ---------------------------------------------------------------------

static char Pending[STATUS_MESSAGE_SIZE];   // (3)
static char PaneText[STATUS_PANE_TEXT];
static char SecondPane[STATUS_SECOND_PANE];

// dst (size bytes) = text cut at a whole character.
static void CopyCut(char *dst, int size, const char *text) {
  if (!text) text = "";
  int n = (int)std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(dst, text, (size_t)n);
  dst[n] = 0;
  // Needed only when something was cut off: a text that fitted already ends where its author ended
  // it.
  if ((int)std::strlen(text) > n) SjisTruncate(dst, n);  // never half a character
}

static void FormatPending(const char *format, va_list ap) {
  if (!format) {
    Pending[0] = 0;
    return;
  }
  // Formatting goes to a separate buffer, so an argument may point to Pending itself, for example
  // the result of StatusGetText.
  char work[STATUS_FORMAT_ROOM];
  std::vsnprintf(work, sizeof work, format, ap);
  CopyCut(Pending, sizeof Pending, work);
}

// Only stores the message; it appears with the next ShowStatusText(nullptr) and is lost if another
// text is shown or stored first.
void StatusPrintf(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  FormatPending(format, ap);
  va_end(ap);
}

void StatusPrintfNow(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  FormatPending(format, ap);
  va_end(ap);
  ShowStatusText(nullptr);
}

void StatusSetText(const char *text) { CopyCut(Pending, sizeof Pending, text); }

void StatusShowText(const char *text) {
  StatusSetText(text);
  ShowStatusText(nullptr);
}

void StatusAppend(const char *text) {
  if (!text) return;
  size_t n = std::strlen(Pending);
  // Pending always leaves room for its zero, so the size passed is at least 1; with a full buffer
  // nothing is added. The old part ends on a whole character, so cutting the added part by itself
  // is enough.
  CopyCut(Pending + n, (int)(sizeof Pending - n), text);
}

const char *StatusGetText() { return Pending; }

void StatusUpdate() { ToolbarHook.statusRepaint(); }

// Shows text, or the pending message when text is null. Pending is emptied in both cases, so
// showing a text directly discards a waiting message.
void ShowStatusText(const char *text) {
  CopyCut(PaneText, sizeof PaneText, text ? text : Pending);
  Pending[0] = 0;
  // Called after the copy, so a handler that fetches StatusPaneText gets the new text. Pane 0 is
  // the message, pane 1 the second pane.
  ToolbarHook.paneChanged(0);
}

const char *StatusPaneText() { return PaneText; }

void SetSecondPaneText(const char *text) {
  CopyCut(SecondPane, sizeof SecondPane, text);
  ToolbarHook.paneChanged(1);
}

const char *SecondPaneText() { return SecondPane; }

void ToggleIconSize() {
  // With ToolBarIconName set, heights of 22 become 32, otherwise 32 becomes 22. Icons of other
  // heights are left alone, and a second call with the same setting changes nothing.
  uint8_t from = ToolBarIconName ? 22 : 32, to = ToolBarIconName ? 32 : 22;
  for (int i = 0; i < TB_TABLE && ToolButtons[i].id; i++)
    if (ToolButtons[i].icon && ToolButtons[i].iconHeight == from) ToolButtons[i].iconHeight = to;
}
