// font -- owns section "Font" (FontSetting), the width tables of
// proportional document fonts (Document.widthCache) and of the printer
// (PrinterWidthTable), and TextWidth, through which folding and painting
// measure proportional text.
//
// Invariants:
//   (1) only a document without fixed cells has a width table;
//   (2) a table's single-byte part is complete once made; a double-byte entry
//       is 0 until that character is first measured, then never changes
//       while the font lives (a new font gets a new table);
//   (3) PrinterWidthsActive is set only between PrinterWidthsBegin and
//       PrinterWidthsEnd; PrinterWidthTable may be null then (no memory), and
//       measuring goes to the printer DC directly.
// Making fonts, the measuring DC and the system's measurement are the window
// side's (win32/font.cpp), reached through FontMeasure.
#include "editor/view/font.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/sub.h"
#include "editor/view/settings.h"
#include "lib/modid.h"
#include "lib/wstr.h"

// Measures proportional text in pixels and works out which faces, heights and sizes the font
// settings and lists yield. TextWidth picks its source among the printer's table, the document's
// table and a direct measurement, and WidthTableSum fills a table's double-byte entries as it
// meets them. A table does not record which font it was measured with, so DocumentWidthTable has
// to run again after a document's font changes. Face lists grow through FaceListAdd; FaceListSort
// moves the rows, so an index from FaceListFind holds only until the next sort.
MODULE_ID("font", 1);

static const char Section[] = "Font";
static const char FixedSysFace[] = "FixedSys";

FontSettings FontSetting;
int SystemFixedWidth = 8;
int SystemFixedHeight = 16;
FontMeasurer FontMeasure;
uint8_t *PrinterWidthTable;
int PrinterWidthsActive;

// ---- section Font -----------------------------------------------------------------

// The keys, each with its string.
static const struct {
  const char *key;
  // Read and write reach the setting through this byte offset, so each field named here must be a
  // char array of FONT_SETTING_SIZE bytes inside FontSettings.
  size_t offset;
  bool always;  // written on every save, not only on a complete one
} FontKeys[] = {
    {"TextHeight", offsetof(FontSettings, textHeight), false},
    {"TextName", offsetof(FontSettings, textName), false},
    {"ToolBarHeight", offsetof(FontSettings, toolBarHeight), true},
    {"ToolBarName", offsetof(FontSettings, toolBarName), true},
    {"ListHeight", offsetof(FontSettings, listHeight), true},
    {"ListName", offsetof(FontSettings, listName), true},
};

static char *settingText(size_t offset) { return (char *)&FontSetting + offset; }

int FontSettingsRead(ProfileHandle *h) {
  for (const auto &k : FontKeys)
    SettingsReadString(h, Section, k.key, settingText(k.offset), FONT_SETTING_SIZE);
  // Applied after the read, so a missing or empty height becomes "18"; a non-numeric one stays as
  // text and is caught in FontTextSetting.
  if (!FontSetting.textHeight[0]) std::strcpy(FontSetting.textHeight, "18");
  return 1;
}

void FontSettingsWrite(ProfileHandle *h, int complete) {
  for (const auto &k : FontKeys)
    if (k.always || complete) SettingsWriteString(h, Section, k.key, settingText(k.offset));
}

void FontSettingsFree() { std::memset(&FontSetting, 0, sizeof FontSetting); }

int ClampFontHeight(int height) {
  if (height < FONT_HEIGHT_MIN) return FONT_HEIGHT_MIN;
  if (height > FONT_HEIGHT_MAX) return FONT_HEIGHT_MAX;
  return height;
}

const char *FontTextSetting(int *height) {
  // atoi gives 0 for text without a leading number, so such a height falls back to 18, as does a
  // negative one.
  int h = std::atoi(FontSetting.textHeight);
  *height = h > 0 ? h : 18;
  return FontSetting.textName;
}

static const char *barSetting(const char *name, const char *heightText, int *height) {
  // Without a name the stored height is ignored too: the fallback face comes with the system's
  // fixed height.
  if (!name[0]) {
    *height = SystemFixedHeight;
    return FixedSysFace;
  }
  int h = std::atoi(heightText);
  *height = h > 0 ? h : SystemFixedHeight;
  return name;
}

const char *FontToolBarSetting(int *height) {
  return barSetting(FontSetting.toolBarName, FontSetting.toolBarHeight, height);
}

const char *FontListSetting(int *height) {
  return barSetting(FontSetting.listName, FontSetting.listHeight, height);
}

// Choices 0 to 5 are pixels; 6 to 9 are a fifth, a quarter, a third and half of the character
// height, rounded down. With height 16, choice 6 gives 16 / 5 = 3 and choice 9 gives 8. Any other
// choice gives 0.
int LineSpacingPixels(int choice, int charHeight) {
  static const int divisor[4] = {5, 4, 3, 2};
  if (choice >= 0 && choice <= 5) return choice;
  if (choice >= 6 && choice <= 9) return charHeight / divisor[choice - 6];
  return 0;
}

// ---- width tables -------------------------------------------------------------------

int WidthTableIndex(unsigned code) {
  if (code < 0x8140) return -1;
  // Lead bytes 0xA0 to 0xDF start no double-byte character, so the second range is moved down by
  // 0x4000 to close that gap. 0x8140 lands on WIDTH_SINGLE_BYTES, 0x9FFC at 0x1EBC past it and
  // 0xE040 at 0x1F00 past it.
  unsigned index = code < 0xE000 ? code - 0x8140 + WIDTH_SINGLE_BYTES
                                 : code - 0xC140 + WIDTH_SINGLE_BYTES;
  return index < WIDTH_TABLE_SIZE ? (int)index : -1;
}

// A width the table can hold: 1..255 (0 means "not measured").
static bool fitsTable(int32_t w) { return w > 0 && w <= 255; }

// The caller owns the table and releases it with free. Null means no memory, a failed measurement
// or a width outside 0 to 255; double-byte entries start at 0, which marks them unmeasured.
uint8_t *WidthTableMake(WidthMeasureFn measure, void *context) {
  uint8_t *table = (uint8_t *)AllocZero(WIDTH_TABLE_SIZE);
  if (!table) return nullptr;
  for (int c = 0; c < WIDTH_SINGLE_BYTES; c++) {
    // A control byte takes the width of the character 64 above it, so a tab (9) is measured as
    // 'I'. A lead byte alone is no character, so 'x' stands in for it.
    uint8_t shown = c < 32 ? (uint8_t)(c + 64) : IsSjisLead((uint8_t)c) ? (uint8_t)'x' : (uint8_t)c;
    int32_t w = 0;
    if (measure(context, &shown, 1, &w) != 0 || w < 0 || w > 255) {
      std::free(table);  // a width past a byte (a huge printer font): measure directly
      return nullptr;
    }
    table[c] = (uint8_t)w;
  }
  return table;
}

static const char HexDigits[] = "0123456789ABCDEF";

int WidthTableSum(uint8_t *table, const uint8_t *t, int n, WidthMeasureFn measure,
                  void *context) {
  bool japanese = IsJapaneseMode();
  int sum = 0;
  for (int i = 0; i < n;) {
    uint8_t c = t[i];
    // A lead byte at the very end of the text has no second byte and falls through to its
    // single-byte entry.
    if (i + 1 < n && IsSjisLead(c)) {
      int index = WidthTableIndex((unsigned)c << 8 | t[i + 1]);
      if (index >= 0 && table[index]) {
        sum += table[index];
      } else {
        int32_t w = 0;
        // A failed measurement counts as FONT_FAILED_WIDTH but is not stored, so the character is
        // tried again next time. A width of 0 or above 255 is added yet not stored either, since
        // the entry could not hold it.
        if (measure(context, t + i, 2, &w) != 0) {
          TRACE("%x", (unsigned)c << 8 | t[i + 1]);
          w = FONT_FAILED_WIDTH;
        } else if (index >= 0 && fitsTable(w)) {
          table[index] = (uint8_t)w;
        }
        sum += w;
      }
      i += 2;
    } else if (japanese && c == 0xFF && i + 1 < n) {
      // shown as its byte in two hexadecimal digits
      sum += table[(uint8_t)HexDigits[t[i + 1] >> 4]] + table[(uint8_t)HexDigits[t[i + 1] & 15]];
      i += 2;
    } else {
      sum += table[c];
      i++;
    }
  }
  return sum;
}

// ---- TextWidth ------------------------------------------------------------------------

static int measureDocument(void *context, const uint8_t *text, int length, int32_t *width) {
  if (!FontMeasure.document) return -1;
  return FontMeasure.document((Document *)context, text, length, width);
}

static int measurePrinter(void *, const uint8_t *text, int length, int32_t *width) {
  if (!FontMeasure.printer) return -1;
  return FontMeasure.printer(text, length, width);
}

int TextWidth(Document *doc, const uint8_t *text, int length) {
  // Tested before the printer branch, so a document with fixed cells is turned away during
  // printing as well; doc may be null only while printer widths are active.
  if (doc && doc->fixedCells) {
    TRACE("%d", DocSlot(doc));  // fixed cells are counted, never measured
    return FONT_FAILED_WIDTH;
  }
  int32_t w = 0;
  if (PrinterWidthsActive) {
    if (PrinterWidthTable)
      return WidthTableSum(PrinterWidthTable, text, length, measurePrinter, nullptr);
    if (measurePrinter(nullptr, text, length, &w) == 0) return w;
    TRACE0();
    return FONT_FAILED_WIDTH;
  }
  if (!doc) {
    TRACE0();
    return FONT_FAILED_WIDTH;
  }
  if (doc->widthCache)
    return WidthTableSum((uint8_t *)doc->widthCache, text, length, measureDocument, doc);
  if (measureDocument(doc, text, length, &w) == 0) return w;
  TRACE("%d", DocSlot(doc));
  return FONT_FAILED_WIDTH;
}

int DocumentWidthTable(Document *doc) {
  // The old table goes first, so on failure widthCache stays null and TextWidth measures directly
  // instead of using the previous font's widths.
  DocumentWidthTableFree(doc);
  if (doc->fixedCells) return 1;  // (1)
  uint8_t *table = WidthTableMake(measureDocument, doc);
  if (!table) {
    TRACE("%d", DocSlot(doc));
    return 0;
  }
  // Digits may differ in width in a proportional font; the widest one leaves room for any number
  // of a given length.
  int widest = 0;
  for (int c = '0'; c <= '9'; c++)
    if (table[c] > widest) widest = table[c];
  doc->digitWidth = (uint8_t)widest;
  doc->widthCache = table;
  return 1;
}

void DocumentWidthTableFree(Document *doc) {
  std::free(doc->widthCache);
  doc->widthCache = nullptr;
}

// ---- the font dialog's lists -----------------------------------------------------------

static const char DevicePrefix[] = "◆";
static const char PlainPrefix[] = "　";
// FaceListName skips exactly two bytes and compareShown compares two, so a source encoding that
// makes either prefix longer has to stop the build.
static_assert(sizeof DevicePrefix == 3 && sizeof PlainPrefix == 3, "two-byte prefixes");

const int ScalableScreenSizes[8] = {12, 14, 16, 18, 20, 24, 32, 48};

int FaceListAccepts(const FaceCandidate *c, int kind) {
  bool vertical = c->name[0] == '@';
  bool sjis = c->charset == 128;
  // Charset 128 is Shift-JIS: Japanese mode lists only those faces, any other mode only the rest.
  if (IsJapaneseMode() ? !sjis : sjis) return 0;
  if (c->proportional && !FontListPro) return 0;
  if (vertical && (!FontListTate || c->proportional)) return 0;
  if ((c->type & FONT_TYPE_LEFT_OUT) && !(ModeBits & 0x4000)) return 0;
  if ((kind == FONT_KIND_TOOLBAR || kind == FONT_KIND_LIST) && (vertical || c->proportional))
    return 0;
  return 1;
}

const char *FaceListName(const FaceList *list, int index) { return list->shown[index] + 2; }

int FaceListAdd(FaceList *list, const FaceCandidate *c, int kind, int printer) {
  if (!c->name[0] || !FaceListAccepts(c, kind) || list->count >= FACE_LIST_MAX) return 0;
  // Names are compared without their prefix, so a face offered twice keeps the row and the device
  // mark of its first arrival.
  for (int i = 0; i < list->count; i++)
    if (std::strcmp(FaceListName(list, i), c->name) == 0) return 0;
  std::snprintf(list->shown[list->count++], FACE_SHOWN_SIZE, "%s%.*s",
                printer && c->device ? DevicePrefix : PlainPrefix, FACE_NAME_SIZE - 1, c->name);
  return 1;
}

// Device faces sort ahead of the others. Within each group the '@' is skipped, so a vertical face
// lands right behind the horizontal face of the same name.
static int compareShown(const void *pa, const void *pb) {
  const char *a = (const char *)pa, *b = (const char *)pb;
  bool da = std::memcmp(a, DevicePrefix, 2) == 0, db = std::memcmp(b, DevicePrefix, 2) == 0;
  if (da != db) return da ? -1 : 1;
  a += 2, b += 2;
  bool va = *a == '@', vb = *b == '@';
  int rc = std::strcmp(a + va, b + vb);
  if (rc) return rc;
  return (int)va - (int)vb;  // the horizontal face first
}

void FaceListSort(FaceList *list) {
  std::qsort(list->shown, (size_t)list->count, FACE_SHOWN_SIZE, compareShown);
}

int FaceListFind(const FaceList *list, const char *face, int printer) {
  if (!face || !face[0]) face = printer ? "ＭＳ 明朝" : FixedSysFace;
  for (int i = 0; i < list->count; i++)
    if (std::strcmp(FaceListName(list, i), face) == 0) return i;
  return -1;
}

int SizeListPick(const int *sizes, int count, int current) {
  int pick = 0;
  // Expects ascending sizes and picks the largest not above current: 17 in 12, 14, 16, 18 gives
  // index 2. When all are larger, or the list is empty, the result is 0.
  for (int i = 0; i < count; i++)
    if (sizes[i] <= current && sizes[i] >= sizes[pick]) pick = i;
  return pick;
}

int FaceLooksVertical(const char *face) { return face && face[0] == '@'; }

int FaceLooksProportional(const char *face) {
  if (!face) return 0;
  if (std::strstr(face, "System")) return 1;
  static const char fullP[] = "Ｐ";
  for (const char *p = face; *p;) {
    // The two-byte compare stays inside the string even on its last byte, where it takes in the
    // terminator.
    if (std::memcmp(p, fullP, 2) == 0) return 1;
    // Stepping by one byte could match the second byte of one character joined to the first of the
    // next. The p[1] test keeps a stray lead byte at the end from jumping over the terminator.
    p += IsSjisLead((uint8_t)*p) && p[1] ? 2 : 1;  // whole characters only
  }
  return 0;
}
