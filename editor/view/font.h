// font -- the editor's fonts: section "Font" (the default document font and
// the fonts of the tool bars and the resident list), text measurement for
// proportional fonts (TextWidth over cached width tables), and the width
// table used while printing.  Making fonts and measuring with the system are
// the window side's (win32/font.h); this header is platform-free.
#ifndef BV_VIEW_FONT_H
#define BV_VIEW_FONT_H

#include <cstdint>

#include "lib/yprofile.h"

struct Document;

enum {
  WIDTH_TABLE_SIZE = 16640,   // bytes of a width table
  WIDTH_SINGLE_BYTES = 256,   // its single-byte part
  FONT_HEIGHT_MIN = 10,
  FONT_HEIGHT_MAX = 99,
  FONT_FAILED_WIDTH = 10,     // the answer when measuring cannot be done
  FONT_SETTING_SIZE = 64,     // bytes of one setting of section Font
};

// Section "Font", held as the strings it stores.
struct FontSettings {
  char textHeight[FONT_SETTING_SIZE];   // "18"
  char textName[FONT_SETTING_SIZE];     // "": the system fixed font
  char toolBarHeight[FONT_SETTING_SIZE];
  char toolBarName[FONT_SETTING_SIZE];  // "": FixedSys at the system fixed font's height
  char listHeight[FONT_SETTING_SIZE];
  char listName[FONT_SETTING_SIZE];     // "": FixedSys at the system fixed font's height
};
extern FontSettings FontSetting;

// Mode settings of the font dialog and of CreateFontFor: list proportional
// faces (and allow them as document fonts), list vertical-writing faces.
extern int32_t FontListPro;
extern int32_t FontListTate;

// The system fixed font's metrics, measured when the measuring DC is made.
extern int SystemFixedWidth;
extern int SystemFixedHeight;

// Read at start-up (1), written at exit (TextHeight and TextName only when
// complete, that is when the settings are saved in full), freed at exit.
int FontSettingsRead(ProfileHandle *h);
void FontSettingsWrite(ProfileHandle *h, int complete);
void FontSettingsFree();

// The TextName face (*height: TextHeight, 18 when unset).
const char *FontTextSetting(int *height);
// Face and height of the tool-bar and list fonts, "FixedSys" at the system
// fixed font's height when no face is set.
const char *FontToolBarSetting(int *height);
const char *FontListSetting(int *height);
// The height clamped to 10..99.
int ClampFontHeight(int height);

// ---- width tables -----------------------------------------------------------------
// A width table: bytes 0..255 the widths of the single-byte characters, then a
// cache of double-byte widths (0 = not measured yet).  A double-byte width
// outside 1..255 pixels is not cached (measured every time); a font with a
// single-byte width past 255 pixels gets no table.

// Measures text in a font the caller's context stands for: 0 and *width, or
// -1 when the system fails.
typedef int (*WidthMeasureFn)(void *context, const uint8_t *text, int length, int32_t *width);

// The cache index of a double-byte code, or -1 when the code is measured
// every time.
int WidthTableIndex(unsigned code);
// A new zeroed table with its single-byte part measured (control characters
// as character + 64, lead bytes as "x"); null when memory or measuring fails
// or a width does not fit a byte.
uint8_t *WidthTableMake(WidthMeasureFn measure, void *context);
// The width of text by the table, measuring (and caching) double-byte
// characters not measured yet; in Japanese mode an escape pair counts as the
// two hexadecimal digits that show its byte.
int WidthTableSum(uint8_t *table, const uint8_t *text, int length, WidthMeasureFn measure,
                  void *context);

// How the window side measures: text in a document's font (selected into the
// measuring DC), and text on the printer DC while printing.  0 or -1.  Null
// entries fail.
struct FontMeasurer {
  int (*document)(Document *doc, const uint8_t *text, int length, int32_t *width);
  int (*printer)(const uint8_t *text, int length, int32_t *width);
};
extern FontMeasurer FontMeasure;

// The printer's width table while printing (printerWidthsActive), null when
// it could not be made.
extern uint8_t *PrinterWidthTable;
extern int PrinterWidthsActive;

// The width in pixels of text in the document's font (proportional fonts
// only); a fixed-cell document, no document, or a failed measurement is
// traced and answers FONT_FAILED_WIDTH.
int TextWidth(Document *doc, const uint8_t *text, int length);

// Builds the document's width table (doc->widthCache) and its widest digit;
// frees any table before.  1, or 0 when it could not be made.
int DocumentWidthTable(Document *doc);
void DocumentWidthTableFree(Document *doc);

// ---- the font dialog's lists (dialog 213) -------------------------------------------
enum {
  FONT_KIND_TEXT = 213,       // the document font
  FONT_KIND_TOOLBAR = 296,
  FONT_KIND_LIST = 297,       // the resident list
  FACE_NAME_SIZE = 32,        // a face name with its zero
  FACE_SHOWN_SIZE = FACE_NAME_SIZE + 2,  // with the two-byte prefix
  FACE_LIST_MAX = 512,
  FONT_TYPE_LEFT_OUT = 0x100, // font type bit 8: listed only with BVMODE bit 0x4000
  SIZE_LIST_MAX = 50,
};

// A face as the system enumerates it.
struct FaceCandidate {
  char name[FACE_NAME_SIZE];
  int charset;
  int proportional;
  uint32_t type;        // the enumeration's font type bits
  int device;           // a device (printer) font
};

// The faces listed, each shown with a two-byte prefix: "◆" for a device font
// in printer mode, else a full-width blank.  No name twice.
struct FaceList {
  int count;
  char shown[FACE_LIST_MAX][FACE_SHOWN_SIZE];
};

// Whether the dialog of that kind lists the face (Japanese mode, FontListPro,
// FontListTate and BVMODE decide).
int FaceListAccepts(const FaceCandidate *c, int kind);
// Adds an accepted face once; 1 when added.
int FaceListAdd(FaceList *list, const FaceCandidate *c, int kind, int printer);
// Device fonts first, then by name without the prefix and a leading "@";
// for equal names the horizontal face first.
void FaceListSort(FaceList *list);
// The index of the face (FixedSys for none; the printer's empty face is
// "ＭＳ 明朝"), -1 when not listed.
int FaceListFind(const FaceList *list, const char *face, int printer);
// The name of an entry without its prefix.
const char *FaceListName(const FaceList *list, int index);

// The sizes offered for a scalable face on the screen, and the choice of the
// current size: its index, or that of the largest size not above it (0 when
// all are above).
extern const int ScalableScreenSizes[8];
int SizeListPick(const int *sizes, int count, int current);

// The dialog's first guesses from the face: vertical writing (a leading "@")
// and proportional (it holds "Ｐ" as a character, or "System").
int FaceLooksVertical(const char *face);
int FaceLooksProportional(const char *face);

// The pixels between rows for the InterLine choice (window geometry uses it): 0-5 pixels, 6-9 the
// character height / 5, 4, 3, 2, other choices 0.
int LineSpacingPixels(int choice, int charHeight);

#endif
