// Cursor movement in real document windows over a frame and MDI client: the
// commands bound and dispatched to each pane of a split window act on that
// pane's cursor and top row, and closing the second pane while it is being
// served leaves the first pane its own values.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "editor/commands/cmdhost.h"
#include "editor/commands/commands.h"
#include "editor/commands/mode.h"
#include "editor/store/document.h"
#include "editor/store/openfile.h"
#include "editor/store/saveload.h"
#include "editor/view/frame.h"
#include "editor/view/move.h"
#include "editor/view/win32/move.h"
#include "editor/view/win32/view.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

HINSTANCE AppInstance;  // WinMain's in the program

namespace {

WindowRef ActiveWindow() { return AsWindowRef(ActiveDocumentWindow); }
WindowRef Client() { return AsWindowRef(MdiClientWindow); }
// The null test comes first because FrameWindow can itself be null, and a null reference would
// then count as the frame.
int FrameOrClient(WindowRef w) {
  return w && (AsHwnd(w) == FrameWindow || AsHwnd(w) == MdiClientWindow);
}
int FrameThere() { return FrameWindow != nullptr; }
int WindowThere(WindowRef w) { return w && IsWindow(AsHwnd(w)); }

// Empties the whole thread queue, dispatching as it goes. WM_QUIT is dropped and the loop carries
// on, so the quit message of a closed frame neither stops the draining nor stays behind for the
// next test.
void Pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) continue;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

struct MoveWindowTest : ::testing::Test {
  static void SetUpTestSuite() {
    AppInstance = GetModuleHandleA(nullptr);
    ASSERT_EQ(1, FrameRegisterClass(AppInstance));
    ASSERT_EQ(1, DocumentWindowRegisterClass());
  }
  void SetUp() override {
    dir = TestTempDir("movewindow");
    StoreTestUp(160);
    StoreTestLoaderUp();
    // The host starts zeroed and is completed by both service calls before SetCommandHost installs
    // it.
    CommandHost h = {};
    h.activeDocWindow = ActiveWindow;
    h.mdiClient = Client;
    h.isFrameOrClient = FrameOrClient;
    h.frameExists = FrameThere;
    h.isWindow = WindowThere;
    DocumentWindowServices(&h);
    MoveServices(&h);
    SetCommandHost(&h);
    MoveBindCommands();
    ScrollMargin = 0;
    ScrollMargin2 = 3;
    ASSERT_EQ(1, FrameCreate());
    ShowWindow(FrameWindow, SW_SHOWNORMAL);
    SetWindowPos(FrameWindow, nullptr, 50, 50, 640, 480, SWP_NOZORDER);
  }
  void TearDown() override {
    // The frame goes first, while the command host and store are still up, because closing its
    // windows and pumping their messages can still call into them.
    FrameDestroy();
    Pump();
    SetCommandHost(nullptr);
    MoveHook = MoveHooks();
    OpenFileHook = OpenFileHooks();
    for (Document &d : DocumentTable) {
      // Only handles above 0 are closed, but every slot is reset to BV_NO_FILE before the store is
      // taken down.
      if (d.fileHandle > 0) WClose(d.fileHandle);
      d.fileHandle = BV_NO_FILE;
    }
    StoreTestDown();
    FreeReadBuffers();
  }
  std::string dir;
};

TEST_F(MoveWindowTest, EachPaneMovesItsOwnCursor) {
  std::string text;
  for (int i = 0; i < 80; i++) text += "line " + std::to_string(i) + "\r\n";
  std::string path = dir + "/a.txt";
  WriteWholeFile(path, text);
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(path.c_str(), OPENDOC_FILE, -1));
  Pump();
  Document &a = DocumentTable[0];
  HWND first = AsHwnd(a.firstWindow);
  ASSERT_EQ(OPENDOC_OK, OpenDocWindow(nullptr, OPENDOC_SECOND_VIEW, 0));
  Pump();
  ASSERT_EQ(&a, ViewWindow(first));  // served by the first pane: "second" is the new window
  HWND second = AsHwnd(a.secondWindow);
  ASSERT_TRUE(IsWindow(second));

  ASSERT_EQ(&a, ViewWindow(second));
  // A page of at least 2 rows keeps the panes apart: the second will stand at row `page`, the
  // first at row 1. With a page of 1 the checks below could not tell whose cursor they read.
  ASSERT_GE(a.windowRows, 2);
  int32_t page = a.windowRows;
  DispatchInput(AsWindowRef(second), (int)IDM_ScrollDownPage, INPUT_COMMAND);
  EXPECT_EQ(page, a.cursorRow);
  EXPECT_EQ(page, a.topRow);
  // No ViewWindow call comes before this, so the dispatch itself must switch the record to the
  // first pane. Its cursor goes from row 0 to 1; row page + 1 would mean it had moved the second
  // pane's cursor.
  DispatchInput(AsWindowRef(first), (int)IDM_MoveDownChar, INPUT_COMMAND);
  EXPECT_EQ(AsWindowRef(first), a.firstWindow);
  EXPECT_EQ(1, a.cursorRow);
  EXPECT_EQ(0, a.topRow);
  DispatchInput(AsWindowRef(second), (int)IDM_MoveRightWord, INPUT_COMMAND);
  EXPECT_EQ(page, a.cursorRow);
  EXPECT_EQ(5, a.cursorOffsetInRow);  // "line |n"
  DispatchInput(AsWindowRef(first), (int)IDM_MoveFileTop, INPUT_COMMAND);
  EXPECT_EQ(AsWindowRef(first), a.firstWindow);

  // Closing the second pane while the record serves it.
  DispatchInput(AsWindowRef(first), (int)IDM_MoveDownChar, INPUT_COMMAND);
  int32_t firstRow = a.cursorRow;
  // Loads the second pane's values (row `page`) into the record, so the close has to bring back
  // the first pane's row, 1 after file top and one line down.
  ASSERT_EQ(&a, ViewWindow(second));
  SendMessageA(second, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(nullptr, a.secondView);
  EXPECT_EQ(AsWindowRef(first), a.firstWindow);
  EXPECT_EQ(firstRow, a.cursorRow);
  EXPECT_EQ(&a, ViewWindow(first));
}

}  // namespace
