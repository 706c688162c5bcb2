// undo -- each file document's history of edits, undone and redone through
// the edit primitives.
#ifndef BV_STORE_UNDO_H
#define BV_STORE_UNDO_H

#include <cstddef>
#include "lib/hostrec.h"
#include <cstdint>

#include "editor/store/document.h"

// Kinds of recorded edit.
enum {
  UNDO_REPLACE = 0,      // payload: offset, deleted d, inserted n, the d bytes
  UNDO_INSERT = 1,       // offset, n
  UNDO_DELETE = 2,       // offset, d, the d bytes
  UNDO_LINE_INSERT = 3,  // none
  UNDO_LINE_DELETE = 4,  // length, 16-bit flags, the text
  UNDO_LINE_SPLIT = 5,   // none
  UNDO_LINE_JOIN = 6,    // length of the first line, its 16-bit flags
  UNDO_LARGE_CUT = 7,    // 10 bytes: start index, end line's flags, 4 reserved
  UNDO_LARGE_PASTE = 8,  // end line, start index, end index (32-bit signed)
};
enum { UNDO_LARGE_CUT_PAYLOAD = 10, UNDO_LARGE_PASTE_PAYLOAD = 12 };

// UndoMode: what the primitives are running for.
enum {
  UNDO_MODE_NORMAL = 0,
  UNDO_MODE_UNDOING = 1,
  UNDO_MODE_REDOING = 2,
  UNDO_MODE_SPLIT = 3,        // inside SplitLine
  UNDO_MODE_JOIN = 4,         // inside JoinNextLine
  UNDO_MODE_CUT = 5,          // inside a large cut
  UNDO_MODE_PASTE = 6,        // inside a large paste
  UNDO_MODE_REPLAY_PASTE = 7, // inside a large paste that an undo or redo runs
};
extern int UndoMode;

// UndoEntry.flags
enum { UNDO_CONTINUES = 0x1, UNDO_BEFORE_SAVE = 0x2 };

// A record inside an entry's data: two 32-bit words, then the payload.
//   word 0: the line number;
//   word 1: bits 24-27 the kind, bit 29 the document was modified before the
//           edit, bit 30 the line had its modified mark, bit 31 merged in
//           front of older records of the same entry.
enum {
  UNDO_HEADER_SIZE = 8,
  UNDO_KIND_SHIFT = 24,
  UNDO_KIND_MASK = 0x0F000000u,
  UNDO_WAS_MODIFIED = 0x20000000u,
  UNDO_LINE_WAS_MARKED = 0x40000000u,
  UNDO_MERGED = 0x80000000u,
  UNDO_GROUP_RECORDS = 20,    // records an entry merges before a continuation
  UNDO_DROP = 10,             // oldest entries dropped when the array is full
};

// The large cut and paste records (kinds 7 and 8) replay through the cut
// buffers, which install these; while at the default such a record fails the replay.
struct UndoCutHooks {
  int (*replayLargeCut)(Document *doc, int32_t line, const uint8_t *payload) = DoesNothing;
  int (*replayLargePaste)(Document *doc, int32_t line, const uint8_t *payload) = DoesNothing;
};
#define UNDO_CUT_HOOK_ROWS(X) \
  X(replayLargeCut, nullptr) \
  X(replayLargePaste, nullptr)
HOST_RECORD_DECLARE(UndoCutHooks, UndoCutHook)

// Where records get their memory (tests make it fail).
extern void *(*UndoAllocate)(size_t bytes);

// Room for `payloadSize` bytes of a new record, or null when nothing is to be
// recorded (a buffer document, a compound edit, no history, no memory).
uint8_t *UndoRecord(Document *doc, int32_t line, unsigned lineFlags, int kind,
                    uint32_t payloadSize);
// The same, for an edit recorded after it was made: wasModified is the
// document's modified flag from before the edit.
uint8_t *UndoRecordAs(Document *doc, int32_t line, unsigned lineFlags, int kind,
                      uint32_t payloadSize, int wasModified);
// Replays one record; bytes it took (header included), or -1.
int UndoReplay(Document *doc, const uint8_t *record, uint32_t size, int entrySaved);
// 1 undo, 2 redo: one step (an entry and its continuations).
void UndoStep(Document *doc, int direction);
// The commands (handlers take the current document).
void Undo(Document *doc);
void UndoUndo(Document *doc);
int CanUndo(Document *doc);
int CanRedo(Document *doc);
void UndoReset(Document *doc);
void UndoClear(Document *doc);     // command: resets the current document
void UndoClearAll(Document *doc);  // command: resets every document with a window
void MarkUndoSaved(Document *doc);
void DropLargeCutUndo();

#endif
