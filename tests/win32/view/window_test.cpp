// Document windows in this process, over a real frame and MDI client: the
// slot in window word 0, second views closing either way, the last window
// freeing the text, buffers keeping theirs, the offer to delete an empty
// file, characters through the main loop's filter (a lead byte waiting
// for its trail byte) typed into the text, and a click while the resident
// list has the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/commands/cmdhost.h"
#include "editor/store/document.h"
#include "editor/store/openfile.h"
#include "editor/store/saveload.h"
#include "editor/view/frame.h"
#include "editor/view/medit.h"
#include "editor/view/win32/view.h"
#include "lib/ask.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

HINSTANCE AppInstance;  // WinMain's in the program

extern int32_t Delete0ByteFile;

namespace {

WindowRef ActiveWindow() { return AsWindowRef(ActiveDocumentWindow); }
WindowRef Client() { return AsWindowRef(MdiClientWindow); }
int FrameOrClient(WindowRef w) {
  return w && (AsHwnd(w) == FrameWindow || AsHwnd(w) == MdiClientWindow);
}
int FrameThere() { return FrameWindow != nullptr; }
int WindowThere(WindowRef w) { return w && IsWindow(AsHwnd(w)); }

void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) continue;
    if (!MainLoopFilter(&m)) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// One character through the filter as the main loop hands it over.
bool Filter(HWND w, int c) {
  MSG m = {};
  m.hwnd = w;
  m.message = WM_CHAR;
  m.wParam = (WPARAM)c;
  m.lParam = 1;
  return MainLoopFilter(&m) != 0;
}

bool FileExists(const std::string &path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Line(Document *doc, int i) {
  auto lines = StoreTestLines(doc);
  return i < (int)lines.size() ? lines[i].text : "<none>";
}

struct DocumentWindowTest : ::testing::Test {
  static void SetUpTestSuite() {
    AppInstance = GetModuleHandleA(nullptr);
    ASSERT_EQ(1, FrameRegisterClass(AppInstance));
    ASSERT_EQ(1, DocumentWindowRegisterClass());
    BuildPrintableKeyTable();
  }
  void SetUp() override {
    dir = TestTempDir("docwindow");
    StoreTestUp(160);
    StoreTestLoaderUp();
    Delete0ByteFile = 0;
    CommandHost h = {};
    h.activeDocWindow = ActiveWindow;
    h.mdiClient = Client;
    h.isFrameOrClient = FrameOrClient;
    h.frameExists = FrameThere;
    h.isWindow = WindowThere;
    DocumentWindowServices(&h);
    SetCommandHost(&h);
    ScriptAnswers({});
    ASSERT_EQ(1, FrameCreate());
    ShowWindow(FrameWindow, SW_SHOWNORMAL);
    SetWindowPos(FrameWindow, nullptr, 50, 50, 640, 480, SWP_NOZORDER);
  }
  void TearDown() override {
    FrameDestroy();
    Pump();
    SetCommandHost(nullptr);
    OpenFileHook = OpenFileHooks();
    for (Document &d : DocumentTable) {
      if (d.fileHandle > 0) WClose(d.fileHandle);
      d.fileHandle = BV_NO_FILE;
    }
    StoreTestDown();
    FreeReadBuffers();
    ClearAskScript();
  }
  std::string put(const char *name, const std::string &bytes) {
    std::string p = dir + "/" + name;
    WriteWholeFile(p, bytes);
    return p;
  }
  HWND window(int slot) { return AsHwnd(DocumentTable[slot].firstWindow); }
  void close(HWND w) {
    SendMessageA(w, WM_CLOSE, 0, 0);
    Pump();
  }
  std::string dir;
};

TEST_F(DocumentWindowTest, SlotWordAndSecondViews) {
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put("a.txt", "one\r\ntwo\r\n").c_str(), OPENDOC_FILE, -1));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put("b.txt", "x\r\n").c_str(), OPENDOC_FILE, -1));
  Pump();
  Document &a = DocumentTable[0];
  HWND first = window(0);
  ASSERT_TRUE(IsWindow(first));
  EXPECT_EQ(0, GetWindowWord(first, 0));
  EXPECT_EQ(1, GetWindowWord(window(1), 0));
  EXPECT_EQ(MdiClientWindow, GetParent(first));
  EXPECT_EQ(&a, ViewWindow(first));
  EXPECT_EQ(nullptr, ViewWindow(FrameWindow));
  EXPECT_EQ(window(1), ActiveDocumentWindow);  // the last one opened
  EXPECT_GE(a.windowRows, 1);

  // A second view: its window carries the same slot; closing it keeps the document.
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));
  ASSERT_EQ(&a, ViewWindow(first));  // the record serves the first pane: its "second" is the new one
  HWND second = AsHwnd(a.secondWindow);
  ASSERT_TRUE(IsWindow(second));
  EXPECT_EQ(0, GetWindowWord(second, 0));
  EXPECT_EQ(3, CountOpenViews());
  EXPECT_EQ(OPENDOC_FAILED, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));
  close(second);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(nullptr, a.secondView);
  EXPECT_EQ(AsWindowRef(first), a.firstWindow);
  EXPECT_NE(nullptr, a.blocks);

  // With a second view, closing the first window hands the document over.
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));
  ASSERT_EQ(&a, ViewWindow(first));
  second = AsHwnd(a.secondWindow);
  close(first);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ(AsWindowRef(second), a.firstWindow);
  EXPECT_EQ(nullptr, a.secondWindow);
  EXPECT_EQ(nullptr, a.secondView);
  EXPECT_EQ("one", Line(&a, 0));

  // The last window of a document frees its text and its slot.
  close(second);
  EXPECT_EQ(nullptr, a.firstWindow);
  EXPECT_EQ(nullptr, a.blocks);
  EXPECT_EQ(BV_NO_FILE, a.fileHandle);
  EXPECT_EQ(nullptr, a.undo);
  EXPECT_EQ(39, CountFreeDocSlots(nullptr));
  EXPECT_EQ(-1, FindDocByPath((dir + "/a.txt").c_str()));
}

TEST_F(DocumentWindowTest, BuffersKeepTheirTextAndEmptyFilesAreOffered) {
  Document &cut = DocumentTable[DOC_CUT_SLOT];
  ASSERT_TRUE(StoreTestFill(&cut, {"cut text"}, "cut"));
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow("cut", OPENDOC_CUT, 0));
  HWND w = window(DOC_CUT_SLOT);
  ASSERT_TRUE(IsWindow(w));
  EXPECT_EQ(DOC_CUT_SLOT, GetWindowWord(w, 0));
  Delete0ByteFile = 1;
  close(w);
  EXPECT_EQ(DOC_BUFFER_NO_WINDOW, cut.firstWindow);
  EXPECT_EQ("cut text", Line(&cut, 0));
  EXPECT_EQ(0, AskedCount(""));  // never offered for a buffer

  // An empty file: kept without the setting; offered and deleted with it.
  std::string empty = put("empty.txt", "");
  Delete0ByteFile = 0;
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(empty.c_str(), OPENDOC_FILE, -1));
  close(window(0));
  EXPECT_EQ(0, AskedCount(""));
  EXPECT_TRUE(FileExists(empty));

  Delete0ByteFile = 1;
  ScriptAnswers({ANSWER_NO, ANSWER_YES});
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(empty.c_str(), OPENDOC_FILE, -1));
  close(window(0));
  EXPECT_EQ(1, AskedCount("０バイト"));
  EXPECT_TRUE(FileExists(empty));  // No keeps it
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(empty.c_str(), OPENDOC_FILE, -1));
  close(window(0));
  EXPECT_EQ(2, AskedCount("０バイト"));
  EXPECT_FALSE(FileExists(empty));

  // A file with text is never offered.
  std::string full = put("full.txt", "x\r\n");
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(full.c_str(), OPENDOC_FILE, -1));
  close(window(0));
  EXPECT_EQ(2, AskedCount(""));
  EXPECT_TRUE(FileExists(full));
}

TEST_F(DocumentWindowTest, CharactersThroughTheFilterAreTyped) {
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put("t.txt", "x\r\n").c_str(), OPENDOC_FILE, -1));
  Pump();
  Document &doc = DocumentTable[0];
  HWND w = window(0);
  ASSERT_EQ(w, ActiveDocumentWindow);

  EXPECT_FALSE(Filter(w, 'a'));  // taken by the filter
  EXPECT_EQ("ax", Line(&doc, 0));
  // "あ" (82 A0): the lead byte waits, then both bytes go in as one character.
  EXPECT_FALSE(Filter(w, 0x82));
  EXPECT_EQ("ax", Line(&doc, 0));
  EXPECT_FALSE(Filter(w, 0xA0));
  EXPECT_EQ("a\x82\xA0x", Line(&doc, 0));
  // A lead byte for the frame waits too; its pair goes to no document.
  EXPECT_FALSE(Filter(FrameWindow, 0x82));
  EXPECT_FALSE(Filter(FrameWindow, 0xA0));
  EXPECT_EQ("a\x82\xA0x", Line(&doc, 0));
  // A whole double-byte character in one message.
  EXPECT_FALSE(Filter(w, 0x82A2));
  EXPECT_EQ("a\x82\xA0\x82\xA2x", Line(&doc, 0));
  EXPECT_EQ(1, doc.modified);

  // Characters for a window that is not the active document go on.
  HWND other = CreateWindowA("STATIC", "", WS_CHILD, 0, 0, 1, 1, FrameWindow, nullptr,
                             AppInstance, nullptr);
  EXPECT_TRUE(Filter(other, 'b'));
  EXPECT_EQ("a\x82\xA0\x82\xA2x", Line(&doc, 0));
  DestroyWindow(other);
}

// A click into a document window while the resident list's list box holds
// the focus: the frame takes the focus (and hands it on to the active
// document, as the MDI frame does) and the click is eaten.  A click the
// frame is asked about then (the documents' client area) activates it.
TEST_F(DocumentWindowTest, AClickWhileTheResidentListHasTheFocusGivesItToTheFrame) {
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(put("a.txt", "one\r\n").c_str(), OPENDOC_FILE, -1));
  Pump();
  HWND w = window(0);
  HWND panel = FindWindowExA(FrameWindow, nullptr, "BVWclassListP", nullptr);
  ASSERT_NE(nullptr, panel);
  HWND list = GetWindow(panel, GW_CHILD);
  ASSERT_NE(nullptr, list);
  ShowWindow(panel, SW_SHOW);
  SetFocus(list);
  ASSERT_EQ(list, GetFocus());
  EXPECT_EQ(MA_ACTIVATE, SendMessageA(FrameWindow, WM_MOUSEACTIVATE, (WPARAM)FrameWindow,
                                      MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  EXPECT_EQ(MA_ACTIVATEANDEAT,
            SendMessageA(w, WM_MOUSEACTIVATE, (WPARAM)FrameWindow, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)));
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == FrameWindow || focus == w) << focus;
}

}  // namespace
