// Shortcut files end to end: a shortcut named on the command line (".lnk" in
// any case) opens its target, through the shell helper library beside the
// editor; a shortcut the library cannot resolve opens as the file it is.
// The shortcuts are made with the same library's CreateShortCut, which the
// installer uses.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "shell/bvlib95/bvlib95.h"
#include "tests/e2e/driver.h"

namespace {

const char kFrame[] = "BVWclassframe32";

std::string Exe() { return E2eBuildPath("editor/view/bvw32.exe"); }

std::string Title(HWND w) {
  char text[300] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}

class Shortcut : public ::testing::Test {
 protected:
  void SetUp() override {
    library = LoadLibraryA(E2eBuildPath("editor/view/BVLIB95.DLL").c_str());
    ASSERT_NE(nullptr, library);
    create = (CreateShortCutFn)(void *)GetProcAddress(library, "CreateShortCut");
    resolve = (GetShortCutNameFn)(void *)GetProcAddress(library, "GetShortCutName");
    ASSERT_TRUE(create && resolve);
  }
  void TearDown() override {
    if (library) FreeLibrary(library);
  }
  // The title of the document window the editor opens for the argument.
  std::string Opened(const std::string &dir, const std::string &arg) {
    E2eApp app;
    E2eAppGuard guard{&app};
    if (!E2eStart(&app, Exe(), E2eArg("-P" + dir + "/BVW.INI") + " -K " + E2eArg(arg), kFrame,
                  30000))
      return "(no frame)";
    std::vector<HWND> w = E2eWaitDocumentWindows(app.frame, 1, 15000);
    std::string title = w.empty() ? "(no window)" : Title(w[0]);
    DWORD code = 99;
    E2eClose(&app, 20000, &code);
    return title;
  }
  HMODULE library = nullptr;
  CreateShortCutFn create = nullptr;
  GetShortCutNameFn resolve = nullptr;
};

TEST_F(Shortcut, OpensTheTargetOfAShortcut) {
  std::string dir = E2eTestDir("e2e_shortcut", "target");
  ASSERT_TRUE(E2eWriteFile(dir + "/target.txt", "the target\r\n"));
  for (const char *name : {"/to.lnk", "/UPPER.LNK"}) {
    ASSERT_TRUE(create((dir + name).c_str(), (dir + "/target.txt").c_str(), "", dir.c_str(), "t"));
    char got[BVLIB95_NAME_SIZE] = "x";
    EXPECT_EQ(1, resolve((dir + name).c_str(), got, 0));
    EXPECT_NE(std::string::npos, std::string(got).find("target.txt")) << got;
    std::string title = Opened(dir, dir + name);
    EXPECT_NE(std::string::npos, title.find("target.txt")) << name << ": " << title;
  }
}

TEST_F(Shortcut, AShortcutThatCannotBeResolvedOpensItself) {
  std::string dir = E2eTestDir("e2e_shortcut", "broken");
  ASSERT_TRUE(E2eWriteFile(dir + "/broken.lnk", "not a shortcut\r\n"));
  char got[BVLIB95_NAME_SIZE] = "x";
  EXPECT_EQ(0, resolve((dir + "/broken.lnk").c_str(), got, 0));
  EXPECT_STREQ("", got);  // the buffer is left empty
  std::string title = Opened(dir, dir + "/broken.lnk");
  EXPECT_NE(std::string::npos, title.find("broken.lnk")) << title;
}

}  // namespace
