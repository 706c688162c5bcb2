// dict -- the editor's side of the dictionary library BVDIC.DLL that is
// apart from the windows: the options record handed to "DicStart", the
// hover countdown that decides when the word under the pointer is looked
// up, the word taken again without its extra characters, the index file's
// name, the dialog's query split, and the result text read back from the
// library's buffer.  Loading the library, the commands and dialog 298 are in
// win32/dict.cpp.
#ifndef BV_VIEW_DICT_H
#define BV_VIEW_DICT_H

#include <cstddef>
#include <cstdint>

struct Document;

enum {
  DIC_RESULT_SIZE = 0xFC00,  // the result buffer the library writes
  DIC_POPUP_MAX = 20,        // entries at most in the pop-up
  DIC_DIALOG_MAX = 300,      // ... in dialog 298
  DIC_DICTIONARIES = 5,
  DIC_NO_DOC_CELL = 18,      // the cell width without a document
  DIC_PARKED = 10000,        // DicHoverTrack after keys, clicks, deactivation
  DIC_QUERY_SIZE = 128,      // the dialog's word edit
};

// The record "DicStart" takes: twenty-four 32-bit fields (pointers and
// handles as 32-bit values, as the 32-bit library sees them).
struct DicOptions {
  uint32_t owner;                      // the frame window
  uint32_t names[DIC_DICTIONARIES];    // DicFile1..5
  int32_t english[DIC_DICTIONARIES];   // DicEng1..5
  int32_t use[DIC_DICTIONARIES];       // the document's UseDic1..5, 1 each without one
  uint32_t textColor, backColor;
  int32_t cellWidth;
  int32_t keep;                        // returned: 0 stops dictionary use in the document
  int32_t idioms;
  uint32_t font;
  int32_t found;                       // returned: nonzero, no retry
  int32_t fuzzy;
};
static_assert(sizeof(DicOptions) == 96 && offsetof(DicOptions, names) == 4 &&
                  offsetof(DicOptions, english) == 24 && offsetof(DicOptions, use) == 44 &&
                  offsetof(DicOptions, textColor) == 64 && offsetof(DicOptions, cellWidth) == 72 &&
                  offsetof(DicOptions, keep) == 76 && offsetof(DicOptions, idioms) == 80 &&
                  offsetof(DicOptions, font) == 84 && offsetof(DicOptions, found) == 88 &&
                  offsetof(DicOptions, fuzzy) == 92,
              "the library's record layout");

// Zero-fills o and sets the fields that come from the settings and the
// document (doc may be null: every dictionary used, cell DIC_NO_DOC_CELL;
// cellWidth < 0 takes the document's).  The caller adds the window, the
// names, the colours and the font.
void DicFillOptions(DicOptions *o, const Document *doc, int cellWidth, int idioms, int fuzzy);

// The hover countdown.
struct DicHoverState {
  int countdown;
  int armX, armY;        // where the countdown was armed
  int lookX, lookY;      // the pointer at the last look-up
  int shown;             // a word is shown in the pop-up
  char word[104];        // the word shown
};
extern DicHoverState DicHover;
void DicHoverReset(DicHoverState *s);
// Arms the countdown with n at pointer (x, y) (see the rules in dict.cpp).
void DicHoverTrack(DicHoverState *s, int n, int x, int y);
enum { DIC_STEP_NONE = 0, DIC_STEP_HIDE = 1, DIC_STEP_LOOKUP = 2 };
// One timer tick with the pointer at (x, y): what is due.
int DicHoverStep(DicHoverState *s, int x, int y);
// A look-up of word was made at (x, y).
void DicHoverLooked(DicHoverState *s, const char *word, int x, int y);

// 1 when word holds one of chars (a word taken with extra characters that
// was not found is taken again without them).
int DicWordHasExtra(const char *word, const char *chars);

// The index file of a dictionary: the same drive, directory and name with
// the extension ".BVI".  0 (nothing to build) when the dictionary's own
// extension is ".BVI" already or out is too small.
int DicIndexName(const char *dictionary, char *out, int size);

// The dialog's text split at its first blank into the word and the second
// text (empty without a blank); each out holds DIC_QUERY_SIZE bytes.
void DicSplitQuery(const char *text, char *word, char *second);

// The result the library left in buf (size bytes, maybe unterminated):
// read up to its first zero but never past size; each line feed becomes CR
// LF, every other control character a blank; out (outSize bytes) is always
// terminated and never ends in half a character.  Returns the length.
int DicResultText(const char *buf, int size, char *out, int outSize);

#endif
