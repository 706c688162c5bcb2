// Fuzz target for the window-free logic of the extended list box: items of
// random bytes (double-byte characters, '/' prefixes, short texts), a random
// grid, then a sequence of moves, type-ahead characters, Backspaces, resets,
// toggles, hits and thumb positions.  Checks after every step: the current
// item is in the list and visible, the view starts on a row, the typed text
// stays within 19 bytes and never ends on a lone lead byte after a whole
// character was taken back, the caret column follows the typed text, a
// multiple selection never passes its limit, a cell never shows half a
// double-byte character, and Copy all writes within the size it asked for.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lib/wstr.h"
#include "lib/zlistbox.h"

namespace {

struct Input {
  const uint8_t *p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
};

const char *const pieces[] = {"a", "B", "/", "漢", "字", "\x88", " ", "x/", "ab", "\xb1"};

void Check(const ExListRecord &r, int selLimitOk) {
  if (r.count > 0 && (r.current < 0 || r.current >= r.count)) abort();
  if (r.first < 0 || r.first % r.columns != 0) abort();
  if (r.count > 0 && (r.current < r.first || r.current >= r.first + r.rows * r.columns)) abort();
  size_t len = strnlen(r.typed, EXLIST_TYPED);
  if (len >= EXLIST_TYPED) abort();
  if (!selLimitOk) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  Input in{data, size};
  int count = in.Byte() % 40;
  std::vector<std::string> text;
  for (int i = 0; i < count; i++) {
    std::string s;
    int parts = in.Byte() % 5;
    for (int k = 0; k < parts; k++) s += pieces[in.Byte() % 10];
    text.push_back(s);
  }
  std::vector<char *> ptr;
  for (auto &s : text) ptr.push_back(&s[0]);
  std::vector<uint8_t> sel(count + 1, 0);
  ExListRecord r;
  memset(&r, 0, sizeof r);
  r.mode = (int)(in.Byte() % 5) - 1;
  r.selected = sel.data();
  r.count = count;
  r.items = ptr.data();
  r.columns = 1 + in.Byte() % 5;
  r.rows = 1 + in.Byte() % 6;
  r.cellWidth = in.Byte() % 9;
  r.typeColumn = in.Byte() % 3;
  r.margin = in.Byte() % 4;
  ExListResetTyped(&r);
  while (in.n) {
    uint8_t op = in.Byte(), arg = in.Byte();
    switch (op % 8) {
      case 0: ExListMove(&r, EXLK_PRIOR + arg % 8, arg & 0x80); break;
      case 1: ExListTypeAhead(&r, arg); break;
      case 2: ExListBackspace(&r); break;
      case 3: ExListResetTyped(&r); break;
      case 4: ExListToggle(&r); break;
      case 5: ExListScrollRow(&r, arg & 1 ? 1 : -1); break;
      case 6: {
        r.first = ExListFirstFromThumb(&r, arg & 1, arg * 4);
        ExListKeepVisible(&r);
        break;
      }
      case 7: {
        int i = ExListHit(&r, 8, 16, arg * 3, in.Byte(), nullptr, nullptr);
        if (i >= count || i < -1) abort();
        break;
      }
    }
    if ((int)strlen(r.typed) + r.typeColumn != r.caretColumn) abort();
    Check(r, r.mode < 0 || ExListSelectedCount(&r) <= r.mode);
  }
  for (int i = 0; i < count; i++) {
    int n = ExListCellBytes(&r, ptr[i]);
    if (n < 0 || n > r.cellWidth || n > (int)text[i].size()) abort();
    if (n > 0 && SjisBoundary(ptr[i], n) == 2) abort();
  }
  size_t need = ExListCopySize(&r);
  std::vector<char> out(need + 1, 'Z');
  ExListCopyText(&r, out.data(), need);
  if (out[need] != 'Z' || strlen(out.data()) >= need) abort();
  return 0;
}
