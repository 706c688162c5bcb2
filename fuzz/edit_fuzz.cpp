// edit_fuzz -- typing, newlines, Tab and the selection commands in any order
// on a small document under any settings (fold width, pitch, overwrite,
// free cursor, ruled-line protection, auto-indent, selection states and
// anchors anywhere, the cursor on any character or past the row's end).
// Checks after every command: the block tables hold, no row starts inside a
// double-byte character, and when the text changed, one undo gives back the
// text before and one redo the text after.
//
// Input: one settings byte, then commands of four bytes each.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/letter.h"
#include "editor/store/saveload.h"
#include "editor/store/selection.h"
#include "editor/store/undo.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

void Check(bool ok, const char *what, int step) {
  if (ok) return;
  std::fprintf(stderr, "edit_fuzz: %s at command %d\n", what, step);
  std::abort();
}

std::vector<std::string> Text(Document *doc) {
  std::vector<std::string> v;
  for (const StoreTestLine &l : StoreTestLines(doc))
    v.push_back(l.text + (char)('0' + (l.flags & LINE_END_MASK)));
  return v;
}

bool RowsWhole(Document *doc) {
  for (int32_t row = 0; row < (int32_t)doc->totalRows; row++) {
    RowInfo ri;
    if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text) return false;
    if (CharKindAt(RecText(ri.record), (int)(ri.text - RecText(ri.record))) == 2) return false;
  }
  return true;
}

// A character start of line `line` picked by b, or its end plus a few
// columns (a free cursor).
int32_t PickIndex(Document *doc, int32_t line, uint8_t b, int *beyond) {
  LineIterator it;
  LineRecord *rec = LineIterBegin(doc, line, &it);
  *beyond = 0;
  if (!rec) return 0;
  const uint8_t *t = RecText(rec);
  int n = RecLength(rec);
  std::vector<int> starts;
  for (int i = 0; i < n; i += CharSizeAt(t, n, i)) starts.push_back(i);
  starts.push_back(n);
  if (b >= 0xF0) {
    *beyond = b & 7;
    return n;
  }
  return starts[b % starts.size()];
}

void Place(Document *doc, uint8_t lineByte, uint8_t indexByte) {
  int32_t line = (int32_t)(lineByte % (uint32_t)DocLineCount(doc)), beyond;
  int32_t index = PickIndex(doc, line, indexByte, &beyond);
  CursorToLineIndex(doc, line, index);
  doc->cursorOffsetInRow += beyond;
}

static const char *const Pieces[] = {"a", " ", "{", "|", "-", "+", "漢", "ｱ", "　", "─", "\t", "xy"};

void Run(const uint8_t *data, size_t size) {
  Document *doc = &DocumentTable[0];
  uint8_t s = data[0];
  const std::vector<std::string> start = {"abc {", "  |漢字 |", "+---+ x", "\tｱ", ""};
  StoreTestOpen(doc);
  doc->foldWidth = (uint16_t)(s & 1 ? 20 + (s >> 1) % 30 : 254);
  doc->fixedCells = (s >> 6) & 1;
  doc->tabWidth = 4;
  for (size_t i = 0; i < start.size(); i++) {
    const std::string &l = start[i];
    StoreTestAppend(doc, l, i + 1 == start.size() ? LINE_END_NONE : LINE_END_CRLF,
                    RowsOfLine(doc, (const uint8_t *)l.data(), (int)l.size()));
  }
  RuleProtect = (s >> 7) & 1;
  int step = 0;
  // Pastes can double the text each step: past some hundred lines the checks
  // after every line of an undo make one input take seconds and find
  // nothing new.
  for (size_t at = 1; at + 4 <= size && step < 60 && DocLineCount(doc) < 600; at += 4, step++) {
    const uint8_t *c = data + at;
    std::vector<std::string> before = Text(doc);
    doc->selectionState = 0;
    Place(doc, c[1], c[2]);
    doc->overwrite = c[3] & 1;
    doc->freeCursorZen = (c[3] >> 1) & 1;
    doc->autoIndent = (uint8_t)((c[3] >> 2) % 3);
    doc->autoIndentZen = (c[3] >> 4) & 1;
    doc->tabToSpace = (c[3] >> 5) & 1 ? 2 : 0;
    const char *p = Pieces[c[3] % 12];
    switch (c[0] % 12) {
      case 0: case 1: TypeText(doc, p, (int)std::strlen(p)); break;
      case 2: PutTextInsert(doc, p, (int)std::strlen(p), c[3] & 1); break;
      case 3: CharReturn(doc); break;
      case 4: CharPReturn(doc); break;
      case 5: CharTab(doc); break;
      default: {
        // A selection from an anchor anywhere to the cursor, then a command.
        uint8_t a = c[3];
        int32_t line = (int32_t)(a % (uint32_t)DocLineCount(doc)), beyond;
        int32_t index = PickIndex(doc, line, (uint8_t)(a * 7), &beyond);
        int32_t k, row = LineToRow(doc, line);
        doc->anchorOffset = IndexToRowOffset(doc, index, row, &k);
        doc->anchorRow = row + k;
        doc->anchorColumn = a % 40;
        static const uint8_t states[] = {1, 2, 3, 4, 5, 6};
        doc->selectionState = states[(c[0] >> 4) % 6];
        if (!doc->fixedCells && doc->selectionState >= 3 && doc->selectionState <= 4)
          doc->selectionState = 1;
        switch (c[0] % 12) {
          case 6: BlockCopy(doc); break;
          case 7: BlockCut(doc); break;
          case 8: BlockDelete(doc); break;
          case 9: BlockCopyAppend(doc); doc->selectionState = 0; BlockPaste(doc); break;
          case 10: doc->selectionState = 0; BlockBoxPaste(doc); break;
          default: doc->selectionState = 0; BlockBoxPaste2(doc); break;
        }
      }
    }
    doc->undoGrouping = 0;  // as the dispatcher leaves it after each input
    doc->selectionState = 0;
    Check(BlockTableCheck(doc, __LINE__) == 1, "block table", step);
    Check(RowsWhole(doc), "row inside a character", step);
    std::vector<std::string> after = Text(doc);
    if (after == before) continue;
    Undo(doc);
    Check(Text(doc) == before, "undo", step);
    UndoUndo(doc);
    Check(Text(doc) == after, "redo", step);
    Check(BlockTableCheck(doc, __LINE__) == 1, "block table after redo", step);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  static std::string dir = TestTempDir("edit_fuzz");
  std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
  StoreTestUp(160);
  AllocReadBuffers();
  ScriptAnswers({});
  SetKinsokuChars("", "");
  SelectionInstallUndoHooks();
  if (CutBuffersCreate()) Run(data, size);
  RuleProtect = 0;
  StoreTestDown();
  FreeReadBuffers();
  FreeKinsokuChars();
  ClearAskScript();
  return 0;
}
