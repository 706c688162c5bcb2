// selection -- a document's selection (stream, box, line), the three buffer
// documents in slots 40-42, and copy, cut, delete and paste over them.
#ifndef BV_STORE_SELECTION_H
#define BV_STORE_SELECTION_H

#include <cstdint>

#include "editor/store/document.h"

// Selection states (Document.selectionState).
enum {
  SEL_NONE = 0,
  SEL_STREAM = 1,          // fixed
  SEL_STREAM_EXTEND = 2,   // follows the cursor
  SEL_BOX = 3,
  SEL_BOX_EXTEND = 4,
  SEL_LINE = 5,
  SEL_LINE_EXTEND = 6,
};

enum {
  BOX_COPY = 0,            // BoxOperation types
  BOX_CUT = 1,
  BOX_CONVERT_FIRST = 2,   // 2-7: the block conversions
  BOX_TO_LINE_START_A = 4, // conversions after which the cursor goes to offset 0
  BOX_TO_LINE_START_B = 5,
  BOX_CONVERT_LAST = 7,
  LARGE_EDIT_BYTES = 8192, // cuts and pastes above this are one undo record
};

// Settings of section Mode owned here.
extern int BlockCopyReset;  // a fixed selection ends after a copy

// Set by the clipboard commands for one call: the cut buffer is loaded
// from the clipboard before a paste and written to it after a copy.
extern int CutBufferClipboard;
// The cut buffer's content came from a line selection: it pastes at the
// start of the cursor line.
extern int CutBufferWholeLines;

bool CutBuffersCreate();
void CutBuffersFree();

void SelectionEnd(Document *doc);
bool SelectionStart(Document *doc);
// Lines and indices of anchor and cursor, ordered; direction 1 when the
// anchor comes first, -1 when the cursor does, 0 when they are equal.
bool GetSelectionRange(Document *doc, int32_t *startLine, int32_t *startIndex,
                       int32_t *endLine, int32_t *endIndex, int *direction);
void GetLastBlockRange(int32_t *startLine, int32_t *startIndex, int32_t *endLine,
                       int32_t *endIndex);

bool CopySelection(Document *doc, int append, int checkJoin, int measureOnly);
void CutSelection(Document *doc, int append, int deleteOnly);
void PasteBuffer(Document *doc, int slot);
bool BoxOperation(Document *doc, int type, int append);
// The block conversions' converter of one segment, bytes [start, end) of the
// line `line` whose first display row is `row` (types 2-7 of BoxOperation);
// work is a scratch buffer of WORK_BUFFER_SIZE bytes.  The conversions
// install it; while it is null those types do nothing.
typedef bool (*BoxConvertFn)(Document *doc, int32_t row, int32_t start, int32_t end,
                             int32_t line, uint8_t *work, int type);
extern BoxConvertFn BoxConvertSegment;
void BoxPaste(Document *doc);

// Appends a line in front of the buffer's final empty line (in collect mode
// to the global text instead).  1, or 0 when it could not be added.
int CutBufferAppendLine(int slot, const uint8_t *text, int length, int lineEnd);
// Collect mode's writer; a null text starts a new block.  1, or 0.
int GlobalTextAppend(const uint8_t *text, int length, int lineEnd);
void ShowBlockProgress(int32_t first, int32_t current, int32_t last, const char *label);
int GetSelectedTextInLine(Document *doc, char *buffer, int maximum, int escapeTabs);
// The selection as a NUL-terminated text in locked global memory (the
// receiver frees it with GlobalUnlockFree), or null.
void *SelectionToGlobalText(Document *doc);
void CutBufferFromText(const char *text);

// Installs the replay of the large cut and paste undo records.
void SelectionInstallUndoHooks();

// Commands.
void BlockSelect(Document *doc);
void BlockBoxSelect(Document *doc);
void BlockSelectAll(Document *doc);
void BlockModeChange(Document *doc);
void BlockCopy(Document *doc);
void BlockCopyAppend(Document *doc);
void BlockCut(Document *doc);
void BlockCutAppend(Document *doc);
void BlockDelete(Document *doc);
void BlockPaste(Document *doc);
void BlockBoxPaste(Document *doc);
void BlockBoxPaste2(Document *doc);
void BlockEdit(Document *doc);
void BlockBoxEdit(Document *doc);

// The command handlers of the typing and block modules by command name, for
// the command layer to bind; ends with a null name.
struct StoreCommand {
  const char *name;
  void (*handler)(Document *doc);
};
extern const StoreCommand EditingCommands[];

#endif
