// Tests of the document slots and of opening documents into windows, over a
// stand-in window layer: the lowest free slot, a second open of a file
// raising its window without reading again, the 41st file, type 1 on a
// missing file, the codes the types ask for, second views, buffers, a window
// that fails to come (the slot freed again), and the slot queries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/document.h"
#include "editor/store/openfile.h"
#include "editor/store/recent.h"
#include "editor/store/rows.h"
#include "editor/store/saveload.h"
#include "lib/ask.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// The stand-in window layer: windows are numbers, creation records the
// window in the document the way the document window's creation does.
struct Windows {
  int next = 0x100;
  bool fail = false;
  std::vector<int> created;  // slots, in order
  std::vector<WindowRef> raised;
  int stale = 0, fonts = 0, opened = 0;
  int32_t placement = -1;  // left of the last placement given, -1 none
} win;

WindowRef createWindow(Document *doc, int slot, int type, const int32_t *placement) {
  win.placement = placement ? placement[0] : -1;
  if (win.fail) return nullptr;
  WindowRef w = (WindowRef)(intptr_t)win.next++;
  if (type == OPENDOC_SECOND_VIEW)
    doc->secondWindow = w;
  else
    doc->firstWindow = w;
  win.created.push_back(slot);
  return w;
}
int32_t restoreCursor, restoreChildWindow;  // the settings the tests point at
std::vector<int32_t> gotoLines;
void gotoLine(Document *, int32_t line, int32_t, unsigned) { gotoLines.push_back(line); }

void raiseWindow(WindowRef w) { win.raised.push_back(w); }
void markStale() { win.stale++; }
void recreateFont(Document *) { win.fonts++; }
void windowOpened(Document *, WindowRef, int) { win.opened++; }

class OpenFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("openfile");
    StoreTestUp(160);
    StoreTestLoaderUp();
    win = Windows();
    gotoLines.clear();
    restoreCursor = restoreChildWindow = 1;
    RestoreCursorSetting = &restoreCursor;
    RestoreChildWindowSetting = &restoreChildWindow;
    OpenFileHook = OpenFileHooks();
    OpenFileHook.createWindow = createWindow;
    OpenFileHook.raiseWindow = raiseWindow;
    OpenFileHook.markResidentListStale = markStale;
    OpenFileHook.recreateFont = recreateFont;
    OpenFileHook.windowOpened = windowOpened;
    ScriptAnswers({});
  }
  void TearDown() override {
    for (Document &d : DocumentTable) {
      if (d.fileHandle > 0) WClose(d.fileHandle);
      d.fileHandle = BV_NO_FILE;
      std::free(d.secondView);
      d.secondView = nullptr;
    }
    StoreTestDown();
    FreeReadBuffers();
    ClearAskScript();
    OpenFileHook = OpenFileHooks();
    RestoreCursorSetting = RestoreChildWindowSetting = nullptr;
  }
  std::string put(const char *name, const std::string &bytes) {
    std::string p = dir + "/" + name;
    WriteWholeFile(p, bytes);
    return p;
  }
  std::string dir;
};

TEST_F(OpenFileTest, FilesTakeTheLowestFreeSlotAndASecondOpenRaisesTheWindow) {
  std::string a = put("a.txt", "one\r\ntwo\r\n"), b = put("b.txt", "x\r\n");
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(a.c_str(), OPENDOC_FILE, -1));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(b.c_str(), OPENDOC_FILE, -1));
  EXPECT_EQ((std::vector<int>{0, 1}), win.created);
  EXPECT_EQ(2, win.opened);
  EXPECT_EQ(2, CountOpenWindows());
  EXPECT_EQ(38, CountFreeDocSlots(nullptr));
  EXPECT_GT(DocumentTable[0].totalRows, 0u);  // the first part is read

  // Opened again (in another letter case): raised, not read into a slot.
  std::string upper = a;
  upper.replace(upper.size() - 5, 5, "A.TXT");
  uint32_t rows = DocumentTable[0].totalRows;
  EXPECT_EQ(OPENDOC_OK, OpenDocWindow(upper.c_str(), OPENDOC_FILE, -1));
  EXPECT_EQ(2u, win.created.size());
  ASSERT_EQ(1u, win.raised.size());
  EXPECT_EQ(DocumentTable[0].firstWindow, win.raised[0]);
  EXPECT_EQ(rows, DocumentTable[0].totalRows);
  EXPECT_EQ(0, FindDocByPath(upper.c_str()));
  EXPECT_EQ(-1, FindDocByPath((dir + "/c.txt").c_str()));

  // A closed slot is taken again first.
  BlockTableFree(&DocumentTable[0]);
  WClose(DocumentTable[0].fileHandle);
  DocumentTable[0].fileHandle = BV_NO_FILE;
  DocumentTable[0].firstWindow = nullptr;
  int lowest;
  EXPECT_EQ(39, CountFreeDocSlots(&lowest));
  EXPECT_EQ(0, lowest);
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow((dir + "/new.txt").c_str(), OPENDOC_FILE, -1));
  EXPECT_EQ(0, win.created.back());
  EXPECT_EQ(4, win.stale);  // every call marks the resident list
}

// Opening a file beside the temporary files of a save that never finished
// names them (with their folder) once; the file opens all the same.
TEST_F(OpenFileTest, LeftoversOfAnUnfinishedSaveAreNamedOnOpening) {
  std::string a = put("a.txt", "one\r\n");
  std::string left = put("~~BVW01F.$$$", "half of a text");
  const char NOTICE[] = "前に終わらなかった保存の一時ファイル";
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(a.c_str(), OPENDOC_FILE, -1));
  ASSERT_EQ(1, AskedCount(NOTICE));
  std::string shown;
  for (const std::string &q : AskedQuestions())
    if (q.find(NOTICE) != std::string::npos) shown = q;
  EXPECT_NE(shown.find(left), std::string::npos) << shown;
  EXPECT_NE(shown.find("14"), std::string::npos) << shown;  // its size
  std::string b = put("b.txt", "two\r\n");
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(b.c_str(), OPENDOC_FILE, -1));
  EXPECT_EQ(1, AskedCount(NOTICE)) << "named once";
  EXPECT_EQ("half of a text", ReadWholeFile(left));  // left for the user to decide

  // Many at once: five to a notice, the rest at the next opening.
  for (int i = 0; i < 7; i++) put(("~~BVW10" + std::to_string(i) + ".$$$").c_str(), "x");
  ClearAskScript();
  ScriptAnswers({});
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put("c.txt", "3\r\n").c_str(), OPENDOC_FILE, -1));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put("d.txt", "4\r\n").c_str(), OPENDOC_FILE, -1));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put("e.txt", "5\r\n").c_str(), OPENDOC_FILE, -1));
  ASSERT_EQ(2, AskedCount(NOTICE));
  std::string both = AskedQuestions()[0] + AskedQuestions()[1];
  for (int i = 0; i < 7; i++)
    EXPECT_NE(both.find("~~BVW10" + std::to_string(i) + ".$$$"), std::string::npos) << i;
}

TEST_F(OpenFileTest, TheFortyFirstFileFindsNoSlot) {
  for (int i = 0; i < DOC_FILE_SLOTS; i++) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.txt", i);
    ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put(name, "x\r\n").c_str(), OPENDOC_FILE, -1)) << i;
  }
  int lowest = 7;
  EXPECT_EQ(0, CountFreeDocSlots(&lowest));
  EXPECT_EQ(-1, lowest);
  EXPECT_EQ(OPENDOC_NO_SLOT, OpenDocWindow(put("last.txt", "x\r\n").c_str(), OPENDOC_FILE, -1));
  // Untitled documents need a slot too.
  EXPECT_EQ(OPENDOC_NO_SLOT, OpenDocWindow(UntitledName, OPENDOC_SJIS, -1));
  EXPECT_EQ(40u, win.created.size());
}

TEST_F(OpenFileTest, TypesChooseTheCodeAndType1NeedsTheFile) {
  // "あ" in EUC-JP is A4 A2; read as Shift-JIS those bytes are two kana.
  std::string euc = put("e.txt", "\xA4\xA2\r\n");
  std::string sjis = put("s.txt", "\x82\xA0\r\n");
  EXPECT_EQ(OPENDOC_MISSING, OpenDocWindow((dir + "/none.txt").c_str(), OPENDOC_EXISTING, -1));
  EXPECT_TRUE(win.created.empty());
  EXPECT_EQ(40, CountFreeDocSlots(nullptr));

  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(euc.c_str(), OPENDOC_EUC, -1));
  EXPECT_EQ(DOC_CODE_EUC, DocumentTable[0].code);
  EXPECT_EQ("\x82\xA0", StoreTestLines(&DocumentTable[0])[0].text);
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(sjis.c_str(), OPENDOC_EXISTING, -1));
  EXPECT_EQ(DOC_CODE_SJIS, DocumentTable[1].code);

  // Two untitled documents are two documents.
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(UntitledName, OPENDOC_SJIS, -1));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(UntitledName, OPENDOC_SJIS, -1));
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), win.created);
  EXPECT_STREQ(UntitledName, DocumentTable[3].name);
  EXPECT_TRUE(DocumentTable[3].newFile);
  EXPECT_TRUE(win.raised.empty());
}

TEST_F(OpenFileTest, AWindowThatDoesNotComeFreesTheSlot) {
  std::string a = put("a.txt", "one\r\n");
  win.fail = true;
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(a.c_str(), OPENDOC_FILE, -1));
  const Document &d = DocumentTable[0];
  EXPECT_EQ(nullptr, d.firstWindow);
  EXPECT_EQ(nullptr, d.blocks);
  EXPECT_EQ(BV_NO_FILE, d.fileHandle);
  EXPECT_EQ(nullptr, d.undo);
  EXPECT_EQ(40, CountFreeDocSlots(nullptr));
  EXPECT_EQ(0, win.opened);
  win.fail = false;
  EXPECT_EQ(OPENDOC_OK, OpenDocWindow(a.c_str(), OPENDOC_FILE, -1));
  EXPECT_EQ(0, win.created.back());
}

TEST_F(OpenFileTest, SecondViewsAndBuffers) {
  std::string a = put("a.txt", "one\r\n");
  // No document in the slot, or a slot out of range.
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 43));
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, -1));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(a.c_str(), OPENDOC_FILE, -1));
  Document &d = DocumentTable[0];

  // A second window that fails leaves no second view behind.
  win.fail = true;
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));
  EXPECT_EQ(nullptr, d.secondView);
  EXPECT_NE(nullptr, d.firstWindow);
  EXPECT_NE(nullptr, d.blocks);  // the document stays open
  win.fail = false;

  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));
  ASSERT_NE(nullptr, d.secondView);
  EXPECT_EQ(d.blocks, d.secondView->blocks);  // a copy, sharing the text
  EXPECT_EQ(1, CountOpenWindows());
  EXPECT_EQ(2, CountOpenViews());
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));

  // A buffer without a window gets its font and a window; with one it is raised.
  Document &cut = DocumentTable[DOC_CUT_SLOT];
  ASSERT_TRUE(StoreTestFill(&cut, {"cut"}, "cut"));  // sets the no-window mark
  EXPECT_EQ(1, CountOpenWindows());
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(nullptr, OPENDOC_CUT, 0));
  EXPECT_EQ(1, win.fonts);
  EXPECT_EQ(DOC_CUT_SLOT, win.created.back());
  EXPECT_EQ(OPENDOC_OK, OpenDocWindow(nullptr, OPENDOC_CUT, 0));
  EXPECT_EQ(1, win.fonts);
  ASSERT_EQ(1u, win.raised.size());
  EXPECT_EQ(cut.firstWindow, win.raised[0]);
  EXPECT_EQ(2, CountOpenWindows());
  EXPECT_EQ(3, CountOpenViews());
  EXPECT_EQ(40 - 1, CountFreeDocSlots(nullptr));  // buffers are not file slots

  // A buffer whose window fails keeps its text.
  Document &box = DocumentTable[DOC_BOX_CUT_SLOT];
  ASSERT_TRUE(StoreTestFill(&box, {"box"}, "box"));
  win.fail = true;
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(nullptr, OPENDOC_BOX_CUT, 0));
  EXPECT_NE(nullptr, box.blocks);
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow("x", 8, 0));  // no such type

  // The line-delete buffer is slot 42.
  win.fail = false;
  ASSERT_TRUE(StoreTestFill(&DocumentTable[DOC_LINE_DEL_SLOT], {"line"}, "del"));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow("行削除バッファ", OPENDOC_LINE_DEL, 0));
  EXPECT_EQ(DOC_LINE_DEL_SLOT, win.created.back());
}

// A recent-file entry for path: top line 2, cursor line 4 at offset 3,
// last edit line 1, jumps 0 and 3, marks 1, 5 and 50, placed at left 11.
RecentFile Remembered(const std::string &path) {
  RecentFile e = {};
  e.left = 11;
  e.top = 12;
  e.width = 300;
  e.height = 200;
  e.topLine = 2;
  e.cursorLine = 4;
  e.cursorOffset = 3;
  e.lastEditLine = 1;
  for (int32_t &j : e.jumpList) j = -1;
  e.jumpList[0] = 0;
  e.jumpList[1] = 3;
  for (int32_t &m : e.marks) m = -1;
  e.marks[0] = 1;
  e.marks[1] = 5;
  e.marks[2] = 50;
  std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
  return e;
}

std::vector<int> MarkedLines(Document *doc) {
  std::vector<int> out;
  auto lines = StoreTestLines(doc);
  for (size_t i = 0; i < lines.size(); i++)
    if (lines[i].flags & LINE_MARKED) out.push_back((int)i);
  return out;
}

std::string TenLines() {
  std::string text;
  for (int i = 0; i < 10; i++) text += "ab\x82\xA0" "cd\r\n";  // "abあcd"
  return text;
}

TEST_F(OpenFileTest, ARememberedFileOpensWhereItStood) {
  std::string a = put("a.txt", TenLines());
  ASSERT_NE(nullptr, RecentFiles);
  RecentFiles[0] = Remembered(a);
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(a.c_str(), OPENDOC_FILE, -1));
  Document &d = DocumentTable[0];
  EXPECT_EQ(11, win.placement);
  EXPECT_EQ(2, d.topRow);
  EXPECT_EQ(4, d.cursorRow);
  EXPECT_EQ(2, d.cursorOffsetInRow);  // offset 3 is inside "あ": moved back
  EXPECT_EQ(-1, d.wantedColumn);
  EXPECT_EQ(1, d.lastEditLine);
  EXPECT_EQ(0, d.jumpList[0]);
  EXPECT_EQ(3, d.jumpList[1]);
  EXPECT_EQ(-1, d.jumpList[2]);
  EXPECT_EQ((std::vector<int>{1, 5}), MarkedLines(&d));  // 50 is past the end
  EXPECT_EQ(0, d.markChangeCounter);
  EXPECT_TRUE(gotoLines.empty());
}

TEST_F(OpenFileTest, ARequestedLineOrNoSettingsLeaveTheCursor) {
  StoreHook.gotoLine = gotoLine;
  std::string a = put("a.txt", TenLines()), b = put("b.txt", TenLines());
  RecentFiles[0] = Remembered(a);
  RecentFiles[1] = Remembered(b);
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(a.c_str(), OPENDOC_FILE, 7));
  Document &d = DocumentTable[0];
  EXPECT_EQ((std::vector<int32_t>{7}), gotoLines);
  EXPECT_EQ(0, d.topRow);
  EXPECT_EQ(0, d.cursorRow);
  EXPECT_EQ(0, d.cursorOffsetInRow);
  EXPECT_EQ(3, d.jumpList[1]);  // the jump list and the marks still come back
  EXPECT_EQ((std::vector<int>{1, 5}), MarkedLines(&d));

  // Without RestoreCursor and RestoreChildWindow: default place, no cursor.
  restoreCursor = restoreChildWindow = 0;
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(b.c_str(), OPENDOC_FILE, -1));
  Document &e = DocumentTable[1];
  EXPECT_EQ(-1, win.placement);
  EXPECT_EQ(0, e.topRow);
  EXPECT_EQ(0, e.cursorRow);
  EXPECT_EQ((std::vector<int>{1, 5}), MarkedLines(&e));
  EXPECT_EQ(1u, gotoLines.size());
}

TEST_F(OpenFileTest, ACursorPastTheEndOfAShrunkFileGoesToTheLastLine) {
  std::string a = put("a.txt", "one\r\ntwo\r\nthree\r\n");
  RecentFile e = Remembered(a);
  e.topLine = 90;
  e.cursorLine = 100;
  e.cursorOffset = 2;
  RecentFiles[0] = e;
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(a.c_str(), OPENDOC_FILE, -1));
  Document &d = DocumentTable[0];
  int32_t last = DocLineCount(&d) - 1;  // the empty line after the last line end
  EXPECT_EQ(LineToRow(&d, last), d.cursorRow);
  EXPECT_EQ(LineToRow(&d, last), d.topRow);
  EXPECT_EQ(0, d.cursorOffsetInRow);
  EXPECT_EQ((std::vector<int>{1}), MarkedLines(&d));
}

TEST(ComparePathNames, CaseOnlyForSingleByteLetters) {
  static const struct {
    const char *id, *a, *b;
    bool equal;
  } cases[] = {
      {"same", "C:/a/b.txt", "C:/a/b.txt", true},
      {"letter case", "c:/Dir/File.TXT", "C:/dir/file.txt", true},
      {"prefix", "C:/a/b", "C:/a/b.txt", false},
      {"longer", "C:/a/b.txt", "C:/a/b", false},
      {"double-byte exact", "C:/\x82\x60.txt", "C:/\x82\x60.txt", true},
      // Ａ (82 60) and ａ (82 81) are two characters, never folded.
      {"double-byte no case", "C:/\x82\x60.txt", "C:/\x82\x81.txt", false},
      // 表 (95 5C): its trail byte is '\' and must not fold or match alone.
      {"trail 0x5C", "C:/\x95\x5C", "C:/\x95/", false},
      {"trail letter", "C:/\x83\x61", "C:/\x83\x41", false},  // trail 'a' vs 'A'
      {"empty", "", "", true},
      {"lead byte at the end", "C:/\x82", "C:/\x82", true},
      {"pair cut short", "C:/\x82\x60", "C:/\x82", false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.equal, ComparePathNames(c.a, c.b) == 0) << c.id;
    EXPECT_EQ(c.equal, ComparePathNames(c.b, c.a) == 0) << c.id;
  }
}

}  // namespace
