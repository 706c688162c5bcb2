// menu -- reading the menu sections of the key-definition file into
// MenuDefinitions, and the texts of the recent-file items.
// Invariants (checked by MenuDefinitionCheck):
//   (1) a node's parent is a popup node that comes before it;
//   (2) a top-level node (parent -1) is a popup;
//   (3) a popup lies at most MENU_CASCADE_MAX cascades below its top-level menu;
//   (4) windowMenu and recentMenu are -1 or top-level nodes.
// A cascade is part of the tree from its "cascade" line on; one still open
// when reading stops is dropped with everything in it, for only its "end"
// line completes it.  What was read before a refused line stays.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/menu.h"
#include "editor/store/error.h"
#include "editor/store/strutil.h"
#include "lib/modid.h"
#include "lib/wfnsplit.h"
#include "lib/wstr.h"
#include "lib/yprofile.h"

MODULE_ID("menu", 1);

MenuDefinition MenuDefinitions[MENU_TYPES] = {
    {0, 0, nullptr, -1, -1, 0}, {0, 0, nullptr, -1, -1, 0}, {0, 0, nullptr, -1, -1, 0}};

static const char *const SectionNames[MENU_TYPES] = {"MenuBar", "PopupMenu", "KeyMenu"};

// The reading state of one section.
struct MenuReader {
  MenuDefinition *d;
  int type;
  const char *path;
  unsigned line;
  int top;                          // node of the open top-level menu, -1 none
  int cascade[MENU_CASCADE_MAX];    // nodes of the open cascades
  int depth;                        // open cascades
};

// Why reading stops (0: go on).
enum { READ_ON = 0, READ_STOP = 1 };

static void Log(const MenuReader *r, const char *message, const char *word) {
  char text[PROFILE_LINE_MAX + 400];
  std::snprintf(text, sizeof text, "%.260s %u:%s%s%.*s\r\n", r->path ? r->path : "", r->line,
                message, word ? " " : "", word ? PROFILE_LINE_MAX : 0, word ? word : "");
  Host.iniErrorLog(text);
}

// ---- the node array --------------------------------------------------------------

void MenuDefinitionFree(int type) {
  if (type < 0 || type >= MENU_TYPES) return;
  MenuDefinition *d = &MenuDefinitions[type];
  for (int i = 0; i < d->count; i++) std::free(d->nodes[i].text);
  std::free(d->nodes);
  *d = {0, 0, nullptr, -1, -1, 0};
}

void MenuDefinitionsFree() {
  for (int t = 0; t < MENU_TYPES; t++) MenuDefinitionFree(t);
}

// Appends a node; its index, or -1 when memory is short (traced).
static int AddNode(MenuDefinition *d, int kind, int parent, uint32_t id, const char *text) {
  if (d->count == d->capacity) {
    int capacity = d->capacity ? d->capacity * 2 : 64;
    MenuNode *p = (MenuNode *)std::realloc(d->nodes, (size_t)capacity * sizeof *p);
    if (!p) {
      TRACE0();
      return -1;
    }
    d->nodes = p;
    d->capacity = capacity;
  }
  char *copy = nullptr;
  if (text && !(copy = strdup(text))) {
    TRACE0();  // the title or label could not be copied
    return -1;
  }
  MenuNode &n = d->nodes[d->count];
  n.kind = (uint8_t)kind;
  n.parent = (int16_t)parent;
  n.id = id;
  n.text = copy;
  return d->count++;
}

// Drops the nodes from index `from` on (an unfinished cascade).
static void DropNodes(MenuDefinition *d, int from) {
  while (d->count > from) std::free(d->nodes[--d->count].text);
}

// ---- one line --------------------------------------------------------------------

// Whether line starts with the keyword, letters compared without case.
static const char *Keyword(const char *line, const char *word) {
  size_t n = std::strlen(word);
  for (size_t i = 0; i < n; i++) {
    char c = line[i];
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != word[i]) return nullptr;
  }
  return line + n;
}

// The quoted text at *p into out, or 0 when there is none or it is not closed.
static int QuotedText(char **p, char *out, int size) {
  char *start = *p;
  char *q = ParseQuoted(p);
  if (!q || *p == start) return 0;
  CopyBounded(out, q, size);
  return 1;
}

static int Current(const MenuReader *r) { return r->depth ? r->cascade[r->depth - 1] : r->top; }

static int StartTopLevel(MenuReader *r, char *rest) {
  if (r->depth) {
    Log(r, "cascade レベルが不正です", nullptr);
    return READ_STOP;
  }
  char title[PROFILE_LINE_MAX] = "test";
  int mark = 0;
  if (r->type == MENU_BAR) {
    if (!QuotedText(&rest, title, sizeof title)) {
      Log(r, "文字列が不正です", nullptr);
      return READ_STOP;
    }
    if (title[0] == '!' || title[0] == '*') mark = title[0];
  }
  int node = AddNode(r->d, MENUNODE_POPUP, -1, 0, mark ? title + 1 : title);
  if (node < 0) return READ_STOP;
  r->top = node;
  if (mark == '!') r->d->windowMenu = node;
  if (mark == '*') r->d->recentMenu = node;
  return READ_ON;
}

static int StartCascade(MenuReader *r, char *rest) {
  if (r->top < 0) {
    Log(r, "menubar(popup)がありません", nullptr);
    return READ_STOP;
  }
  if (r->depth == MENU_CASCADE_MAX) {
    Log(r, "cascade レベルが不正です", nullptr);
    return READ_STOP;
  }
  char title[PROFILE_LINE_MAX];
  if (!QuotedText(&rest, title, sizeof title)) {
    Log(r, "文字列が不正です", nullptr);
    return READ_STOP;
  }
  int node = AddNode(r->d, MENUNODE_POPUP, Current(r), 0, title);
  if (node < 0) return READ_STOP;
  r->cascade[r->depth++] = node;
  return READ_ON;
}

// The id the word after an item's label names; 0 with no word; -1 refused.
static int64_t ItemId(MenuReader *r, char *rest) {
  while (*rest == ' ' || *rest == '\t') rest++;
  char *end = rest;
  while (*end && *end != ' ' && *end != '\t') end++;
  *end = 0;
  if (!*rest) return 0;
  uint32_t id = rest[0] == '$' ? (uint32_t)Host.registerMacroCommand(rest + 1) : CommandIdByName(rest);
  if (!id) {
    Log(r, "定義名が不正です", rest);
    return -1;
  }
  return id;
}

static int AddItem(MenuReader *r, char *line) {
  if (r->top < 0) {
    Log(r, "menubar(popup)がありません", nullptr);
    return READ_STOP;
  }
  char label[PROFILE_LINE_MAX];
  char *rest = line;
  if (!QuotedText(&rest, label, sizeof label)) {
    Log(r, "文字列が不正です", nullptr);
    return READ_STOP;
  }
  int64_t id = ItemId(r, rest);
  if (id < 0) return READ_ON;  // only this line is skipped
  return AddNode(r->d, MENUNODE_ITEM, Current(r), (uint32_t)id, label) < 0 ? READ_STOP : READ_ON;
}

static int ReadLine(MenuReader *r, char *line) {
  while (*line == ' ' || *line == '\t') line++;
  const char *rest;
  if (*line == '"') return AddItem(r, line);
  if (r->type == MENU_BAR && (rest = Keyword(line, "menubar")))
    return StartTopLevel(r, (char *)rest);
  if (r->type != MENU_BAR && (rest = Keyword(line, "popup"))) return StartTopLevel(r, (char *)rest);
  if (Keyword(line, "separator")) {
    if (r->top < 0) {
      Log(r, "menubar(popup)がありません", nullptr);
      return READ_STOP;
    }
    return AddNode(r->d, MENUNODE_SEPARATOR, Current(r), 0, nullptr) < 0 ? READ_STOP : READ_ON;
  }
  if ((rest = Keyword(line, "cascade"))) return StartCascade(r, (char *)rest);
  if (Keyword(line, "end")) {
    if (!r->depth) {
      Log(r, "cascade レベルが不正です", nullptr);
      return READ_STOP;
    }
    r->depth--;
    return READ_ON;
  }
  Log(r, "不正な文字列があります", nullptr);
  return READ_STOP;
}

// ---- the sections ----------------------------------------------------------------

static void ReaderBegin(MenuReader *r, int type, const char *path) {
  MenuDefinitionFree(type);
  *r = {};
  r->d = &MenuDefinitions[type];
  r->type = type;
  r->path = path;
  r->top = -1;
  r->d->loaded = 1;
}

static void ReaderEnd(MenuReader *r) {
  if (r->depth) {
    Log(r, "cascade レベルが不正です", nullptr);
    DropNodes(r->d, r->cascade[0]);
  }
}

void MenuDefinitionParse(int type, const char *const *lines, const unsigned *lineNumbers,
                         int count, const char *path) {
  if (type < 0 || type >= MENU_TYPES) return;
  MenuReader r;
  ReaderBegin(&r, type, path);
  char line[PROFILE_LINE_MAX];
  for (int i = 0; i < count; i++) {
    CopyBounded(line, lines[i], sizeof line);
    r.line = lineNumbers ? lineNumbers[i] : (unsigned)i + 1;
    if (ReadLine(&r, line) == READ_STOP) break;
  }
  ReaderEnd(&r);
}

void LoadMenuDefinition(ProfileHandle *profile, int type, const char *path) {
  if (type < 0 || type >= MENU_TYPES) return;
  MenuDefinitionFree(type);
  char line[PROFILE_LINE_MAX];
  int more = ProfileFirstLine(profile, SectionNames[type], line);
  if (!more) return;  // no section: no menu
  MenuReader r;
  ReaderBegin(&r, type, path);
  for (; more; more = ProfileNextLine(profile, line)) {
    r.line = profile->lineNumber;
    if (ReadLine(&r, line) == READ_STOP) break;
  }
  ReaderEnd(&r);
}

// ---- checks and small services ---------------------------------------------------

static int CascadeDepth(const MenuDefinition *d, int i) {
  int depth = 0;
  while (d->nodes[i].parent >= 0) {
    i = d->nodes[i].parent;
    depth++;
  }
  return depth;
}

int MenuDefinitionCheck(const MenuDefinition *d) {
  for (int i = 0; i < d->count; i++) {
    const MenuNode &n = d->nodes[i];
    if (n.parent >= i || (n.parent >= 0 && d->nodes[n.parent].kind != MENUNODE_POPUP)) return 1;
    if (n.parent < 0 && n.kind != MENUNODE_POPUP) return 2;
    if (n.kind == MENUNODE_POPUP && CascadeDepth(d, i) > MENU_CASCADE_MAX) return 3;
  }
  const int marked[2] = {d->windowMenu, d->recentMenu};
  for (int m : marked)
    if (m != -1 && (m < 0 || m >= d->count || d->nodes[m].parent != -1)) return 4;
  return 0;
}

int MenuIdIsCommand(uint32_t id) {
  return (id >= 1001 && id <= 4999 && (id & 1)) || (id >= 6001 && id <= 7000);
}

// Shortens the directory of a long path: "D:/a/b/c/" loses its last parts
// until directory, name and extension fit in 35 bytes, then "/../" follows.
static void ShortenedPath(const char *path, char *out, int size) {
  char drive[WFN_DRIVE], dir[WFN_PART], base[WFN_PART], ext[WFN_PART];
  WFnSplit(path, drive, dir, base, ext);
  int nameLength = (int)(std::strlen(base) + std::strlen(ext));
  if (nameLength > 40) {
    std::snprintf(out, size, "%s%s", base, ext);
    return;
  }
  if (std::strcmp(dir, "/") == 0 || (int)std::strlen(path) <= 40) {
    CopyBounded(out, path, size);
    return;
  }
  if (LastChar(dir) == '/') SetLastChar(dir, 0);
  while ((int)std::strlen(dir) + nameLength > 35) {
    char *slash = SjisStrRChr(dir, '/');
    if (!slash) {
      dir[0] = 0;
      break;
    }
    *slash = 0;
  }
  std::snprintf(out, size, "%s%s/../%s%s", drive, dir, base, ext);
}

void RecentMenuText(int index, const char *path, char *out, int size) {
  if (size <= 0) return;
  char text[WPATH_BUF + 16];
  ShortenedPath(path, text, sizeof text);
  if ((int)std::strlen(text) > 40) {
    SjisTruncate(text, 40);
    std::strcat(text, "...");
  }
  char item[2 * sizeof text + 8];
  int n = 0;
  if (index < 9) {
    item[n++] = '&';
    item[n++] = (char)('1' + index);
    item[n++] = ' ';
  } else {
    item[n++] = ' ';
    item[n++] = ' ';
  }
  for (const char *p = text; *p; p++) {
    item[n++] = *p;
    if (*p == '&') item[n++] = '&';
  }
  item[n] = 0;
  CopyBoundedDbcs(out, item, size);
}
