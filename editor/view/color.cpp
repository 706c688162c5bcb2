// color -- owns the colour table (Colors) with its section "Color", and the
// comment state of C documents: bit LINE_IN_COMMENT of every line record.
//
// Colour table invariants:
//   (1) Colors holds the defaults from program start, so a run without a
//       profile has a complete table;
//   (2) bold[i] is 0 unless IsBoldable(i);
//   (3) asRead is the table as the section left it; WriteColors writes only
//       what differs from it unless the whole section is asked for.
//
// Comment state: a line's flag says whether it starts inside a block comment.
// It is made correct lazily over the document's pending range
// (colorFirstRow, the first row whose flag may be stale, -1 none;
// colorLastRow, the last row to recheck, -1 to the end).  Edits widen the
// range (the store's change module); painting settles the rows shown, the
// frame timer the rest.  Only a scan that ends where the flags already agree
// may shrink the range: past that line every flag follows from unchanged text.
// The colour page and the chooser's window side are in win32/color.cpp.
#include "editor/view/color.h"

#include <cstdio>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/hooks.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "editor/view/settings.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("color", 1);

static const char Section[] = "Color";

const char *const ColorKeyNames[COLOR_COUNT] = {
    "Text",         "TextBack",     "Status",       "StatusBack",   "Comment",
    "CommentBack",  "Tab",          "Control",      "Word1",        "Word2",
    "Word3",        "Word4",        "Word5",        "Word6",        "Word1Back",
    "Word2Back",    "Word3Back",    "Word4Back",    "Word5Back",    "Word6Back",
    "Modify",       "Mark",         "Return",       "PReturn",      "ReturnLF",
    "Fold",         "String",       "StringBack",   "NumLine",      "Caption1",
    "Caption2",     "Caption3",     "Caption4",     "Caption5",     "Caption1Back",
    "Caption2Back", "Caption3Back", "Caption4Back", "Caption5Back", "ToolList",
    "ToolListBack", "Modify2",      "ZenSpace",     "ZenSpaceBack", "Underline",
    "VertRule",     "Tooltip",      "TooltipBack",  "Dictionary",   "DictionaryBack",
    "Num",          "NumBack",
};

#define RGB3(r, g, b) ((uint32_t)(r) | (uint32_t)(g) << 8 | (uint32_t)(b) << 16)
static const uint32_t W = RGB3(255, 255, 255), K = RGB3(0, 0, 0), G = RGB3(127, 127, 127),
                      S = RGB3(192, 192, 192), BL = RGB3(0, 0, 255), Y = RGB3(255, 255, 0),
                      MG = RGB3(255, 0, 255), GR = RGB3(0, 255, 0);

const uint32_t ColorDefaults[COLOR_COUNT] = {
    W,  K,  W, BL, W, RGB3(0, 127, 0), S, MG,       // Text .. Control
    Y,  Y,  W, W,  W, W,                            // Word1..6
    G,  K,  G, BL, BL, BL,                          // Word1Back..6Back
    Y,  MG, GR, GR, MG, GR,                         // Modify .. Fold
    W,  G,  S,                                      // String, StringBack, NumLine
    W,  W,  W, W,  W,                               // Caption1..5
    G,  G,  G, G,  G,                               // Caption1Back..5Back
    K,  W,  RGB3(127, 127, 0), G, K, W, G,          // ToolList .. VertRule
    K,  RGB3(192, 220, 192), K, W, W, K,            // Tooltip .. NumBack
};

const uint32_t PaletteDefaults[COLOR_PALETTE_SIZE] = {
    K, BL, GR, RGB3(0, 255, 255), RGB3(255, 0, 0), MG, Y, W, S,
    RGB3(0, 0, 127), RGB3(0, 127, 0), RGB3(0, 127, 127), RGB3(127, 0, 0), RGB3(127, 0, 127),
    RGB3(127, 127, 0), G, RGB3(166, 202, 240), RGB3(192, 220, 192), RGB3(255, 251, 240),
    RGB3(160, 160, 164),
};
#undef RGB3

// The colours that may be drawn bold.
static const int8_t Boldable[COLOR_BOLDABLE_COUNT] = {
    COLOR_COMMENT, COLOR_WORD1,    COLOR_WORD2,    COLOR_WORD3,    COLOR_WORD4,
    COLOR_WORD5,   COLOR_WORD6,    COLOR_STRING,   COLOR_CAPTION1, COLOR_CAPTION2,
    COLOR_CAPTION3, COLOR_CAPTION4, COLOR_CAPTION5,
};

const ColorPageRow ColorPageRows[COLOR_PAGE_ROWS] = {
    {"テキスト", COLOR_TEXT, COLOR_TEXT_BACK},
    {"ｽﾃｰﾀｽﾗｲﾝ", COLOR_STATUS, COLOR_STATUS_BACK},
    {"タブ", COLOR_TAB, COLOR_NO_BACK},
    {"ｺﾝﾄﾛｰﾙｺｰﾄﾞ", COLOR_CONTROL, COLOR_NO_BACK},
    {"改行(CR/LF)", COLOR_RETURN, COLOR_NO_BACK},
    {"疑似改行", COLOR_PRETURN, COLOR_NO_BACK},
    {"改行(LF)", COLOR_RETURN_LF, COLOR_NO_BACK},
    {"折り返し", COLOR_FOLD, COLOR_NO_BACK},
    {"変更行ﾏｰｸ", COLOR_MODIFY, COLOR_NO_BACK},
    {"変更行ﾏｰｸ済", COLOR_MODIFY2, COLOR_NO_BACK},
    {"マーク行", COLOR_MARK, COLOR_NO_BACK},
    {"キーワード1", COLOR_WORD1, COLOR_WORD1_BACK},
    {"キーワード2", COLOR_WORD2, COLOR_WORD2_BACK},
    {"キーワード3", COLOR_WORD3, COLOR_WORD3_BACK},
    {"キーワード4", COLOR_WORD4, COLOR_WORD4_BACK},
    {"キーワード5", COLOR_WORD5, COLOR_WORD5_BACK},
    {"キーワード6", COLOR_WORD6, COLOR_WORD6_BACK},
    {"コメント", COLOR_COMMENT, COLOR_COMMENT_BACK},
    {"文字列", COLOR_STRING, COLOR_STRING_BACK},
    {"罫線", COLOR_NUM_LINE, COLOR_NO_BACK},
    {"全角スペース", COLOR_ZEN_SPACE, COLOR_ZEN_SPACE_BACK},
    {"見出し１", COLOR_CAPTION1, COLOR_CAPTION1_BACK},
    {"見出し２", COLOR_CAPTION2, COLOR_CAPTION2_BACK},
    {"見出し３", COLOR_CAPTION3, COLOR_CAPTION3_BACK},
    {"見出し４", COLOR_CAPTION4, COLOR_CAPTION4_BACK},
    {"見出し５", COLOR_CAPTION5, COLOR_CAPTION5_BACK},
    {"常駐リスト", COLOR_TOOL_LIST, COLOR_TOOL_LIST_BACK},
    {"下線", COLOR_UNDERLINE, COLOR_NO_BACK},
    {"縦罫線", COLOR_VERT_RULE, COLOR_NO_BACK},
    {"ツールチップ", COLOR_TOOLTIP, COLOR_TOOLTIP_BACK},
    {"辞書", COLOR_DICTIONARY, COLOR_DICTIONARY_BACK},
    {"行番号", COLOR_NUM, COLOR_NUM_BACK},
};

static ColorTable DefaultTable() {
  ColorTable t;
  std::memset(&t, 0, sizeof t);
  std::memcpy(t.color, ColorDefaults, sizeof t.color);
  std::memcpy(t.asRead, ColorDefaults, sizeof t.asRead);
  std::memcpy(t.palette, PaletteDefaults, sizeof t.palette);
  return t;
}

ColorTable Colors = DefaultTable();  // (1)
HOST_RECORD_DEFINE(ColorHooks, ColorHook, COLOR_HOOK_ROWS)

// ---- the section ----------------------------------------------------------------

// One decimal number after blanks; -1 when there is none or it is out of
// 0..255 (a sign makes it out of range: no colour is negative).
static int readComponent(const char **p) {
  const char *s = *p;
  while (*s == ' ' || *s == '\t') s++;
  if (*s < '0' || *s > '9') return -1;
  int v = 0;
  while (*s >= '0' && *s <= '9') {
    if (v <= 255) v = v * 10 + (*s - '0');
    s++;
  }
  *p = s;
  return v <= 255 ? v : -1;
}

int ParseColorValue(const char *text, uint32_t *out) {
  const char *p = text;
  int c[3];
  for (int k = 0; k < 3; k++)
    if ((c[k] = readComponent(&p)) < 0) return 0;
  *out = RgbColor((unsigned)c[0], (unsigned)c[1], (unsigned)c[2]);
  return 1;
}

static void readColor(ProfileHandle *h, const char *key, uint32_t *color) {
  char value[64];
  SettingsReadString(h, Section, key, value, (int)sizeof value);
  ParseColorValue(value, color);  // a bad value keeps what was there
}

static void writeColor(ProfileHandle *h, const char *key, uint32_t color) {
  char value[32];
  std::snprintf(value, sizeof value, "%u %u %u", (unsigned)(color & 0xFF),
                (unsigned)(color >> 8 & 0xFF), (unsigned)(color >> 16 & 0xFF));
  SettingsWriteString(h, Section, key, value);
}

int ReadColors(ProfileHandle *h) {
  char value[64], key[32];
  SettingsReadString(h, Section, "UseColorBitmap", value, (int)sizeof value);
  Colors.useColorBitmap = std::strcmp(value, "1") == 0;
  for (int i = 0; i < COLOR_PALETTE_SIZE; i++) {
    Colors.palette[i] = PaletteDefaults[i];
    std::snprintf(key, sizeof key, "RGB%d", i + 1);
    readColor(h, key, &Colors.palette[i]);
  }
  for (int i = 0; i < COLOR_COUNT; i++) {
    Colors.color[i] = ColorDefaults[i];
    readColor(h, ColorKeyNames[i], &Colors.color[i]);
  }
  std::memcpy(Colors.asRead, Colors.color, sizeof Colors.asRead);  // (3)
  for (int i = 0; i < COLOR_CUSTOM_SIZE; i++) {
    Colors.custom[i] = 0;
    std::snprintf(key, sizeof key, "CustRGB%d", i + 1);
    readColor(h, key, &Colors.custom[i]);
  }
  std::memset(Colors.bold, 0, sizeof Colors.bold);
  for (int index : Boldable) {
    std::snprintf(key, sizeof key, "Bold%s", ColorKeyNames[index]);
    SettingsReadString(h, Section, key, value, (int)sizeof value);
    Colors.bold[index] = std::strcmp(value, "1") == 0;  // (2)
  }
  return 1;
}

void WriteColors(ProfileHandle *h, int complete) {
  char key[32];
  for (int i = 0; i < COLOR_COUNT; i++)
    if (complete || Colors.color[i] != Colors.asRead[i])
      writeColor(h, ColorKeyNames[i], Colors.color[i]);
  for (int i = 0; i < COLOR_CUSTOM_SIZE; i++) {
    std::snprintf(key, sizeof key, "CustRGB%d", i + 1);
    writeColor(h, key, Colors.custom[i]);
  }
  for (int index : Boldable) {
    std::snprintf(key, sizeof key, "Bold%s", ColorKeyNames[index]);
    SettingsWriteString(h, Section, key, Colors.bold[index] ? "1" : "0");
  }
}

// ---- accessors ------------------------------------------------------------------

int IsBoldable(int index) {
  for (int b : Boldable)
    if (b == index) return 1;
  return 0;
}

void GetSampleColors(int controlId, uint32_t *color, uint32_t *back) {
  int fg = -1, bg = -1;
  if (controlId >= 24910 && controlId <= 24914) {
    fg = COLOR_CAPTION1 + (controlId - 24910);
    bg = COLOR_CAPTION1_BACK + (controlId - 24910);
  } else if (controlId >= 27813 && controlId <= 27818) {
    fg = COLOR_WORD1 + (controlId - 27813);
    bg = COLOR_WORD1_BACK + (controlId - 27813);
  } else if (controlId == 27819) {
    fg = COLOR_COMMENT, bg = COLOR_COMMENT_BACK;
  } else if (controlId == 27820) {
    fg = COLOR_STRING, bg = COLOR_STRING_BACK;
  }
  if (fg < 0) return;
  *color = Colors.color[fg];
  *back = Colors.color[bg];
}

uint32_t UnderlineColor() { return Colors.color[COLOR_UNDERLINE]; }
uint32_t TextBackColor() { return Colors.color[COLOR_TEXT_BACK]; }

void GetTooltipColors(uint32_t *color, uint32_t *back) {
  *color = Colors.color[COLOR_TOOLTIP];
  *back = Colors.color[COLOR_TOOLTIP_BACK];
}

void GetDictionaryColors(uint32_t *color, uint32_t *back) {
  *color = Colors.color[COLOR_DICTIONARY];
  *back = Colors.color[COLOR_DICTIONARY_BACK];
}

void ColorDebugHook(int) {}

// ---- the colour page ----------------------------------------------------------------

int ColorPageLastRow;
HOST_RECORD_DEFINE(ColorPageHooks, ColorPageHook, COLOR_PAGE_HOOK_ROWS)

static bool validRow(int row) { return row >= 0 && row < COLOR_PAGE_ROWS; }

void ColorPageBegin(ColorPageState *page) {
  std::memcpy(page->color, Colors.color, sizeof page->color);
  std::memcpy(page->bold, Colors.bold, sizeof page->bold);
}

void ColorPageSetColor(ColorPageState *page, int row, int background, uint32_t color) {
  if (!validRow(row)) return;
  int index = background ? ColorPageRows[row].back : ColorPageRows[row].color;
  if (index >= 0) page->color[index] = color;
}

void ColorPageSetBold(ColorPageState *page, int row, int on) {
  if (!validRow(row)) return;
  int index = ColorPageRows[row].color;
  if (IsBoldable(index)) page->bold[index] = on ? 1 : 0;  // (2)
}

void ColorPageReset(ColorPageState *page) {
  std::memcpy(page->color, Colors.asRead, sizeof page->color);
}

int ColorPageApply(const ColorPageState *page) {
  int how = COLOR_APPLY_NOTHING;
  if (std::memcmp(page->color, Colors.color, sizeof Colors.color) != 0) how = COLOR_APPLY_COLORS;
  else if (std::memcmp(page->bold, Colors.bold, sizeof Colors.bold) != 0) how = COLOR_APPLY_BOLD;
  if (how == COLOR_APPLY_NOTHING) return how;
  std::memcpy(Colors.bold, page->bold, sizeof Colors.bold);
  if (how == COLOR_APPLY_COLORS) std::memcpy(Colors.color, page->color, sizeof Colors.color);
  ColorPageHook.colorsChanged(how);
  return how;
}

void ColorPageSample(const ColorPageState *page, int row, uint32_t *color, uint32_t *back) {
  if (!validRow(row)) return;
  const ColorPageRow &r = ColorPageRows[row];
  *color = page->color[r.color];
  if (r.color == COLOR_MODIFY || r.color == COLOR_MODIFY2 || r.color == COLOR_MARK)
    *back = *color;  // a mark is a solid block
  else
    *back = page->color[r.back >= 0 ? (int)r.back : (int)COLOR_TEXT_BACK];
}

int PaletteIndexOf(uint32_t color) {
  for (int i = 0; i < COLOR_PALETTE_SIZE; i++)
    if (Colors.palette[i] == color) return i;
  return -1;
}

uint32_t PaletteFrameColor(int entry) {
  int n = entry + 1;  // counted from 1
  return n == 1 || n == 2 || (n >= 9 && n <= 16) ? RgbColor(255, 255, 255) : 0;
}

// ---- comment state --------------------------------------------------------------

// Bytes of the character at i: a lead byte with its trail, and in Japanese
// mode an escape pair (0xFF, byte), are one character.
static int charBytes(const uint8_t *t, int i, int n, bool japanese) {
  if (i + 1 < n && (IsSjisLead(t[i]) || (japanese && t[i] == 0xFF))) return 2;
  return 1;
}

// From just after an opening quote: the index after the closing one, or n.
static int skipLiteral(const uint8_t *t, int i, int n, uint8_t quote, bool japanese) {
  while (i < n) {
    if (t[i] == quote) return i + 1;
    if (t[i] == '\\') {
      i++;
      if (i >= n) break;
    }
    i += charBytes(t, i, n, japanese);
  }
  return n;
}

int ScanCommentState(const uint8_t *t, int n, int inComment) {
  bool japanese = IsJapaneseMode();
  int i = 0;
  while (i < n) {
    uint8_t c = t[i];
    bool pairNext = i + 1 < n;
    if (inComment) {
      if (c == '*' && pairNext && t[i + 1] == '/') {
        inComment = 0;
        i += 2;
        continue;
      }
    } else if (c == '"' || c == '\'') {
      i = skipLiteral(t, i + 1, n, c, japanese);
      continue;
    } else if (c == '/' && pairNext && t[i + 1] == '*') {
      inComment = 1;
      i += 2;
      continue;
    } else if (c == '/' && pairNext && t[i + 1] == '/') {
      return 0;  // a line comment to the end
    } else if (c == '*' && pairNext && t[i + 1] == '/') {
      i += 2;  // a stray "*/": its '/' must not start a comment with a '*' after it
      continue;
    }
    i += charBytes(t, i, n, japanese);
  }
  return inComment;
}

// The scan's stop conditions other than the text and the range.
static bool mustStop(int32_t scanned) {
  if (DiskBusyFlag || SwapErrorFlag || DiskFullFlag) return true;
  return scanned > 0 && scanned % COMMENT_ESCAPE_LINES == 0 &&
         ColorHook.escapePressed();
}

// Where a scan ran and why it stopped.
struct CommentScan {
  int32_t startLine, endLine;
  bool paint;
  int32_t stopLine;      // the line the scan stopped at (a line count: the end)
  int32_t firstChanged;  // first line whose flag changed, -1 none
  bool interrupted;      // Escape or a disk flag, not the range or the text
};

static void runScan(Document *doc, CommentScan *s) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, s->startLine, &it);
  int32_t line = s->startLine;
  // Line 0 never starts inside a comment; elsewhere the first line's own flag
  // is the state entering it.
  bool state = line > 0 && rec && (RecFlags(rec) & LINE_IN_COMMENT);
  int32_t scanned = 0;
  s->firstChanged = -1;
  s->interrupted = false;
  for (; rec; rec = LineIterNext(&it), line++) {
    if (mustStop(scanned)) {
      s->interrupted = true;
      break;
    }
    bool has = (RecFlags(rec) & LINE_IN_COMMENT) != 0;
    if (has != state) {
      if (state) LineSetFlags(doc, rec, LINE_IN_COMMENT);
      else LineClearFlags(doc, rec, LINE_IN_COMMENT);
      if (s->firstChanged < 0) s->firstChanged = line;
      if (s->paint && line > s->endLine) break;  // the timer does the rest
    } else if (line > s->endLine) {
      break;  // agreement past the range: every later flag still holds
    }
    state = ScanCommentState(RecText(rec), RecLength(rec), state) != 0;
    scanned++;
  }
  s->stopLine = line;
}

// Whether the comment scanner runs on this document at all.
static bool commentScanApplies(Document *doc) {
  return !(ModeBits & 1) && doc->language == LANGUAGE_C &&
         doc->bytesInMemory < COMMENT_MEMORY_LIMIT;
}

int UpdateCommentState(Document *doc, int32_t fromRow, int32_t toRow) {
  if (!doc || !commentScanApplies(doc) || doc->colorFirstRow < 0) return 0;
  int32_t lastRow = (int32_t)doc->totalRows - 1;
  if (lastRow < 0) return 0;
  bool paint = fromRow >= 0;
  int32_t first = doc->colorFirstRow < lastRow ? doc->colorFirstRow : lastRow;
  int32_t endRow;
  if (paint) {
    if (fromRow < first) first = fromRow < lastRow ? fromRow : lastRow;
    endRow = toRow < lastRow ? toRow : lastRow;
  } else {
    endRow = doc->colorLastRow >= 0 && doc->colorLastRow < lastRow ? doc->colorLastRow : lastRow;
  }
  if (endRow < 0) endRow = 0;

  CommentScan s;
  s.paint = paint;
  s.startLine = RowToLine(doc, first);
  if (s.startLine > 0) s.startLine--;  // the line before gives the state entering
  if (s.startLine < 0) s.startLine = 0;
  s.endLine = RowToLine(doc, endRow) + (paint ? COMMENT_PAINT_EXTRA : COMMENT_FULL_EXTRA);
  runScan(doc, &s);

  // The pending range.  Rows before the old first row were right already,
  // and the scan left every line before the one it stopped at right, so the
  // later of the two is the new first row.  A scan cut short keeps the rest
  // pending, and "to the end" stays so: a paint never narrows what the timer
  // still has to do.
  int32_t stopRow = LineToRow(doc, s.stopLine);
  if (stopRow < 0) stopRow = (int32_t)doc->totalRows;
  int32_t lines = DocLineCount(doc);
  bool done = !s.interrupted && (!paint || s.stopLine >= lines);
  if (done) {
    doc->colorFirstRow = -1;
    doc->colorLastRow = 0;
    // Lines still to be read arrive without flags: the last line held stays
    // pending, its state is theirs.
    if (!doc->fullyRead && lines > 0) {
      doc->colorFirstRow = LineToRow(doc, lines - 1);
      doc->colorLastRow = -1;
    }
  } else {
    if (stopRow > doc->colorFirstRow) doc->colorFirstRow = stopRow;
    if (paint && doc->colorLastRow >= 0 && toRow > doc->colorLastRow) doc->colorLastRow = toRow;
  }

  if (!paint || s.firstChanged < 0 || !doc->colorComments) return 0;
  int32_t changedRow = LineToRow(doc, s.firstChanged);
  if (changedRow > doc->topRow + doc->windowRows) return 0;  // below the window
  ColorHook.invalidateDoc(doc);
  return 1;
}

void RescanCommentState(Document *doc) {
  if (!doc || (ModeBits & 1) || doc->language != LANGUAGE_C || doc->fullyRead) return;
  EnsureLinesLoaded(doc, LOAD_ALL);
}
