// editmodel -- a plain model of a document (a vector of lines with their
// line ends) for the typing and selection tests, with helpers that place the
// cursor and the anchor by line and index and read a document back.
#ifndef BV_TESTS_EDITMODEL_H
#define BV_TESTS_EDITMODEL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/fold.h"
#include "editor/store/letter.h"
#include "editor/store/rows.h"
#include "editor/store/sub.h"
#include "lib/wstr.h"
#include "tests/support/storetest.h"

struct MLine {
  std::string text;
  int end;  // line end kind
  bool operator==(const MLine &o) const { return text == o.text && end == o.end; }
};
typedef std::vector<MLine> MDoc;

inline std::string ShowModel(const MDoc &m) {
  std::string s;
  for (const MLine &l : m) {
    s += "[";
    for (unsigned char c : l.text) {
      char hex[8];
      std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02X" : "%c", c);
      s += hex;
    }
    s += "]" + std::to_string(l.end) + "\n";
  }
  return s;
}

// The first line where two models differ, with a few lines around it.
inline ::testing::AssertionResult SameModel(const MDoc &got, const MDoc &want) {
  size_t n = std::max(got.size(), want.size()), i = 0;
  while (i < n && i < got.size() && i < want.size() && got[i] == want[i]) i++;
  if (i == n) return ::testing::AssertionSuccess();
  auto around = [i](const MDoc &m) {
    MDoc part;
    for (size_t k = i >= 2 ? i - 2 : 0; k < m.size() && k < i + 3; k++) part.push_back(m[k]);
    return ShowModel(part);
  };
  return ::testing::AssertionFailure() << "lines " << got.size() << " vs " << want.size()
                                       << ", first difference at line " << i << "\ngot:\n"
                                       << around(got) << "want:\n" << around(want);
}

// Every line of a document with its line end.
inline MDoc ReadModel(Document *doc) {
  MDoc m;
  for (const StoreTestLine &l : StoreTestLines(doc)) m.push_back({l.text, l.flags & LINE_END_MASK});
  return m;
}

// A document holding the model's lines, each with its real rows.
inline bool OpenModel(Document *doc, const MDoc &m, int foldWidth = 80, int fixedCells = 1) {
  if (!StoreTestOpen(doc)) return false;
  doc->foldWidth = (uint16_t)foldWidth;
  doc->fixedCells = (uint8_t)fixedCells;
  uint32_t bytes = 0;
  for (const MLine &l : m) {
    const uint8_t *t = (const uint8_t *)l.text.data();
    if (!StoreTestAppend(doc, l.text, (uint16_t)l.end, RowsOfLine(doc, t, (int)l.text.size())))
      return false;
    bytes += (uint32_t)FileByteCount(t, (int)l.text.size()) + (l.end == 0 ? 2 : l.end == 1 ? 1 : 0);
  }
  doc->bytesInMemory = bytes;
  return true;
}

// The row and offset of an index of a line.
inline void RowOfIndex(Document *doc, int32_t line, int32_t index, int32_t *row, int32_t *offset) {
  int32_t first = LineToRow(doc, line), k = 0;
  *offset = IndexToRowOffset(doc, index, first, &k);
  *row = first + k;
}

inline void PlaceCursor(Document *doc, int32_t line, int32_t index) {
  CursorToLineIndex(doc, line, index);
}

inline void PlaceAnchor(Document *doc, int32_t line, int32_t index) {
  RowOfIndex(doc, line, index, &doc->anchorRow, &doc->anchorOffset);
  RowInfo ri;
  GetRows(doc, doc->anchorRow, 1, &ri, nullptr);
  doc->anchorColumn = ColumnOfOffset(doc, &ri, doc->anchorOffset);
}

// The cursor as line and index.
inline void CursorAt(Document *doc, int32_t *line, int32_t *index) {
  RowInfo ri;
  *line = -1;
  *index = -1;
  if (!GetRows(doc, doc->cursorRow, 1, &ri, nullptr) || !ri.text) return;
  *line = ri.line;
  *index = OffsetToIndex(doc->cursorOffsetInRow, &ri);
}

// Bytes of the character at i (double-byte aware, as the store reads text).
inline int MCharSize(const std::string &s, size_t i) {
  return CharSizeAt((const uint8_t *)s.data(), (int)s.size(), (int)i);
}

// Character starts of a line text, and its end.
inline std::vector<int> CharStarts(const std::string &s) {
  std::vector<int> v;
  for (size_t i = 0; i < s.size(); i += (size_t)MCharSize(s, i)) v.push_back((int)i);
  v.push_back((int)s.size());
  return v;
}

// Rows never start inside a double-byte character.
inline ::testing::AssertionResult RowsOnCharStarts(Document *doc) {
  for (int32_t row = 0; row < (int32_t)doc->totalRows; row++) {
    RowInfo ri;
    if (!GetRows(doc, row, 1, &ri, nullptr) || !ri.text)
      return ::testing::AssertionFailure() << "row " << row << " unreadable";
    int32_t at = (int32_t)(ri.text - RecText(ri.record));
    if (CharKindAt(RecText(ri.record), at) == 2)
      return ::testing::AssertionFailure() << "row " << row << " starts inside a character";
  }
  return ::testing::AssertionSuccess();
}

#endif
