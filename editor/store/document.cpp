// document -- the table of 43 Document records and the set-up of a record
// for a new open.
//
// Owns DocumentTable, CurrentDocument and the side buffers of every record
// (path, name, help files, heading prefixes, font name), which are made once
// by AllocDocumentBuffers and survive every InitDocument.  Invariants:
//   (1) a record is addressed by its slot index; records never move;
//   (2) after AllocDocumentBuffers every record's buffer pointers are set and
//       InitDocument keeps them;
//   (3) after InitDocument a record owns no block table (the loader makes
//       one) and, in slots 0..39, a zero-filled undo array or none.
// The block table is block.cpp's; the undo entries' contents are undo.cpp's.
#include "editor/store/document.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/recent.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wfile.h"
#include "lib/wfnsplit.h"

MODULE_ID("document", 1);

Document DocumentTable[DOC_SLOTS];
Document *CurrentDocument = nullptr;
FormatSetting *FormatSettings = nullptr;  // made and filled by the format settings
int OpenReadOnlyMode = 0;
int OpenReadOnly = 0;
int DefaultFontHeight = 18;
int DefaultCellWidth = 8;

static const char DEFAULT_FONT[] = "FixedSys";

// The three blocks behind the records' buffer pointers.
static char *nameBlock;     // per record: path, then name
static char *helpBlock;     // per record: five help files, then five prefixes
static char *fontBlock;     // per record: the font name
RecentFile *RecentFiles;    // the recent-file list (recent.cpp fills it)

enum {
  NAME_BYTES = 2 * DOC_PATH_SIZE,
  HELP_BYTES = DOC_HELP_FILES * DOC_PATH_SIZE + DOC_CAPTIONS * DOC_CAPTION_SIZE,
};

int AllocDocumentBuffers() {
  nameBlock = (char *)AllocZero((size_t)DOC_SLOTS * NAME_BYTES);
  helpBlock = (char *)AllocZero((size_t)DOC_SLOTS * HELP_BYTES);
  fontBlock = (char *)AllocZero((size_t)DOC_SLOTS * DOC_FONT_NAME_SIZE);
  RecentFiles = (RecentFile *)AllocZero(RECENT_FILES * sizeof(RecentFile));
  if (!nameBlock || !helpBlock || !fontBlock || !RecentFiles) {
    TRACE0();
    FreeDocumentBuffers();
    return 0;
  }
  for (int i = 0; i < DOC_SLOTS; i++) {
    Document *d = &DocumentTable[i];
    char *p = nameBlock + (size_t)i * NAME_BYTES;
    d->path = p;
    d->name = p + DOC_PATH_SIZE;
    char *h = helpBlock + (size_t)i * HELP_BYTES;
    for (int k = 0; k < DOC_HELP_FILES; k++) d->helpFiles[k] = h + k * DOC_PATH_SIZE;
    h += DOC_HELP_FILES * DOC_PATH_SIZE;
    for (int k = 0; k < DOC_CAPTIONS; k++) d->captions[k] = h + k * DOC_CAPTION_SIZE;
    d->fontName = fontBlock + (size_t)i * DOC_FONT_NAME_SIZE;
  }
  return 1;
}

void FreeDocumentBuffers() {
  std::free(nameBlock);
  std::free(helpBlock);
  std::free(fontBlock);
  nameBlock = helpBlock = fontBlock = nullptr;
  std::free(RecentFiles);
  RecentFiles = nullptr;
  for (int i = 0; i < DOC_SLOTS; i++) {
    Document *d = &DocumentTable[i];
    d->path = d->name = d->fontName = nullptr;
    for (int k = 0; k < DOC_HELP_FILES; k++) d->helpFiles[k] = nullptr;
    for (int k = 0; k < DOC_CAPTIONS; k++) d->captions[k] = nullptr;
  }
}

void UndoHistoryFree(Document *doc) {
  if (doc->undo)
    for (int i = 0; i < doc->undoCapacity; i++) std::free(doc->undo[i].data);
  std::free(doc->undo);
  doc->undo = nullptr;
  doc->undoCapacity = doc->undoUsed = doc->undoPosition = 0;
}

// Copies a text into a buffer of `size` bytes (cut, always terminated); a
// null buffer (no side buffers made) is left alone.
static void copyText(char *to, const char *from, size_t size) {
  if (!to) return;
  size_t n = strnlen(from, size - 1);
  std::memcpy(to, from, n);
  to[n] = 0;
}

void CopyFormatFields(Document *doc, const Document *s) {
  doc->showTabs = s->showTabs;
  doc->showLineEnds = s->showLineEnds;
  doc->showFoldMarks = s->showFoldMarks;
  doc->showEofMark = s->showEofMark;
  doc->showBelowEof = s->showBelowEof;
  doc->showModified = s->showModified;
  doc->showRuler = s->showRuler;
  doc->showVScroll = s->showVScroll;
  doc->showHScroll = s->showHScroll;
  doc->scrollByLines = s->scrollByLines;
  doc->foldWidth = s->foldWidth;
  doc->freeCursor = s->freeCursor;
  doc->autoIndent = s->autoIndent;
  doc->tabWidth = s->tabWidth;
  doc->language = s->language;
  doc->colorStrings = s->colorStrings;
  doc->colorComments = s->colorComments;
  doc->colorKeywords = s->colorKeywords;
  doc->keywordSet = s->keywordSet;
  doc->wordWrap = s->wordWrap;
  doc->tabToSpace = s->tabToSpace;
  doc->delLastSp = s->delLastSp;
  doc->delLastZsp = s->delLastZsp;
  doc->delLastTab = s->delLastTab;
  doc->noLoadNoChange = s->noLoadNoChange;
  doc->openImeMode = s->openImeMode;
  doc->showCaptions = s->showCaptions;
  doc->showPageBreaks = s->showPageBreaks;
  doc->showWidthRule = s->showWidthRule;
  doc->pageLines = s->pageLines;
  doc->queryChangeSave = s->queryChangeSave;
  doc->columnScroll = s->columnScroll;
  doc->reservedFormat = s->reservedFormat;
  doc->lineSpacingPixels = s->lineSpacingPixels;
  doc->lineSpacing = s->lineSpacing;
  doc->vertical = s->vertical;
  doc->topKinsoku = s->topKinsoku;
  doc->cntTopKinsoku = s->cntTopKinsoku;
  doc->bottomKinsoku = s->bottomKinsoku;
  doc->cntBottomKinsoku = s->cntBottomKinsoku;
  doc->returnKinsoku = s->returnKinsoku;
  doc->autoIndentZen = s->autoIndentZen;
  doc->showZenSpace = s->showZenSpace;
  doc->vertRules = s->vertRules;
  doc->vertColumns = s->vertColumns;
  doc->xDotSpace = s->xDotSpace;
  doc->ignoreSpCaption = s->ignoreSpCaption;
  doc->freeCursorZen = s->freeCursorZen;
  std::memcpy(doc->useDictionary, s->useDictionary, sizeof doc->useDictionary);
  doc->showStatusLine = s->showStatusLine;
  doc->lineNumberWidth = s->lineNumberWidth;
  doc->fontSize = s->fontSize;
}

void ApplyFileType(Document *doc, const FormatSetting *format, int index) {
  const Document *s = &format->settings;
  CopyFormatFields(doc, s);
  doc->formatIndex = index;
  for (int k = 0; k < DOC_HELP_FILES; k++)
    copyText(doc->helpFiles[k], format->help[k], sizeof format->help[k]);
  for (int k = 0; k < DOC_CAPTIONS; k++)
    copyText(doc->captions[k], format->captions[k], DOC_CAPTION_SIZE);
  copyText(doc->fontName, format->fontName[0] ? format->fontName : DEFAULT_FONT,
           sizeof format->fontName);
  doc->fontSize = s->fontSize < 10 ? 10 : s->fontSize;
}

// 1 when one of the ';'-separated patterns matches the name.
static int patternsMatch(const char *patterns, const char *name) {
  char pattern[sizeof FormatSettings->patterns];
  const char *p = patterns;
  while (*p) {
    size_t n = std::strcspn(p, ";");
    if (n > 0 && n < sizeof pattern) {
      std::memcpy(pattern, p, n);
      pattern[n] = 0;
      char base[WFN_PART], ext[WFN_PART];
      WFnSplit(pattern, nullptr, nullptr, base, ext);
      if (StoreHook.matchFileName(name, base, ext)) return 1;
    }
    p += n;
    if (*p == ';') p++;
  }
  return 0;
}

static int chooseFormat(Document *doc) {
  if (!FormatSettings || !doc->name || !doc->name[0]) return 0;
  for (int i = 0; i < FORMAT_SETTINGS; i++)
    if (patternsMatch(FormatSettings[i].patterns, doc->name)) {
      ApplyFileType(doc, &FormatSettings[i], i);
      return 1;
    }
  return 0;
}

static void applyDefaults(Document *doc) {
  doc->showTabs = doc->showLineEnds = doc->showFoldMarks = doc->showEofMark = 1;
  doc->showBelowEof = doc->showModified = 1;
  doc->lineNumberWidth = 6;
  doc->showVScroll = 1;
  doc->showHScroll = 0;
  doc->foldWidth = 80;
  doc->tabWidth = 8;
  doc->showCaptions = 1;
  doc->showWidthRule = 1;
  doc->pageLines = 60;
  doc->queryChangeSave = 1;
  copyText(doc->fontName, DEFAULT_FONT, DOC_FONT_NAME_SIZE);
  doc->fontSize = (uint8_t)DefaultFontHeight;
  doc->charHeight = (uint8_t)DefaultFontHeight;
  doc->rowHeight = (uint8_t)DefaultFontHeight;
  doc->cellWidth = (uint8_t)DefaultCellWidth;
  doc->cntTopKinsoku = 1;
  doc->cntBottomKinsoku = 1;
  doc->vertColumns = 8;
  doc->formatIndex = -1;
  doc->showStatusLine = 1;
  // Everything else named among the defaults is 0, as the clear left it.
}

void InitDocument(Document *doc) {
  if (!doc) {
    TRACE0();
    return;
  }
  if (doc->blocks) TRACE("%d", DocSlot(doc));  // the caller forgot to free it
  DocChangeSerialBump(doc);  // another text in the slot
  // Free what the record still owns: clearing the pointers would leak it.
  BlockTableFree(doc);
  UndoHistoryFree(doc);

  Document kept = *doc;
  std::memset(doc, 0, sizeof *doc);
  doc->firstWindow = kept.firstWindow;
  doc->windowRows = kept.windowRows;
  doc->partialWindowRows = kept.partialWindowRows;
  doc->windowColumns = kept.windowColumns;
  doc->iconic = kept.iconic;
  doc->activationNumber = kept.activationNumber;
  doc->path = kept.path;
  doc->name = kept.name;
  std::memcpy(doc->helpFiles, kept.helpFiles, sizeof doc->helpFiles);
  std::memcpy(doc->captions, kept.captions, sizeof doc->captions);
  doc->fontName = kept.fontName;

  if (!chooseFormat(doc)) applyDefaults(doc);

  doc->lastEditLine = -1;
  doc->vScrollCache = doc->hScrollCache = -1;
  doc->colorFirstRow = 0;
  doc->colorLastRow = -1;
  StoreHook.computeBandHeight(doc);
  doc->fileHandle = BV_NO_FILE;
  doc->blockCapacity = DOC_BLOCK_CAPACITY;
  doc->rulerCursorColumn = -1;
  doc->fixedCells = 1;
  doc->saveConverts = doc->tabToSpace || doc->delLastSp || doc->delLastZsp || doc->delLastTab;
  for (int k = 0; k < DOC_JUMPS; k++) doc->jumpList[k] = -1;

  int slot = DocSlot(doc);
  if (IsBufferSlot(slot)) {
    doc->kind = slot == DOC_LINE_DEL_SLOT ? DOC_KIND_LINE_DEL : DOC_KIND_CUT;
    doc->readOnly = 1;
  } else {
    doc->readOnly = OpenReadOnlyMode == 1 || (OpenReadOnlyMode == 0 && OpenReadOnly);
    doc->undo = (UndoEntry *)AllocZero(sizeof(UndoEntry) * DOC_UNDO_CAPACITY);
    if (doc->undo)
      doc->undoCapacity = DOC_UNDO_CAPACITY;
    else
      TRACE0();  // the document works without undo
  }
  doc->undoUsed = doc->undoPosition = 0;
  doc->code = DOC_CODE_SJIS;
}

void SetDocPath(const char *path, Document *doc) {
  if (!doc->path || !doc->name) return;
  copyText(doc->path, path, DOC_PATH_SIZE);
  StoreHook.canonicalPathCase(doc->path);
  char name[WPATH_BUF];
  NameAndExtension(doc->path, name);
  copyText(doc->name, name, DOC_PATH_SIZE);
}
