// foldcheck -- the agreement of the two row-breaking modes, shared by the
// fold test and the fold fuzz target: counting the rows of a line must give
// the rows that stepping through it with FirstRowLength gives, every step
// must take at least one character and end on a character boundary.
#ifndef BV_TESTS_FOLDCHECK_H
#define BV_TESTS_FOLDCHECK_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/store/document.h"
#include "editor/store/fold.h"
#include "editor/store/sub.h"
#include "lib/wstr.h"

// Glyph widths for proportional folding: one width per first byte, a
// double-byte character takes the sum of its two bytes' widths.
inline uint8_t FoldCheckWidths[256];
inline int FoldCheckWidth(Document *, const uint8_t *t, int n) {
  int w = 0;
  for (int i = 0; i < n; i++) w += FoldCheckWidths[t[i]];
  return w;
}

// Start offsets of the characters of a line, as folding sees them.
inline std::vector<bool> FoldCheckStarts(const uint8_t *t, int n) {
  std::vector<bool> start((size_t)n + 1, false);
  bool jp = IsJapaneseMode();
  for (int i = 0; i < n;) {
    start[(size_t)i] = true;
    i += i + 1 < n && (IsSjisLead(t[i]) || (jp && t[i] == 0xFF)) ? 2 : 1;
  }
  start[(size_t)n] = true;
  return start;
}

// "" when the line folds consistently, else what went wrong.
inline std::string FoldCheckLine(Document *doc, const uint8_t *t, int n) {
  char msg[160];
  std::vector<bool> start = FoldCheckStarts(t, n);
  int rows = RowsOfLine(doc, t, n);
  if (n == 0) {
    if (rows != 1) return "empty line: rows " + std::to_string(rows);
    return "";
  }
  int steps = 0, at = 0;
  while (at < n) {
    int f = FirstRowLength(doc, t + at, n - at);
    if (f < 1 || f > n - at) {
      std::snprintf(msg, sizeof msg, "step %d at %d: length %d of %d", steps, at, f, n - at);
      return msg;
    }
    if (!start[(size_t)(at + f)]) {
      std::snprintf(msg, sizeof msg, "step %d at %d: cut at %d inside a character", steps, at,
                    at + f);
      return msg;
    }
    // Counting the rest gives one row less than counting from this row.
    if (at + f < n) {
      int here = RowsOfLine(doc, t + at, n - at), rest = RowsOfLine(doc, t + at + f, n - at - f);
      if (here != rest + 1) {
        std::snprintf(msg, sizeof msg, "at %d: rows %d but %d after the first row", at, here,
                      rest);
        return msg;
      }
    }
    at += f;
    steps++;
    if (steps > n) return "no end";
  }
  bool lineEndRow = doc->fixedCells && !doc->returnKinsoku;
  if (rows != steps && !(lineEndRow && rows == steps + 1)) {
    std::snprintf(msg, sizeof msg, "rows %d, steps %d", rows, steps);
    return msg;
  }
  return "";
}

#endif
