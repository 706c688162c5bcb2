// The mouse in document windows end to end, with the real pointer (xdotool):
// a click places the cursor at the clicked column of a Japanese line (never
// inside a double-byte character); a drag selects; the wheel scrolls; a
// selection dragged to another line moves there and Undo puts it back; a
// text another program drops through OLE is inserted at the drop point.
// The cursor's place is read back by typing a marker and saving.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";
const int kFileSave = 1003, kUndo = 1301, kBlockCut = 1103;  // command ids

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

// The text area's geometry in screen coordinates, measured from the caret.
struct Grid {
  int x0, y0;       // the first cell's left edge, a y inside the first row
  int cell, pitch;  // cell width, row pitch
  int X(int column, int quarter = 1) const { return x0 + column * cell + quarter * cell / 4; }
  int Y(int row) const { return y0 + row * pitch; }
};

bool CaretAt(HWND w, POINT *p) {
  RECT r;
  HWND owner = nullptr;
  for (int i = 0; i < 100; i++) {
    if (E2eCaret(w, &r, &owner) && owner == w) {
      p->x = r.left;
      p->y = r.top + 1;
      ClientToScreen(w, p);
      return true;
    }
    Sleep(100);
  }
  return false;
}

// Waits until the caret leaves `from`.
bool CaretMoved(HWND w, POINT from, POINT *to) {
  for (int i = 0; i < 100; i++) {
    if (CaretAt(w, to) && (to->x != from.x || to->y != from.y)) return true;
    Sleep(100);
  }
  return false;
}

// Cursor at the start of the document: one step right over an ASCII
// character and one row down give the cell and the pitch.
bool Measure(const E2eApp &app, HWND w, Grid *g) {
  POINT a, b, c;
  if (!CaretAt(w, &a)) return false;
  E2ePostKey(w, VK_DOWN);
  if (!CaretMoved(w, a, &b)) return false;
  E2ePostKey(w, VK_UP);  // (Home is WindowChange, not the line's start)
  E2eSettle(app);
  if (!CaretAt(w, &c) || c.x != a.x || c.y != a.y) return false;
  g->x0 = a.x;
  g->y0 = a.y;
  g->pitch = b.y - a.y;
  g->cell = E2eFixedFontWidth();
  return g->pitch > 0 && g->cell > 0;
}

struct Editor {
  E2eApp app;
  HWND doc = nullptr;
  std::string dir, file;
  Grid grid{};
};

// Starts the editor on one file whose first line is plain ASCII (the
// measuring line), with the profile's Mode settings.
bool Start(Editor *e, const char *name, const std::string &text, const std::string &mode = "",
           const std::string &options = "") {
  e->dir = E2eTestDir("e2e_mouse", name, "[Mode]\r\n" + mode);
  e->file = e->dir + "/t.txt";
  if (!E2eWriteFile(e->file, text)) return false;
  if (!E2eStart(&e->app, Exe(),
                E2eArg("-P" + e->dir + "/BVW.INI") + " -K " + options + E2eArg(e->file), kFrame,
                30000))
    return false;
  std::vector<HWND> docs = E2eWaitDocumentWindows(e->app.frame, 1, 15000);
  if (docs.size() != 1) return false;
  e->doc = docs[0];
  SetForegroundWindow(e->app.frame);
  E2eSettle(e->app);
  return Measure(e->app, e->doc, &e->grid);
}

// The caret's place on the screen (CaretAt's point) when the cursor stands
// at the start of the cell (column, row).
POINT CellCaret(const Grid &g, int column, int row) {
  return POINT{g.x0 + column * g.cell, g.y0 + row * g.pitch};
}

// Drags with the real pointer from the cell (column, row) to the point
// (x1, y1) and waits until the editor has taken the whole drag: the caret
// has left both the place it stood and the pressed cell (only a move with
// the button held takes it elsewhere) and no window holds the capture (the
// release is taken).  A message posted sooner would overtake the drag.
bool Drag(Editor *e, int column, int row, int x1, int y1) {
  POINT before, pressed = CellCaret(e->grid, column, row);
  if (!CaretAt(e->doc, &before) || !E2eXDrag(e->grid.X(column), e->grid.Y(row), x1, y1))
    return false;
  for (int i = 0; i < 200; i++) {
    POINT p;
    if (CaretAt(e->doc, &p) && !E2eCapture(e->doc) && (p.x != before.x || p.y != before.y) &&
        (p.x != pressed.x || p.y != pressed.y))
      return true;
    Sleep(100);
  }
  return false;
}

// Saves, and reads the file until `done` holds for it (or 20 s passed).
template <class Done>
std::string SaveUntil(Editor *e, Done done) {
  PostMessageA(e->app.frame, WM_COMMAND, kFileSave, 0);
  std::string text;
  for (int i = 0; i < 100 && !done(text = E2eReadFile(e->file)); i++) Sleep(200);
  return text;
}
std::string SaveAndRead(Editor *e, const std::string &want) {
  return SaveUntil(e, [&](const std::string &t) { return t == want; });
}
std::string SaveAndReadChanged(Editor *e, const std::string &before) {
  return SaveUntil(e, [&](const std::string &t) { return t != before; });
}

// n lines "line0" .. "line<n-1>", the one numbered `marked` with "@" in front.
std::string Numbered(int n, int marked = -1) {
  std::string text;
  for (int i = 0; i < n; i++) text += (i == marked ? "@line" : "line") + std::to_string(i) + "\r\n";
  return text;
}

// xdotool actions (a shell line of its own words) with the real pointer.
bool X(const std::string &actions) { return E2eRunUnix(("/usr/bin/xdotool " + actions).c_str(), 20000) == 0; }
std::string At(int x, int y) { return "mousemove " + std::to_string(x) + " " + std::to_string(y) + " "; }

void Close(Editor *e) {
  DWORD code = 99;
  EXPECT_TRUE(E2eClose(&e->app, 20000, &code));
}

// The other selections of the left button, each on a fresh line 1 and
// shown by the text that replaces or removes it: Shift+click extends from
// the cursor, a double click takes the word, a click in the line-number
// margin dragged down takes whole lines.
TEST(Mouse, ShiftClickDoubleClickAndLineSelections) {
  const std::string first = "abcdefgh\r\n", rest = "last one\r\nend\r\n";
  Editor e;
  E2eAppGuard guard{&e.app};
  ASSERT_TRUE(Start(&e, "kinds", first + "hello world\r\n" + rest));
  const Grid &g = e.grid;
  // Shift+click: from column 1 to column 5.
  ASSERT_TRUE(E2eXClick(g.X(1), g.Y(1)));
  E2eSettle(e.app);
  ASSERT_TRUE(X(At(g.X(5), g.Y(1)) + "keydown shift click 1 keyup shift"));
  E2eSettle(e.app);
  E2ePostChars(e.doc, "Z");
  std::string want = first + "hZ world\r\n" + rest;
  EXPECT_EQ(want, SaveAndRead(&e, want)) << "shift+click";
  // A double click inside "world".
  ASSERT_TRUE(X(At(g.X(5), g.Y(1)) + "click --repeat 2 --delay 80 1"));
  E2eSettle(e.app);
  E2ePostChars(e.doc, "W");
  want = first + "hZ W\r\n" + rest;
  EXPECT_EQ(want, SaveAndRead(&e, want)) << "double click";
  // From the margin of line 1 down to line 2: both lines, whole.
  int margin = g.x0 - g.cell;
  ASSERT_TRUE(E2eXDrag(margin, g.Y(1), margin, g.Y(2)));
  E2eSettle(e.app);
  PostMessageA(e.app.frame, WM_COMMAND, kBlockCut, 0);
  want = first + "end\r\n";
  EXPECT_EQ(want, SaveAndRead(&e, want)) << "line selection";
  Close(&e);
}

// A drag that stays inside its window (BVMODE 2000): it moves without OLE;
// Esc during it puts everything back; "C" makes it a copy.
TEST(Mouse, DragInsideTheWindowMovesCopiesAndEscapes) {
  const std::string text = "abcdefgh\r\nabcdef\r\nxy\r\n12345\r\n";
  const struct {
    const char *id, *key;
    std::string want;
  } cases[] = {
      {"moved", nullptr, "abcdefgh\r\naef\r\nxy\r\n12bcd345\r\n"},
      {"Esc puts it back", "Escape", text},
      {"C copies", "c", "abcdefgh\r\nabcdef\r\nxy\r\n12bcd345\r\n"},
  };
  for (const auto &c : cases) {
    Editor e;
    E2eAppGuard guard{&e.app};
    ASSERT_TRUE(Start(&e, "inside", text, "BVMODE=2000\r\n")) << c.id;
    const Grid &g = e.grid;
    ASSERT_TRUE(E2eXDrag(g.X(1), g.Y(1), g.X(4, 0), g.Y(1))) << c.id;
    E2eSettle(e.app);
    std::string key = c.key ? std::string("key ") + c.key + " sleep 0.3 " : "";
    ASSERT_TRUE(X(At(g.X(2), g.Y(1)) + "sleep 0.3 mousedown 1 sleep 0.3 " + At(g.X(2), g.Y(2)) + "sleep 0.3 " +
                  At(g.X(2, 0), g.Y(3)) + "sleep 0.3 " + key + "mouseup 1"))
        << c.id;
    E2eSettle(e.app);
    EXPECT_EQ(c.want, SaveAndRead(&e, c.want)) << c.id;
    Close(&e);
  }
}

// Two documents side by side: a selection of the first dragged into the
// second moves there (the text goes through the cut buffer).
TEST(Mouse, DragBetweenTwoWindowsMovesTheText) {
  const std::string a = "abcdefgh\r\nfrom here\r\n", b = "abcdefgh\r\nto \r\n";
  Editor e;
  E2eAppGuard guard{&e.app};
  e.dir = E2eTestDir("e2e_mouse", "twowin", "[Mode]\r\n");
  std::string fa = e.dir + "/a.txt", fb = e.dir + "/b.txt";
  ASSERT_TRUE(E2eWriteFile(fa, a) && E2eWriteFile(fb, b));
  ASSERT_TRUE(E2eStart(&e.app, Exe(),
                       E2eArg("-P" + e.dir + "/BVW.INI") + " -K " + E2eArg(fa) + " " + E2eArg(fb),
                       kFrame, 30000));
  std::vector<HWND> docs = E2eWaitDocumentWindows(e.app.frame, 2, 15000);
  ASSERT_EQ(2u, docs.size());
  HWND client = E2eFindChild(e.app.frame, "MDIClient");
  SendMessageA(client, WM_MDIRESTORE, (WPARAM)docs[0], 0);
  SendMessageA(client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  SetForegroundWindow(e.app.frame);
  E2eSettle(e.app);
  Grid grid[2];
  HWND win[2];
  for (int i = 0; i < 2; i++) {
    win[i] = docs[i];
    SendMessageA(client, WM_MDIACTIVATE, (WPARAM)win[i], 0);
    E2eSettle(e.app);
    ASSERT_TRUE(Measure(e.app, win[i], &grid[i])) << i;
  }
  char title[300] = "";
  GetWindowTextA(win[0], title, sizeof title);
  int from = std::string(title).find("a.txt") != std::string::npos ? 0 : 1, to = 1 - from;
  const Grid &g = grid[from], &h = grid[to];
  ASSERT_TRUE(E2eXDrag(g.X(0), g.Y(1), g.X(5, 0), g.Y(1)));  // "from "
  E2eSettle(e.app);
  ASSERT_TRUE(E2eXDrag(g.X(1), g.Y(1), h.X(3, 0), h.Y(1)));
  E2eSettle(e.app);
  const std::string wantA = "abcdefgh\r\nhere\r\n", wantB = "abcdefgh\r\nto from \r\n";
  for (int i : {from, to}) {
    SendMessageA(client, WM_MDIACTIVATE, (WPARAM)win[i], 0);
    E2eSettle(e.app);
    e.file = i == from ? fa : fb;
    EXPECT_EQ(i == from ? wantA : wantB, SaveAndRead(&e, i == from ? wantA : wantB)) << i;
  }
  E2eScreenshotPng((e.dir.substr(2) + "/twowin.png").c_str());
  Close(&e);
}

// Holding the button below the window scrolls on its own (one row every
// 50 ms at first); the release ends it and the selection covers more lines
// than the window shows.
TEST(Mouse, HeldBelowTheWindowAutoScrolls) {
  const std::string text = Numbered(300);
  Editor e;
  E2eAppGuard guard{&e.app};
  ASSERT_TRUE(Start(&e, "autoscroll", text));
  const Grid &g = e.grid;
  RECT r;
  GetClientRect(e.doc, &r);
  POINT bottom = {0, r.bottom};
  ClientToScreen(e.doc, &bottom);
  int shown = r.bottom / g.pitch;
  ASSERT_TRUE(X(At(g.X(0), g.Y(1)) + "sleep 0.3 mousedown 1 sleep 0.3 " + At(g.X(2), bottom.y + 20) +
                "sleep 1.5 mouseup 1"));
  E2eSettle(e.app);
  PostMessageA(e.app.frame, WM_COMMAND, kBlockCut, 0);
  E2eSettle(e.app);
  std::string saved = SaveAndReadChanged(&e, text);
  int lines = 0;
  for (char c : saved) lines += c == '\n';
  EXPECT_LT(lines, 300 - shown) << "removed " << 300 - lines << " lines, the window shows " << shown;
  EXPECT_EQ(0u, saved.find("line0\r\n")) << "the selection starts on line 1";
  EXPECT_NE(0u, saved.find("line0\r\nline1\r\n"));
  Close(&e);
}

// The middle button: a click starts the scrolling mode, the pointer held
// below the origin scrolls down, a second click ends it (typing works again).
TEST(Mouse, MiddleButtonScrollsUntilTheNextClick) {
  const std::string text = Numbered(300);
  Editor e;
  E2eAppGuard guard{&e.app};
  ASSERT_TRUE(Start(&e, "middle", text));
  const Grid &g = e.grid;
  ASSERT_TRUE(X(At(g.X(3), g.Y(3)) + "click 2 sleep 0.3 " + At(g.X(3), g.Y(3) + 80) + "sleep 1.5 " +
                At(g.X(3), g.Y(3)) + "sleep 0.5 click 2"));
  E2eSettle(e.app);
  E2ePostChars(e.doc, "@");
  std::string saved = SaveAndReadChanged(&e, text);
  size_t at = saved.find('@');
  ASSERT_NE(std::string::npos, at);
  EXPECT_GT(at, std::string("line0\r\nline1\r\nline2\r\n").size()) << "the view did not scroll";
  Close(&e);
}

// Line 1 "あい\tx": clicks on either half of い place the cursor before it,
// one in the tab after the tab's start; the marker shows where.
TEST(Mouse, ClickPlacesTheCursorOnACharacterStart) {
  const std::string head = "abcdefgh\r\n", tail = "\r\nlast\r\n";
  const std::string line = "\x82\xA0\x82\xA2\tx";
  Editor e;
  E2eAppGuard guard{&e.app};
  ASSERT_TRUE(Start(&e, "click", head + line + tail));
  const struct {
    const char *id;
    int column, quarter;
    std::string want;
  } cases[] = {
      {"second half of a kanji", 3, 3, "\x82\xA0#\x82\xA2\tx"},
      {"first half of a kanji", 2, 1, "\x82\xA0##\x82\xA2\tx"},
      {"the first kanji's second half", 1, 2, "#\x82\xA0##\x82\xA2\tx"},
  };
  std::string now = line;
  for (const auto &c : cases) {
    ASSERT_TRUE(E2eXClick(e.grid.X(c.column, c.quarter), e.grid.Y(1))) << c.id;
    E2eSettle(e.app);
    E2ePostChars(e.doc, "#");
    now = c.want;
    EXPECT_EQ(head + now + tail, SaveAndRead(&e, head + now + tail)) << c.id;
  }
  E2eScreenshotPng((e.dir.substr(2) + "/click.png").c_str());
  Close(&e);
}

// Dragging over "bcd" of line 1 selects it: a typed character replaces it.
TEST(Mouse, DragSelects) {
  Editor e;
  E2eAppGuard guard{&e.app};
  ASSERT_TRUE(Start(&e, "select", "abcdefgh\r\nabcdef\r\n\x82\xA0\x82\xA2\x82\xA4\r\n"));
  ASSERT_TRUE(Drag(&e, 1, 1, e.grid.X(4, 0), e.grid.Y(1)));
  E2ePostChars(e.doc, "Z");
  const std::string want1 = "abcdefgh\r\naZef\r\n\x82\xA0\x82\xA2\x82\xA4\r\n";
  EXPECT_EQ(want1, SaveAndRead(&e, want1));
  // Over Japanese text, a drag ending inside a character takes it whole.
  ASSERT_TRUE(Drag(&e, 0, 2, e.grid.X(3, 3), e.grid.Y(2)));
  E2ePostChars(e.doc, "Y");
  const std::string want2 = "abcdefgh\r\naZef\r\nY\x82\xA2\x82\xA4\r\n";
  EXPECT_EQ(want2, SaveAndRead(&e, want2));
  Close(&e);
}

// One notch of the wheel toward the user scrolls WheelScroll (3) rows; the
// cursor stays on the view's top row, where the marker goes.
TEST(Mouse, WheelScrollsThreeRows) {
  const std::string text = Numbered(80);
  Editor e;
  E2eAppGuard guard{&e.app};
  ASSERT_TRUE(Start(&e, "wheel", text, "WheelScroll=3\r\n"));
  ASSERT_TRUE(E2eRunUnix(("/usr/bin/xdotool mousemove " + std::to_string(e.grid.X(2)) + " " +
                          std::to_string(e.grid.Y(3)) + " click 5")
                             .c_str(),
                         10000) == 0);
  E2eSettle(e.app);
  E2ePostChars(e.doc, "@");
  EXPECT_EQ(Numbered(80, 3), SaveAndRead(&e, Numbered(80, 3)));
  Close(&e);
}

// "bcd" selected on line 1 and dragged to line 3 moves there; Undo puts
// the text back as it was.
TEST(Mouse, DraggedSelectionMovesAndUndoPutsItBack) {
  const std::string text = "abcdefgh\r\nabcdef\r\nxy\r\n12345\r\n";
  Editor e;
  E2eAppGuard guard{&e.app};
  ASSERT_TRUE(Start(&e, "move", text));
  ASSERT_TRUE(E2eXDrag(e.grid.X(1), e.grid.Y(1), e.grid.X(4, 0), e.grid.Y(1)));
  E2eSettle(e.app);
  ASSERT_TRUE(E2eXDrag(e.grid.X(2), e.grid.Y(1), e.grid.X(2, 0), e.grid.Y(3)));
  E2eSettle(e.app);
  const std::string moved = "abcdefgh\r\naef\r\nxy\r\n12bcd345\r\n";
  EXPECT_EQ(moved, SaveAndRead(&e, moved));
  E2eScreenshotPng((e.dir.substr(2) + "/moved.png").c_str());
  PostMessageA(e.app.frame, WM_COMMAND, kUndo, 0);
  E2eSettle(e.app);
  EXPECT_EQ(text, SaveAndRead(&e, text));
  Close(&e);
}

// Another process drags "DROP\0junk" (a NUL inside the block, no
// terminator of its own) onto line 2 between あ and い: "DROP" comes in
// there.  A read-only document refuses the drop (effect 0).
TEST(Mouse, TextDroppedFromAnotherProgramIsInserted) {
  const std::string text = "abcdefgh\r\nabc\r\n\x82\xA0\x82\xA2\r\n";
  const struct {
    const char *id, *options;
    DWORD effect;  // no Ctrl: a drop from elsewhere moves
  } cases[] = {
      {"inserted", "", 2},
      {"read-only", "-R ", 0},
  };
  for (const auto &c : cases) {
    Editor e;
    E2eAppGuard guard{&e.app};
    ASSERT_TRUE(Start(&e, "olesource", text, "", c.options)) << c.id;
    std::string cmd = E2eArg(E2eBuildPath("tests/e2e/e2e_olesource.exe")) + " " +
                      std::to_string(e.grid.X(2)) + " " + std::to_string(e.grid.Y(2)) +
                      " DROP\\0junk";
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 30000)) << c.id;
    DWORD effect = 99;
    GetExitCodeProcess(pi.hProcess, &effect);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_EQ(c.effect, effect) << c.id;
    E2eSettle(e.app);
    if (c.effect) {
      const std::string want = "abcdefgh\r\nabc\r\n\x82\xA0" "DROP\x82\xA2\r\n";
      EXPECT_EQ(want, SaveAndRead(&e, want)) << c.id;
    }
    Close(&e);
  }
}

}  // namespace
