// printfmt -- the print formats and their sections.
// Invariants:
//   (1) the key tables bind fields of CurrentPrintFormat only; reading and
//       writing a slot go through a copy into the current record, which is
//       restored afterwards (the writer) or set to format 1 (the reader);
//   (2) a slot whose FormatName is empty is an empty format: it is written
//       as FormatName "" alone;
//   (3) Point is kept by hand: 2-50 points, or a device size above 10000
//       whose points (value mod 10000) lie in 2-50; it is written and read
//       back unchanged (the device height itself is not stored);
//   (4) after a read the character sets are never empty.
#include "editor/view/printfmt.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/mode.h"
#include "lib/modid.h"

// Keeps the numbered print formats in memory and moves them to and from the settings store.
// CurrentPrintFormat is the working record: the key tables read and write only through it, while
// loading and saving a format copy the whole record between it and a slot. ReadPrintFormats fills
// the slots, and EnsurePrintFormats does so with defaults if no read came first. Edits to the
// working record reach the store only after PrintFormatSave has put them in a slot and
// WritePrintFormats has run. Printer.current follows the slot last loaded or saved.
MODULE_ID("printfmt", 1);

PrintFormat PrintFormats[PRINT_FORMATS];
// The key tables hold addresses inside this object, so a format is switched by copying values into
// it, not by pointing elsewhere.
PrintFormat CurrentPrintFormat;
PrintPreviewPlace PrintPreview = {0, 400, 300, 0, 0};
PrinterState Printer = {};

static const char FirstFormatName[] = "標準フォーマット";
const char PrintNoPrinterNotice[] = "プリンタを開けないため印刷できません";

// ---- the key tables ----------------------------------------------------------------

#define CUR(field) &CurrentPrintFormat.field

static const ProfileFlagKey FormatFlags[] = {
    {"Number", CUR(lineNumbers), 0},    {"Frame", CUR(frame), 0},
    {"TouKin", CUR(topKinsokuOn), 0},   {"MatuKin", CUR(bottomKinsokuOn), 0},
    {"Wordrap", CUR(wordWrap), 0},      {"Ami", CUR(shading), 0},
    {"AmiNotTop", CUR(shadeNotTop), 1}, {"AmiCmtRight", CUR(shadeCommentRight), 1},
    {"", nullptr, 0},
};

// Each row gives key, variable, lowest and highest value, and default. PrintFormatKeyRange answers
// from the same rows, so changing a limit here changes it there too. The null variable of the last
// row ends that search.
static const ProfileIntKey FormatInts[] = {
    {"Width", CUR(width), 10, 500, 80},
    {"Height", CUR(height), 10, 500, 50},
    {"SpaceTop", CUR(spaceTop), 0, 99, 10},
    {"SpaceLeft", CUR(spaceLeft), 0, 99, 10},
    {"SpaceRight", CUR(spaceRight), 0, 99, 10},
    {"SpaceBottom", CUR(spaceBottom), 0, 99, 10},
    {"SpaceHeader", CUR(spaceHeader), 0, 99, 5},
    {"SpaceFooter", CUR(spaceFooter), 0, 99, 5},
    {"SpaceTozi", CUR(spaceColumn), 0, 99, 10},
    {"Dankkumi", CUR(columns), 1, 5, 1},
    {"PaperOrientation", CUR(orientation), 0, 1, 0},
    {"HeaderPos1", CUR(headerPos[0]), 0, 3, 0},
    {"HeaderPos2", CUR(headerPos[1]), 0, 3, 0},
    {"HeaderPos3", CUR(headerPos[2]), 0, 3, 0},
    {"HeaderPos4", CUR(headerPos[3]), 0, 3, 0},
    {"StartPage", CUR(startPage), 1, 9999, 1},
    {"PagePos", CUR(pagePos), 0, 3, 2},
    {"TouKinCount", CUR(topKinsokuCount), 0, 9, 1},
    {"MatuKinCount", CUR(bottomKinsokuCount), 0, 9, 3},
    {"KeisenLine", CUR(ruledLines), 0, 99, 0},
    {"Ami1", CUR(shade[0]), 0, 5, 0},
    {"Ami2", CUR(shade[1]), 0, 5, 0},
    {"Ami3", CUR(shade[2]), 0, 5, 0},
    {"Ami4", CUR(shade[3]), 0, 5, 0},
    {"Ami5", CUR(shade[4]), 0, 5, 0},
    {"Ami6", CUR(shade[5]), 0, 5, 0},
    {"Ami7", CUR(shade[6]), 0, 5, 0},
    {"Ami8", CUR(shade[7]), 0, 5, 0},
    {"PaperSize", CUR(paperSize), 0, 1000, 0},
    {"PaperWidth", CUR(paperWidth), 0, 10000, 0},
    {"PaperLength", CUR(paperLength), 0, 10000, 0},
    {"", nullptr, 0, 0, 0},
};

// sizeof gives the capacity of the text only because these fields are arrays; a pointer field
// would yield the pointer's size.
#define TEXT_ROW(key, field) {key, CurrentPrintFormat.field, (uint16_t)sizeof CurrentPrintFormat.field}
static const ProfileTextKey FormatTexts[] = {
    TEXT_ROW("Header1", header[0]),     TEXT_ROW("Header2", header[1]),
    TEXT_ROW("Header3", header[2]),     TEXT_ROW("Header4", header[3]),
    TEXT_ROW("TouKinsoku", topKinsoku), TEXT_ROW("MatuKinsoku", bottomKinsoku),
    TEXT_ROW("Font", fontName),         TEXT_ROW("FormatName", formatName),
    TEXT_ROW("Driver", driver),         TEXT_ROW("Device", device),
    TEXT_ROW("Output", output),         {"", nullptr, 0},
};
#undef TEXT_ROW
#undef CUR

// The preview rows bind PrintPreview, which exists once, so they go in the shared "Print" section
// and not in the section of a slot.
static const ProfileFlagKey PreviewFlags[] = {{"LayoutMax", &PrintPreview.maximised, 0},
                                              {"", nullptr, 0}};
static const ProfileIntKey PreviewInts[] = {
    {"LayoutWidth", &PrintPreview.width, 10, 2000, 400},
    {"LayoutHeight", &PrintPreview.height, 10, 2000, 300},
    {"LayoutX", &PrintPreview.x, 0, 2000, 0},
    {"LayoutY", &PrintPreview.y, 0, 2000, 0},
    {"", nullptr, 0, 0, 0},
};

static_assert(sizeof FormatFlags / sizeof FormatFlags[0] == 9, "eight flags and the end row");
static_assert(sizeof FormatTexts / sizeof FormatTexts[0] == 12, "eleven texts and the end row");

// ---- the point size ------------------------------------------------------------------

static bool PointsInRange(int32_t n) { return n >= PRINT_POINT_MIN && n <= PRINT_POINT_MAX; }

// Accepts two kinds of number and replaces others with the default. "12" stays 12; "10012" stays
// 10012, as its remainder 12 is in range; "60" and "10001" give the default, the latter because
// its remainder is 1.
static int32_t PointFromText(const char *text) {
  if (!text[0]) return PRINT_POINT_DEFAULT;
  int32_t n = ParseDecimal(text);
  if (PointsInRange(n)) return n;
  if (n > PRINT_POINT_DEVICE && PointsInRange(n % PRINT_POINT_DEVICE)) return n;
  return PRINT_POINT_DEFAULT;
}

int PrintPointSize(const PrintFormat *f) {
  return PrintPointIsDevice(f) ? f->point % PRINT_POINT_DEVICE : f->point;
}

// ---- one section ------------------------------------------------------------------------

enum { VALUE_SIZE = 32 };

// The current record from one section (a null store: every default).
static void ReadCurrent(ProfileHandle *store, const char *section) {
  ReadProfileTables(store, section, FormatFlags, FormatInts, FormatTexts);
  // Point has no row in FormatInts because one minimum and maximum cannot admit both 12 and 10012
  // yet refuse 5000. The buffer starts empty so that a null store ends in the default size.
  char value[VALUE_SIZE] = "";
  if (store) SettingsStore.readString(store, "", "Point", value, VALUE_SIZE);
  CurrentPrintFormat.point = PointFromText(value);
  // No table row covers these two fields, so they are cleared by hand; otherwise the record would
  // carry them over from whatever it held before.
  CurrentPrintFormat.deviceHeight = 0;
  CurrentPrintFormat.selectedOnly = 0;
  // An emptied list therefore does not last through a write and a read: it returns as the default
  // characters.
  if (!CurrentPrintFormat.topKinsoku[0])
    std::snprintf(CurrentPrintFormat.topKinsoku, PRINT_KINSOKU_SIZE, "%s", TopKinsokuDefault);
  if (!CurrentPrintFormat.bottomKinsoku[0])
    std::snprintf(CurrentPrintFormat.bottomKinsoku, PRINT_KINSOKU_SIZE, "%s", BottomKinsokuDefault);
}

static void WriteCurrent(ProfileHandle *store, const char *section) {
  WriteProfileTables(store, section, FormatFlags, FormatInts, FormatTexts);
  char value[VALUE_SIZE];
  std::snprintf(value, sizeof value, "%d", (int)CurrentPrintFormat.point);
  SettingsStore.writeString(store, "", "Point", value);
}

// Slots count from 0 and sections from 1: slot 0 is "Print1". The plain "Print" section holds the
// preview's place.
void PrintSectionName(int slot, char *out, int size) {
  std::snprintf(out, size, "Print%u", (unsigned)(slot + 1));
}

// The defaults live in the key tables, which can only fill the current record, so that record is
// borrowed for a read without a store and the result copied out.
void PrintFormatDefaults(PrintFormat *f) {
  PrintFormat keep = CurrentPrintFormat;
  ReadCurrent(nullptr, "");
  *f = CurrentPrintFormat;
  // When f is the current record itself, putting the old contents back would wipe out the defaults
  // just made.
  if (f != &CurrentPrintFormat) CurrentPrintFormat = keep;
}

// ---- the sections ------------------------------------------------------------------------

static int FormatsRead;  // the sections (or their defaults) were read once

void ReadPrintFormats(ProfileHandle *store) {
  // Set for a null store as well, so a later EnsurePrintFormats does not read again over formats
  // changed since.
  FormatsRead = 1;
  ReadProfileTables(store, "Print", PreviewFlags, PreviewInts, nullptr);
  char section[16];
  for (int slot = 0; slot < PRINT_FORMATS; slot++) {
    PrintSectionName(slot, section, sizeof section);
    ReadCurrent(store, section);
    // Only the first slot is given a name, which makes it loadable even with nothing stored;
    // PrintFormatLoad refuses a slot without one.
    if (!CurrentPrintFormat.formatName[0] && slot == 0)
      std::snprintf(CurrentPrintFormat.formatName, PRINT_FORMAT_NAME_SIZE, "%s", FirstFormatName);
    PrintFormats[slot] = CurrentPrintFormat;
    // A nameless slot does not keep the other values found in its section.
    if (!CurrentPrintFormat.formatName[0]) PrintFormatDefaults(&PrintFormats[slot]);  // empty
  }
  CurrentPrintFormat = PrintFormats[0];
  Printer.current = 0;
  Printer.firstPrint = 1;
  Printer.pageCount = PRINT_PAGES_UNCOUNTED;
}

void EnsurePrintFormats() {
  if (!FormatsRead) ReadPrintFormats(nullptr);
}

void WritePrintFormats(ProfileHandle *store) {
  // Without this, a write before the first read would store slots that were never filled.
  EnsurePrintFormats();
  WriteProfileTables(store, "Print", PreviewFlags, PreviewInts, nullptr);
  // The loop uses the current record as its buffer, so edits not yet saved to a slot are set aside
  // here; they are not written.
  PrintFormat keep = CurrentPrintFormat;
  char section[16];
  for (int slot = 0; slot < PRINT_FORMATS; slot++) {
    PrintSectionName(slot, section, sizeof section);
    CurrentPrintFormat = PrintFormats[slot];
    if (CurrentPrintFormat.formatName[0])
      WriteCurrent(store, section);
    else
      SettingsStore.writeString(store, section, "FormatName", "");
  }
  CurrentPrintFormat = keep;
  PrinterStateRelease();
}

// ---- what the dialogs do with the formats -------------------------------------------------

int PrintFormatKeyRange(const int32_t *field, int *min, int *max) {
  // Rows are matched by address: field must point into CurrentPrintFormat, and the same field of a
  // slot or a copy finds nothing. For &CurrentPrintFormat.columns the answer is 1 to 5.
  for (const ProfileIntKey *r = FormatInts; r->var; r++)
    if (r->var == field) {
      *min = r->min;
      *max = r->max;
      return 1;
    }
  // This range covers plain point sizes only; a device size such as 10012 lies outside it.
  if (field == &CurrentPrintFormat.point) {
    *min = PRINT_POINT_MIN;
    *max = PRINT_POINT_MAX;
    return 1;
  }
  return 0;
}

// Undoes the edits but keeps the printer names and paper measures now in the record. Everything
// else returns to the saved state, the orientation included.
void PrintRestoreAfterCancel(const PrintFormat *saved) {
  PrintFormat kept = CurrentPrintFormat;
  CurrentPrintFormat = *saved;
  std::memcpy(CurrentPrintFormat.driver, kept.driver, sizeof kept.driver);
  std::memcpy(CurrentPrintFormat.device, kept.device, sizeof kept.device);
  std::memcpy(CurrentPrintFormat.output, kept.output, sizeof kept.output);
  CurrentPrintFormat.paperSize = kept.paperSize;
  CurrentPrintFormat.paperWidth = kept.paperWidth;
  CurrentPrintFormat.paperLength = kept.paperLength;
}

// An empty entry gives 0, not a corrected number. Otherwise the value is brought into 1 to 5, the
// limits of the "Dankkumi" row: 0 becomes 1 and 9 becomes 5.
int CorrectedColumns(int value, int hasText) {
  if (!hasText) return 0;
  if (value < 1) return 1;
  return value > 5 ? 5 : value;
}

// Slot 0 named "A4" reads "1:A4"; an empty slot shows its number and colon alone. A slot out of
// range gives an empty text, provided out has room for the zero.
void PrintFormatListText(int slot, char *out, int size) {
  if (slot < 0 || slot >= PRINT_FORMATS) {
    if (size > 0) out[0] = 0;
    return;
  }
  std::snprintf(out, size, "%u:%s", (unsigned)(slot + 1), PrintFormats[slot].formatName);
}

// An empty or out-of-range slot is ignored without a report, leaving the current record and
// Printer.current as they were.
void PrintFormatLoad(int slot) {
  if (slot < 0 || slot >= PRINT_FORMATS || !PrintFormats[slot].formatName[0]) return;
  CurrentPrintFormat = PrintFormats[slot];
  CurrentPrintFormat.selectedOnly = 0;
  Printer.current = slot;
}

// Saves the working record under name, cut to the field's size if longer. With a null paper the
// record keeps the printer and paper it already has; otherwise both are taken over, the names from
// Printer and the measures from paper.
int PrintFormatSave(int slot, const char *name, const PrintPaper *paper) {
  if (slot < 0 || slot >= PRINT_FORMATS || !name || !name[0]) return 0;
  std::snprintf(CurrentPrintFormat.formatName, PRINT_FORMAT_NAME_SIZE, "%s", name);
  if (paper) {
    std::snprintf(CurrentPrintFormat.driver, PRINT_PRINTER_NAME_SIZE, "%s", Printer.driver);
    std::snprintf(CurrentPrintFormat.device, PRINT_PRINTER_NAME_SIZE, "%s", Printer.device);
    std::snprintf(CurrentPrintFormat.output, PRINT_PRINTER_NAME_SIZE, "%s", Printer.output);
    CurrentPrintFormat.paperSize = paper->size;
    CurrentPrintFormat.paperWidth = paper->width;
    CurrentPrintFormat.paperLength = paper->length;
  }
  PrintFormats[slot] = CurrentPrintFormat;
  // Cleared in the slot only: the current record keeps its setting for the job at hand.
  PrintFormats[slot].selectedOnly = 0;
  Printer.current = slot;
  return 1;
}

void PrintFormatDelete(int slot) {
  if (slot < 0 || slot >= PRINT_FORMATS) return;
  PrintFormats[slot].formatName[0] = 0;
  if (slot == Printer.current) Printer.current = 0;
}

// The shading lists by the document's Language: keyword lists, comment, string.
unsigned ShadingControlsEnabled(int language) {
  // One bit per list: 0x3F is six keyword lists, 0x07 the first three. Language 4 thus starts from
  // 0x07 + 0x40 + 0x80 = 0xC7.
  enum : unsigned { KEYS6 = 0x3F, KEYS3 = 0x07, COMMENT = 0x40, STRING = 0x80 };
  unsigned lists;
  switch (language) {
    case 0: case 5: case 7: case 8: lists = KEYS6; break;
    case 1: case 2: lists = KEYS6 | COMMENT | STRING; break;
    case 3: case 6: lists = 0; break;
    case 4: lists = KEYS3 | COMMENT | STRING; break;
    // Returns at once, so the additions below do not apply to an unlisted language.
    default: return SHADE_ENABLE_ALL;
  }
  // Languages 1 and 2 share their lists and differ only here: both get the comment-right control,
  // but only 1 gets this one.
  if ((lists & COMMENT) && language == 1) lists |= SHADE_ENABLE_NOT_TOP;
  if (lists & COMMENT) lists |= SHADE_ENABLE_CMT_RIGHT;
  return lists;
}
