// convert -- the block conversions (case of ASCII and full-width Latin
// letters, half-width and full-width forms, katakana and hiragana, leading
// spaces to tabs and tabs to spaces) over a normal or line selection line by
// line, and indentation of whole lines by one tab.  Box selections go to
// BoxOperation, which calls ConvertSegment through BoxConvertSegment.
//
// Owns: the character tables (the index in one list is the index of the
// partner in the other) and ZenHanClasses.
// Every changed line is rewritten by one ReplaceInLine of only the bytes
// that changed; the grouping flag makes one command one undo step and the
// edit counter ends at its value before plus 1.  A conversion that changes
// nothing records nothing.  Converted text never exceeds LINE_MAX_LENGTH:
// ReplaceInLine refuses such a line and the command ends there.
#include "editor/store/convert.h"

#include <cstdlib>
#include <cstring>

#include "editor/store/change.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "editor/store/swapfile.h"
#include "lib/modid.h"

MODULE_ID("convert", 1);

ZenHanClassSettings ZenHanClasses;

// Full-width partners of 0x20-0x7E.
static const char ZenAscii[] =
    "　！”＃＄％＆’（）＊＋，－．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮ"
    "ＯＰＱＲＳＴＵＶＷＸＹＺ［￥］＾＿‘ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝￣";
// Full-width katakana and hiragana partners of 0xA1-0xDF.
static const char ZenKata[] =
    "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホ"
    "マミムメモヤユヨラリルレロワン゛゜";
static const char ZenHira[] =
    "。「」、・をぁぃぅぇぉゃゅょっーあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ"
    "まみむめもやゆよらりるれろわん゛゜";
// Voiced kana: full-width katakana, their two half-width bytes, hiragana.
static const char VoicedKata[] = "ガギグゲゴザジズゼゾダヂヅデドバパビピブプベペボポヴ";
static const char VoicedHan[] = "ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾊﾟﾋﾞﾋﾟﾌﾞﾌﾟﾍﾞﾍﾟﾎﾞﾎﾟｳﾞ";
static const char VoicedHira[] = "がぎぐげござじずぜぞだぢづでどばぱびぴぶぷべぺぼぽヴ";
static_assert(sizeof ZenAscii - 1 == 95 * 2, "one partner for each of 0x20-0x7E");
static_assert(sizeof ZenKata - 1 == 63 * 2 && sizeof ZenHira == sizeof ZenKata,
              "one partner for each of 0xA1-0xDF");
static_assert(sizeof VoicedKata == sizeof VoicedHan && sizeof VoicedHira == sizeof VoicedKata,
              "voiced lists of one length");

enum {
  OUT_CAP = 2 * LINE_MAX_LENGTH,  // converted bytes of one segment kept (<= WORK_BUFFER_SIZE)
  GOTO_RESTORE = 0x800D,
  VU = 0x8394,                    // ヴ
};
static_assert((int)OUT_CAP <= (int)WORK_BUFFER_SIZE, "a box conversion's work buffer holds a segment");

// Index of a two-byte code in a list, looked up at even positions only; -1.
static int find2(const char *list, unsigned code) {
  const uint8_t *p = (const uint8_t *)list;
  for (int i = 0; p[i]; i += 2)
    if (((unsigned)p[i] << 8 | p[i + 1]) == code) return i / 2;
  return -1;
}

static unsigned code2(const char *list, int k) {
  const uint8_t *p = (const uint8_t *)list + 2 * k;
  return (unsigned)p[0] << 8 | p[1];
}

static bool on(const int32_t *setting) { return !setting || *setting; }

// Whether the width conversions touch this ASCII character.
static bool asciiClassOn(uint8_t c) {
  if (c == ' ') return on(ZenHanClasses.space);
  if (c >= '0' && c <= '9') return on(ZenHanClasses.digit);
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return on(ZenHanClasses.alpha);
  return on(ZenHanClasses.kigou);
}

static int tabStop(const Document *doc) { return doc->tabWidth > 0 ? doc->tabWidth : 8; }

// ---- one segment -------------------------------------------------------------------

struct Out {
  uint8_t *p;
  int n;
  bool full;  // more than OUT_CAP bytes would have come
};

static void put1(Out *o, unsigned c) {
  if (o->n + 1 > OUT_CAP) o->full = true;
  else o->p[o->n++] = (uint8_t)c;
}

static void put2(Out *o, unsigned code) {
  if (o->n + 2 > OUT_CAP) {
    o->full = true;
    return;
  }
  o->p[o->n++] = (uint8_t)(code >> 8);
  o->p[o->n++] = (uint8_t)code;
}

// A double-byte character under types 2-7.
static void convertDouble(Out *o, unsigned code, int type) {
  int k;
  switch (type) {
    case CONVERT_TO_SMALL:
      if (code >= 0x8260 && code <= 0x8279) code += 0x21;
      break;
    case CONVERT_TO_CAPITAL:
      if (code >= 0x8281 && code <= 0x829A) code -= 0x21;
      break;
    case CONVERT_TO_HANKAKU:
      if (code < 0x8140 || code > 0x8396) break;
      if ((k = find2(ZenAscii, code)) >= 0) {
        if (asciiClassOn((uint8_t)(0x20 + k))) {
          put1(o, 0x20 + (unsigned)k);
          return;
        }
        break;
      }
      if (!on(ZenHanClasses.kana)) break;
      if ((k = find2(ZenKata, code)) >= 0) {
        put1(o, 0xA1 + (unsigned)k);
        return;
      }
      if ((k = find2(VoicedKata, code)) >= 0) {
        put2(o, code2(VoicedHan, k));
        return;
      }
      break;
    case CONVERT_TO_HIRAGANA:
      if ((k = find2(ZenKata, code)) >= 0) code = code2(ZenHira, k);
      else if ((k = find2(VoicedKata, code)) >= 0) code = code2(VoicedHira, k);
      break;
    case CONVERT_TO_KATAKANA:
      if ((k = find2(ZenHira, code)) >= 0) code = code2(ZenKata, k);
      else if ((k = find2(VoicedHira, code)) >= 0) code = code2(VoicedKata, k);
      break;
  }
  put2(o, code);
}

// A half-width katakana to full width, taking a following voicing mark
// into the character; returns the bytes consumed.
static int kanaToZen(Out *o, const uint8_t *t, int i, int end) {
  uint8_t c = t[i];
  unsigned code = code2(ZenKata, c - 0xA1);
  uint8_t mark = i + 1 < end ? t[i + 1] : 0;
  bool voicable = (c >= 0xB6 && c <= 0xC4) || (c >= 0xCA && c <= 0xCE);
  if (mark == 0xDE && voicable) {
    put2(o, code + 1);
    return 2;
  }
  if (mark == 0xDE && c == 0xB3) {
    put2(o, VU);
    return 2;
  }
  if (mark == 0xDF && c >= 0xCA && c <= 0xCE) {
    put2(o, code + 2);
    return 2;
  }
  put2(o, code);
  return 1;
}

static void convertChars(Out *o, const uint8_t *t, int start, int end, int type) {
  for (int i = start; i < end && !o->full;) {
    uint8_t c = t[i];
    if (CharSizeAt(t, end, i) == 2) {
      if (c == 0xFF) put2(o, (unsigned)c << 8 | t[i + 1]);  // an escaped byte stays
      else convertDouble(o, (unsigned)c << 8 | t[i + 1], type);
      i += 2;
      continue;
    }
    if (type == CONVERT_TO_SMALL && c >= 'A' && c <= 'Z') {
      put1(o, c + 0x20);
    } else if (type == CONVERT_TO_CAPITAL && c >= 'a' && c <= 'z') {
      put1(o, c - 0x20);
    } else if (type == CONVERT_TO_ZENKAKU && c >= 0x20 && c <= 0x7E && asciiClassOn(c)) {
      put2(o, code2(ZenAscii, c - 0x20));
    } else if (type == CONVERT_TO_ZENKAKU && c >= 0xA1 && c <= 0xDF && on(ZenHanClasses.kana)) {
      i += kanaToZen(o, t, i, end);
      continue;
    } else {
      put1(o, c);
    }
    i++;
  }
}

// Leading spaces of a segment from the line's start: whole tab stops of them
// become tabs.
static void spacesToTabs(Out *o, const Document *doc, const uint8_t *t, int end) {
  int ts = tabStop(doc);
  int n = 0;
  while (n < end && t[n] == ' ') n++;
  int tabs = n / ts;
  for (int k = 0; k < tabs; k++) put1(o, '\t');
  for (int i = tabs * ts; i < end; i++) put1(o, t[i]);
}

static void tabsToSpaces(Out *o, const Document *doc, const uint8_t *t, int start, int end) {
  int ts = tabStop(doc);
  int col = 0;
  for (int i = 0; i < start; i++) col = t[i] == '\t' ? (col / ts + 1) * ts : col + 1;
  for (int i = start; i < end && !o->full; i++) {
    if (t[i] != '\t') {
      put1(o, t[i]);
      col++;
      continue;
    }
    int next = (col / ts + 1) * ts;
    while (col < next && !o->full) {
      put1(o, ' ');
      col++;
    }
  }
}

bool ConvertSegment(Document *doc, int32_t row, int32_t start, int32_t end, int32_t line,
                    uint8_t *work, int type) {
  if (start >= end) return true;
  RowInfo ri;
  if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text || ri.line != line) return false;
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  if (end > n || start > n || start < 0) {
    TRACE("%d %d", (int)start, (int)end);
    return false;
  }
  Out o = {work, 0, false};
  if (type == CONVERT_SPACE_TO_TAB) {
    if (start != 0) return true;
    spacesToTabs(&o, doc, t, end);
  } else if (type == CONVERT_TAB_TO_SPACE) {
    tabsToSpaces(&o, doc, t, start, end);
  } else {
    convertChars(&o, t, start, end, type);
  }
  int old = end - start;
  if (o.full) {
    // Longer than any line may be: ReplaceInLine refuses it and says so.
    return ReplaceInLine(doc, row, start, old, work, LINE_MAX_LENGTH + 1, LINE_FLAGS_KEEP) != 0;
  }
  if (o.n == old && std::memcmp(work, t + start, (size_t)old) == 0) return true;
  int p = 0;
  while (p < old && p < o.n && work[p] == t[start + p]) p++;
  int s = 0;
  while (s < old - p && s < o.n - p && work[o.n - 1 - s] == t[end - 1 - s]) s++;
  int ok = ReplaceInLine(doc, row, start + p, old - p - s, work + p, o.n - p - s, LINE_FLAGS_KEEP);
  if (ok) doc->undoGrouping = 1;
  return ok != 0;
}

// ---- over a selection ----------------------------------------------------------------

static bool swapTrouble() { return SwapErrorFlag || DiskFullFlag; }

static int32_t lineLength(Document *doc, int32_t line) {
  RowInfo ri;
  int32_t row = LineToRow(doc, line);
  if (row < 0 || !GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return -1;
  return RecLength(ri.record);
}

// A remembered index after the line changed: within the line, on a
// character's start.
static int32_t settleIndex(Document *doc, int32_t line, int32_t index) {
  RowInfo ri;
  int32_t row = LineToRow(doc, line);
  if (row < 0 || !GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return 0;
  const uint8_t *t = RecText(ri.record);
  int n = RecLength(ri.record);
  int32_t i = 0;
  while (i < index && i < n) {
    int size = CharSizeAt(t, n, i);
    if (i + size > index) break;
    i += size;
  }
  return i;
}

static void cursorTo(Document *doc, int32_t line, int32_t index) {
  index = settleIndex(doc, line, index);
  StoreHook.gotoLine(doc, line, index, GOTO_RESTORE);
}

void ConvertSelection(Document *doc, int type) {
  if (!doc || !doc->selectionState || doc->readOnly || doc->kind != DOC_KIND_FILE) return;
  int state = doc->selectionState;
  if (state == SEL_BOX || state == SEL_BOX_EXTEND) {
    if (type >= BOX_CONVERT_FIRST && type <= BOX_CONVERT_LAST) {
      BoxConvertSegment = ConvertSegment;
      BoxOperation(doc, type, 0);
    }
    return;
  }
  int32_t sl, si, el, ei;
  int dir;
  if (!GetSelectionRange(doc, &sl, &si, &el, &ei, &dir) || dir == 0) return;
  RowInfo ri;
  if (!GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return;
  int32_t cursorLine = ri.line;
  int32_t offset = doc->cursorOffsetInRow < ri.length ? doc->cursorOffsetInRow : ri.length;
  int32_t cursorIndex = OffsetToIndex(offset, &ri);
  uint8_t *work = (uint8_t *)std::calloc(CONVERT_WORK_SIZE, 1);
  if (!work) return;
  uint16_t counter = doc->editCounter;
  for (int32_t line = sl; line <= el; line++) {
    int32_t n = lineLength(doc, line);
    if (n < 0) break;
    int32_t from = line == sl ? si : 0;
    int32_t to = line == el ? ei : n;
    if (!ConvertSegment(doc, LineToRow(doc, line), from, to, line, work, type)) break;
    if (swapTrouble()) break;
  }
  bool ends = type == CONVERT_TO_ZENKAKU || type == CONVERT_TO_HANKAKU ||
              type == CONVERT_SPACE_TO_TAB || type == CONVERT_TAB_TO_SPACE;
  if (BlockCopyReset || state == SEL_STREAM_EXTEND || state == SEL_LINE_EXTEND || ends)
    SelectionEnd(doc);
  else
    StoreHook.invalidateRows(doc, -1, -1);
  if (type == CONVERT_SPACE_TO_TAB || type == CONVERT_TAB_TO_SPACE) cursorIndex = 0;
  std::free(work);
  doc->undoGrouping = 0;
  if (doc->editCounter != counter) doc->editCounter = (uint16_t)(counter + 1);
  cursorTo(doc, cursorLine, cursorIndex);
}

// ---- indentation ---------------------------------------------------------------------

void IndentLines(Document *doc, int indent) {
  if (!doc || !doc->selectionState || doc->readOnly || doc->kind != DOC_KIND_FILE) return;
  if (doc->selectionState == SEL_BOX || doc->selectionState == SEL_BOX_EXTEND) {
    Beep();
    return;
  }
  if (doc->anchorRow == doc->cursorRow) return;
  bool anchorFirst = doc->anchorRow < doc->cursorRow;
  int32_t upper = anchorFirst ? doc->anchorRow : doc->cursorRow;
  int32_t lower = anchorFirst ? doc->cursorRow : doc->anchorRow;
  // The selection now covers whole rows.
  doc->cursorOffsetInRow = 0;
  doc->anchorOffset = 0;
  doc->anchorColumn = 0;
  doc->wantedColumn = -1;
  int32_t first = RowToLine(doc, upper);
  int32_t last = RowToLine(doc, lower - 1);
  if (first < 0 || last < first) return;
  uint16_t counter = doc->editCounter;
  static const uint8_t tab = '\t';
  int32_t line = first;
  for (; line <= last; line++) {
    RowInfo ri;
    int32_t row = LineToRow(doc, line);
    if (row < 0 || !GetRows(doc, row, 1, &ri, nullptr) || !ri.text) break;
    int ok = 1;
    if (indent) ok = ReplaceInLine(doc, row, 0, 0, &tab, 1, LINE_FLAGS_KEEP);
    else if (RecLength(ri.record) > 0 && RecText(ri.record)[0] == '\t')
      ok = ReplaceInLine(doc, row, 0, 1, nullptr, 0, LINE_FLAGS_KEEP);
    if (!ok) break;
    if (doc->editCounter != counter) doc->undoGrouping = 1;
    if (swapTrouble()) break;
  }
  int32_t top = LineToRow(doc, first);
  int32_t bottom = LineToRow(doc, last + 1);
  if (bottom < 0 || bottom >= (int32_t)doc->totalRows) bottom = (int32_t)doc->totalRows - 1;
  doc->anchorRow = anchorFirst ? top : bottom;
  doc->cursorRow = anchorFirst ? bottom : top;
  doc->cursorOffsetInLine = 0;
  StoreHook.invalidateRows(doc, -1, -1);
  doc->undoGrouping = 0;
  if (doc->editCounter != counter) doc->editCounter = (uint16_t)(counter + 1);
}

// ---- commands ------------------------------------------------------------------------

void BlockToSmall(Document *doc) { ConvertSelection(doc, CONVERT_TO_SMALL); }
void BlockToCapital(Document *doc) { ConvertSelection(doc, CONVERT_TO_CAPITAL); }
void BlockToZenkaku(Document *doc) { ConvertSelection(doc, CONVERT_TO_ZENKAKU); }
void BlockToHankaku(Document *doc) { ConvertSelection(doc, CONVERT_TO_HANKAKU); }
void BlockToHiragana(Document *doc) { ConvertSelection(doc, CONVERT_TO_HIRAGANA); }
void BlockToKatakana(Document *doc) { ConvertSelection(doc, CONVERT_TO_KATAKANA); }
void BlockToTab(Document *doc) { ConvertSelection(doc, CONVERT_SPACE_TO_TAB); }
void BlockToSpace(Document *doc) { ConvertSelection(doc, CONVERT_TAB_TO_SPACE); }
void BlockIndent(Document *doc) { IndentLines(doc, 1); }
void BlockUnindent(Document *doc) { IndentLines(doc, 0); }

const StoreCommand ConvertCommands[] = {
    {"BlockToSmall", BlockToSmall},       {"BlockToCapital", BlockToCapital},
    {"BlockToZenkaku", BlockToZenkaku},   {"BlockToHankaku", BlockToHankaku},
    {"BlockToHiragana", BlockToHiragana}, {"BlockToKatakana", BlockToKatakana},
    {"BlockToTab", BlockToTab},           {"BlockToSpace", BlockToSpace},
    {"BlockIndent", BlockIndent},         {"BlockUnindent", BlockUnindent},
    {nullptr, nullptr},
};
