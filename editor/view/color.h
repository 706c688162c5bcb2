// color -- the editor's colour table (settings section "Color") and the
// comment state of C documents: the starts-inside-a-comment flag of every
// line, which keyword colouring needs because a block comment spans lines.
#ifndef BV_VIEW_COLOR_H
#define BV_VIEW_COLOR_H

#include <cstdint>

#include "lib/bvcore.h"
#include "editor/store/waits.h"
#include "lib/hostrec.h"
#include "lib/yprofile.h"

struct Document;

// Colour indexes, in the order of their keys (ColorKeyNames).
enum {
  COLOR_TEXT, COLOR_TEXT_BACK, COLOR_STATUS, COLOR_STATUS_BACK,
  COLOR_COMMENT, COLOR_COMMENT_BACK, COLOR_TAB, COLOR_CONTROL,
  COLOR_WORD1, COLOR_WORD2, COLOR_WORD3, COLOR_WORD4, COLOR_WORD5, COLOR_WORD6,
  COLOR_WORD1_BACK, COLOR_WORD2_BACK, COLOR_WORD3_BACK, COLOR_WORD4_BACK,
  COLOR_WORD5_BACK, COLOR_WORD6_BACK,
  COLOR_MODIFY, COLOR_MARK, COLOR_RETURN, COLOR_PRETURN, COLOR_RETURN_LF, COLOR_FOLD,
  COLOR_STRING, COLOR_STRING_BACK, COLOR_NUM_LINE,
  COLOR_CAPTION1, COLOR_CAPTION2, COLOR_CAPTION3, COLOR_CAPTION4, COLOR_CAPTION5,
  COLOR_CAPTION1_BACK, COLOR_CAPTION2_BACK, COLOR_CAPTION3_BACK, COLOR_CAPTION4_BACK,
  COLOR_CAPTION5_BACK,
  COLOR_TOOL_LIST, COLOR_TOOL_LIST_BACK, COLOR_MODIFY2, COLOR_ZEN_SPACE,
  COLOR_ZEN_SPACE_BACK, COLOR_UNDERLINE, COLOR_VERT_RULE, COLOR_TOOLTIP,
  COLOR_TOOLTIP_BACK, COLOR_DICTIONARY, COLOR_DICTIONARY_BACK, COLOR_NUM, COLOR_NUM_BACK,
  COLOR_COUNT,  // 52

  COLOR_PALETTE_SIZE = 20,   // keys "RGB1".."RGB20"
  COLOR_CUSTOM_SIZE = 16,    // keys "CustRGB1".."CustRGB16"
  COLOR_BOLDABLE_COUNT = 13,
  COLOR_PAGE_ROWS = 32,
  COLOR_NO_BACK = -1,        // a page row without a background
};
static_assert(COLOR_COUNT == 52, "52 colour keys");

// A Windows COLORREF: 0x00BBGGRR.
inline uint32_t RgbColor(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16;
}

// The one colour table of the editor.  Invariant: bold[i] is 0 unless
// IsBoldable(i).
struct ColorTable {
  uint32_t color[COLOR_COUNT];
  uint8_t bold[COLOR_COUNT];
  uint32_t asRead[COLOR_COUNT];     // as the section gave them; writing compares with it
  uint32_t palette[COLOR_PALETTE_SIZE];
  uint32_t custom[COLOR_CUSTOM_SIZE];  // the colour chooser's custom colours
  int32_t useColorBitmap;           // mark strips and the paint bitmap in colour
};
extern ColorTable Colors;

extern const char *const ColorKeyNames[COLOR_COUNT];
extern const uint32_t ColorDefaults[COLOR_COUNT];
extern const uint32_t PaletteDefaults[COLOR_PALETTE_SIZE];

// The rows of the colour page: label, colour index, background index or
// COLOR_NO_BACK.
struct ColorPageRow {
  const char *label;
  int8_t color;
  int8_t back;
};
extern const ColorPageRow ColorPageRows[COLOR_PAGE_ROWS];

// Section "Color": read at start-up (1), written at exit.  complete: the
// settings store asks for every colour, not only the changed ones.
int ReadColors(ProfileHandle *h);
void WriteColors(ProfileHandle *h, int complete);

// "r g b", three decimal numbers 0..255 separated by blanks: 1 and *out,
// else 0 and *out unchanged.
int ParseColorValue(const char *text, uint32_t *out);

// 1 for the 13 colours that may be drawn bold, else 0.
int IsBoldable(int index);
// Colours of the sample controls of the settings pages; any other control id
// leaves both outputs unchanged.
void GetSampleColors(int controlId, uint32_t *color, uint32_t *back);
uint32_t UnderlineColor();
uint32_t TextBackColor();
void GetTooltipColors(uint32_t *color, uint32_t *back);
void GetDictionaryColors(uint32_t *color, uint32_t *back);
// Debug mode calls it with 1 at start-up and 0 at exit; it does nothing.
void ColorDebugHook(int on);

// ---- the colour page (dialog 237) --------------------------------------------------
// The page edits a working copy; OK copies it into Colors.
struct ColorPageState {
  uint32_t color[COLOR_COUNT];
  uint8_t bold[COLOR_COUNT];
};
// The row selected when the page was last used (0 at first).
extern int ColorPageLastRow;

enum {
  COLOR_APPLY_NOTHING = 0,   // nothing differed
  COLOR_APPLY_BOLD = 1,      // only bold flags differed: copied
  COLOR_APPLY_COLORS = 2,    // colours differed: colours and bold flags copied
};

void ColorPageBegin(ColorPageState *page);
// Sets the row's colour (background: its background; a row without one is
// left alone).
void ColorPageSetColor(ColorPageState *page, int row, int background, uint32_t color);
// Sets the bold flag of the row's colour when it is boldable.
void ColorPageSetBold(ColorPageState *page, int row, int on);
// The colours as read at start-up; bold flags stay.
void ColorPageReset(ColorPageState *page);
// Copies what differs into Colors: a COLOR_APPLY_* code.
int ColorPageApply(const ColorPageState *page);
// The sample's colours for a row: rows without a background use TextBack,
// the mark rows show their colour on itself.
void ColorPageSample(const ColorPageState *page, int row, uint32_t *color, uint32_t *back);
// The palette entry (0..19) equal to a colour, -1 none.
int PaletteIndexOf(uint32_t color);
// The frame of a selected palette item: white on entries 1, 2 and 9-16
// (counted from 1), black on the others.
uint32_t PaletteFrameColor(int entry);

// What the windows do when the page's OK changed the table (paint objects,
// mark strips, repainting); null: nothing.
struct ColorPageHooks {
  void (*colorsChanged)(int how) = DoesNothing;  // a COLOR_APPLY_* code other than NOTHING
};
#define COLOR_PAGE_HOOK_ROWS(X) \
  X(colorsChanged, nullptr)
HOST_RECORD_DECLARE(ColorPageHooks, ColorPageHook)

// The page's dialog procedure, ColorPageProc, is in win32/color.h.

// The Windows colour chooser (win32/color.cpp): starts from *color, with the
// 16 custom colours; 1 and *color set when one was chosen, 0 on cancel.
// title: the chooser's caption, null for the system's.
int ChooseColorFor(WindowRef owner, uint32_t *color, const char *title);

// ---- comment state -------------------------------------------------------------
// What the comment scan needs from the windows around it; null entries do
// nothing (Escape never pressed, no window to repaint).
struct ColorHooks {
  bool (*escapePressed)() = DoesNothing;
  void (*invalidateDoc)(Document *doc) = DoesNothing;   // repaint the document's window
};
#define COLOR_HOOK_ROWS(X) \
  X(escapePressed, nullptr) \
  X(invalidateDoc, nullptr)
HOST_RECORD_DECLARE(ColorHooks, ColorHook)

enum {
  COMMENT_MEMORY_LIMIT = 1048576,  // documents holding this much are not scanned
  COMMENT_ESCAPE_LINES = 5002,     // lines between two looks at Escape
  COMMENT_FULL_EXTRA = 10,         // lines past the pending range in full mode
  COMMENT_PAINT_EXTRA = 2,         // lines past the last shown row in paint mode
  LANGUAGE_C = 1,
};

// Scans one line of C text that starts inside a block comment when
// inComment: 1 when it ends inside one.
int ScanCommentState(const uint8_t *text, int length, int inComment);
// Settles the comment flags of the pending range.  fromRow -1: full mode
// (the frame timer); else paint mode over rows fromRow..toRow - 1.  1 when the
// window was repainted for it.
int UpdateCommentState(Document *doc, int32_t fromRow, int32_t toRow);
// Reads the rest of a C document's file, so that its comment states can be
// worked out over the whole text.
void RescanCommentState(Document *doc);

#endif
