// document -- the Document record, the table of 43 of them, and the record's
// set-up for a new open (InitDocument, ApplyFileType, SetDocPath).
//
// A Document is a plain, trivially copyable record: the second view is a copy
// of its owner, and a format setting embeds a Document image.  Anything it
// holds for the window layer (windows, fonts, bitmaps, caches) is opaque here.
// The text itself is not in the record: `blocks` names a block table whose
// entries point into the shared text pool (see block.h).
#ifndef BV_STORE_DOCUMENT_H
#define BV_STORE_DOCUMENT_H

#include <cstdint>
#include <type_traits>

#include "lib/bvcore.h"

struct BlockDescriptor;  // block.h

// One step of a document's undo history.  The undo module owns the meaning of
// the data; the record is here because InitDocument allocates and frees the
// array.  data: `size` bytes from AllocZero, or null.
struct UndoEntry {
  uint32_t size;     // bytes of record data (a step of long lines passes 64 KB)
  uint8_t records;   // records merged into the entry
  uint8_t flags;     // 1 continues the entry before; 2 recorded before the last save
  uint8_t *data;
};

enum {
  DOC_SLOTS = 43,          // records in DocumentTable
  DOC_FILE_SLOTS = 40,     // slots 0..39 hold file documents
  DOC_CUT_SLOT = 40,       // the cut buffer
  DOC_BOX_CUT_SLOT = 41,   // the box cut buffer
  DOC_LINE_DEL_SLOT = 42,  // the line-delete buffer (a stack of deleted lines)

  DOC_PATH_SIZE = 270,     // path, name and help-file buffers
  DOC_CAPTION_SIZE = 21,   // heading-prefix buffers
  DOC_FONT_NAME_SIZE = 64,
  DOC_HELP_FILES = 5,
  DOC_CAPTIONS = 5,
  DOC_JUMPS = 5,
  DOC_BLOCK_CAPACITY = 1000,  // block-table entries after InitDocument
  DOC_UNDO_CAPACITY = 1000,

  // kind
  DOC_KIND_FILE = 0,
  DOC_KIND_CUT = 1,        // cut buffer or box cut buffer
  DOC_KIND_LINE_DEL = 2,

  // code
  DOC_CODE_SJIS = 0,
  DOC_CODE_EUC = 1,
  DOC_CODE_DETECT = 255,   // only while the AutoOpen macros may choose
};

// firstWindow of a buffer document that exists without a window.
#define DOC_BUFFER_NO_WINDOW ((WindowRef)(intptr_t)-3)

// The fields marked "pane" belong to one window pane; when the second pane
// becomes active they are exchanged with the same fields of the second view,
// so the record always holds the active pane's values.
struct Document {
  int32_t topRow;              // first display row shown (pane)
  int32_t cursorRow;           // display row of the cursor (pane)
  uint32_t totalRows;          // display rows of all lines read: sum over the block table
  uint32_t bytesInMemory;      // file bytes of the lines held (an escape pair counts 1)
  uint32_t fileSize;           // size of the file when opened, 0 without a file
  uint32_t bytesRead;          // file offset up to which lines have been read
  uint16_t windowRows;         // whole rows that fit, >= 1 (pane)
  uint16_t partialWindowRows;  // rows including a partly visible last one, >= 1 (pane)
  uint16_t windowColumns;      // (pane)
  uint8_t lineNumberWidth;     // PrintNumber: 0 off, else digit cells
  int16_t caretX, caretY;      // caret in pixels (pane)
  WindowRef firstWindow;       // 0: slot free; DOC_BUFFER_NO_WINDOW (pane)
  int32_t cursorOffsetInRow;   // (pane)
  int32_t wantedColumn;        // -1: recompute from the offset (pane)
  int32_t cursorColumn;        // (pane)
  uint16_t mouseDragRow;
  BlockDescriptor *blocks;     // the block table, null when none
  int32_t blocksUsed;
  int32_t blockCapacity;       // entries allocated
  uint16_t foldWidth;          // Width, 20..254
  uint16_t leftColumn;         // horizontal scroll, a multiple of 8 (pane)
  char *path;                  // DOC_PATH_SIZE buffer owned by the table
  char *name;                  // display name, DOC_PATH_SIZE buffer owned by the table
  int32_t vScrollCache;        // last scroll-bar position | 0x8000, -1 unset (pane)
  int32_t hScrollCache;        // (pane)
  uint8_t showVScroll;         // PrintVScroll
  uint8_t showHScroll;         // PrintHScroll
  uint8_t modified;
  uint8_t readOnly;            // (pane)
  uint8_t iconic;              // (pane)
  uint8_t selectionState;      // 0 none .. 6 line selection being extended (pane)
  uint8_t overwrite;           // (pane)
  uint8_t fullyRead;           // whole file in memory, or reading given up
  uint8_t tabWidth;            // TabStop
  uint8_t newFile;             // no file on disk yet
  int32_t lastEditLine;        // -1 none (pane)
  int32_t jumpList[DOC_JUMPS]; // -1 empty (pane)
  int32_t anchorRow, anchorOffset, anchorColumn;                    // selection anchor (pane)
  int32_t windowLeft, windowTop, windowWidth, windowHeight;         // placement (pane)
  FileHandle fileHandle;       // BV_NO_FILE when closed
  int16_t cursorChar[2];       // bytes at the cursor for the status bar (pane)
  uint8_t kind;                // DOC_KIND_*
  uint8_t matchShown;          // (pane)
  uint8_t caretFrozen;
  uint8_t autoIndent;          // AutoIndent
  uint8_t bandHeight;          // pixels above the text (status line, ruler)
  uint8_t showTabs, showLineEnds, showFoldMarks, showEofMark;  // PrintTab .. PrintEOF
  uint8_t scrollByLines;       // LineScr
  uint8_t showBelowEof, showModified;  // PrintUnderEOF, PrintModify
  uint8_t freeCursor;          // FreeCursor
  uint8_t boxFreeCursor;       // (pane)
  int32_t boxColumn, cursorEndColumn;  // (pane)
  uint8_t noImmediateRepaint;
  int16_t activationNumber;    // kept across InitDocument (pane)
  UndoEntry *undo;             // null for the buffer documents
  int32_t undoCapacity;
  int32_t undoUsed;            // entries holding data
  int32_t undoPosition;        // entries that can be undone
  int32_t undoGrouping;
  uint8_t language;            // Language
  uint8_t colorStrings, colorComments, colorKeywords;
  int32_t formatIndex;         // 0..9, -1 none
  char *helpFiles[DOC_HELP_FILES];  // DOC_PATH_SIZE buffers owned by the table
  uint32_t fileTime;           // local DOS date and time, 0 without a file
  int32_t lineSelOffset, lineSelColumn;  // (pane)
  uint16_t editCounter;
  uint8_t code;                // DOC_CODE_*
  int32_t cursorOffsetInLine;  // (pane)
  uint8_t noHorizontalFollow;
  uint8_t paintingOff;
  int32_t windowVar;           // WindowVar
  uint8_t openImeMode;         // OpenImeMode
  uint8_t queryChangeSave;     // QueryChangeSave
  uint8_t tabToSpace;          // TabToSpace
  uint8_t delLastSp, delLastZsp, delLastTab;
  uint8_t noLoadNoChange;
  uint16_t compactMark;        // edit counter at the last CompactBlocks
  uint8_t paneByte;            // (pane)
  uint8_t keywordSet;          // KeywordNum
  uint8_t showZenSpace;        // PrintZenSpace
  uint8_t fontByte;
  uint8_t digitWidth;
  uint8_t wordWrap;            // Wordwrap
  int32_t rulerCursorColumn;   // -1 none (pane)
  uint8_t showRuler;           // PrintRuler
  char *captions[DOC_CAPTIONS];  // DOC_CAPTION_SIZE buffers owned by the table
  uint8_t showCaptions, showPageBreaks;  // PrintCaption, PrintPage
  uint16_t pageLines;          // PageLine
  uint16_t vPage, hPage;       // page sizes last given to the scroll bars (pane)
  int32_t colorFirstRow, colorLastRow;  // comment state to recompute
  uint8_t saveNoConvert;
  uint8_t conversionApplied;
  uint8_t columnScroll;        // ColumnScr
  uint8_t reservedFormat;      // copied with the format settings, never read
  void *lineEndStrip, *tabStrip;  // painting's bitmaps
  void *font;                  // the font module's font
  uint8_t cellWidth, charHeight, rowHeight;
  uint8_t lineSpacingPixels;
  uint8_t lineSpacing;         // InterLine
  char *fontName;              // DOC_FONT_NAME_SIZE buffer owned by the table
  uint8_t fontSize;            // Fontsize
  uint8_t vertical;            // vertical writing
  uint16_t clientExtent;       // (pane)
  uint8_t topKinsoku, cntTopKinsoku, bottomKinsoku, cntBottomKinsoku, returnKinsoku;
  uint8_t saveConverts;        // a conversion flag is set and not yet applied
  uint8_t showWidthRule;       // PrintWidthRule
  uint8_t fixedCells;
  uint16_t markChangeCounter;
  uint8_t autoIndentZen;       // AutoIndentZen
  int32_t lineSelAnchorRow;
  uint8_t vertRules;           // PrVertRule
  uint8_t vertColumns;         // VertKeta
  uint8_t xDotSpace;           // xDotSpace
  void *widthCache;            // the font module's width cache
  int16_t rememberedCaretX;
  WindowRef secondWindow;      // the other pane's window
  Document *secondView;        // record of the other pane, null none
  uint8_t paneIsSecond;        // (pane)
  uint8_t ignoreSpCaption;     // IgnoreSpCaption
  uint8_t freeCursorZen;       // FreeCursorZen
  int16_t charCode;            // code under the cursor, -1 none
  void *macros;                // auto macros registered for this document
  uint8_t useDictionary[6];    // UseDictionary, UseDic1..5
  uint8_t showStatusLine;      // PrintStatusLine
  uint8_t reserved[19];
};
static_assert(std::is_trivially_copyable<Document>::value,
              "a Document is copied as bytes (second view, format image)");

// A second pane's record: the same layout, only its pane fields are used.
// Being a copy, it shares the owner's block table, undo array and buffers:
// nothing is ever freed through it.
typedef Document SecondView;

// One of the ten format settings.  The format-settings module owns reading,
// writing and the dialog; the store only reads a setting when it applies it.
struct FormatSetting {
  Document settings;           // image; only the format fields count
  char patterns[65];           // File: patterns separated by ';', empty = unused
  char comment[21];
  char help[DOC_HELP_FILES][128];
  char captions[DOC_CAPTIONS][DOC_CAPTION_SIZE];
  char fontName[63];
  char spare;
};
static_assert(std::is_trivially_copyable<FormatSetting>::value, "copied as bytes");
enum { FORMAT_SETTINGS = 10 };

extern Document DocumentTable[DOC_SLOTS];
// The record the running command works on; set by the dispatcher for one input.
extern Document *CurrentDocument;
// The ten format settings, or null before they are read.
extern FormatSetting *FormatSettings;

// Read-only opening: @OpenReadOnly (1 always, 0 as the command line says) and
// the option -R.
extern int OpenReadOnlyMode;
extern int OpenReadOnly;
// Metrics of the default text font; the font module sets them once measured.
extern int DefaultFontHeight;
extern int DefaultCellWidth;

inline int DocSlot(const Document *doc) { return (int)(doc - DocumentTable); }
inline Document *DocAt(int slot) {
  return slot >= 0 && slot < DOC_SLOTS ? &DocumentTable[slot] : nullptr;
}
inline bool IsBufferSlot(int slot) { return slot >= DOC_CUT_SLOT && slot < DOC_SLOTS; }

int AllocDocumentBuffers();
void FreeDocumentBuffers();
void InitDocument(Document *doc);
void ApplyFileType(Document *doc, const FormatSetting *format, int index);
// Copies the format fields (the ones a format setting holds: display,
// editing, line-break and colouring flags, widths, font size) and nothing
// else: no pointer, block table or cursor state.
void CopyFormatFields(Document *to, const Document *from);
void SetDocPath(const char *path, Document *doc);
// Frees every entry's data and the entry array; the history becomes empty.
void UndoHistoryFree(Document *doc);

#endif
