// The installer's platform-free part: paths, association texts, the file list
// and the self-deleting batch file.
#include "setup/bvwinst.h"
#include "setup/setupids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Checks the pure text functions of an installer by feeding them literal paths, words and control
// ids and comparing the exact strings and numbers that come back. A path record filled from the
// program name or from a folder carries forward-slash paths. The command, icon and batch
// formatters turn those into backslashes. Formatters report 0 for success and 1 when the result
// does not fit. Several cases use 表, whose second byte equals a backslash, so path handling has to
// go by character and not by byte.
TEST(InstallPaths, DerivedFromTheSetupProgramAndFromAFolder) {
  InstallPaths p;
  ASSERT_EQ(SetInstallPaths("C:\\Program Files\\BV\\setup.exe", &p), 0);
  EXPECT_STREQ(p.folder, "C:/Program Files/BV");
  EXPECT_STREQ(p.setup, "C:/Program Files/BV/SETUP.EXE");
  EXPECT_STREQ(p.profile, "C:/Program Files/BV/BVW.INI");
  EXPECT_STREQ(p.format, "C:/Program Files/BV/BVWMODE.INI");
  EXPECT_STREQ(p.keys, "C:/Program Files/BV/BVWKEY.INI");
  EXPECT_STREQ(p.editor, "C:/Program Files/BV/BVW32.EXE");
  // Only the real separator is dropped. The byte then left at the end is again 0x5C, so stripping
  // backslashes bytewise would cut 表 in half.
  ASSERT_EQ(SetInstallFolder("D:\\表\\", &p), 0);  // 表 ends in the byte 0x5C
  EXPECT_STREQ(p.folder, "D:/表");
  EXPECT_STREQ(p.editor, "D:/表/BVW32.EXE");
  // A folder whose paths would pass the limit changes nothing.
  std::string longFolder = "C:/" + std::string(262, 'a');
  // The folder alone is 3 + 262 = 265 bytes before a file name is added. The next check needs p as
  // the previous call left it.
  EXPECT_EQ(SetInstallFolder(longFolder.c_str(), &p), 1);
  EXPECT_STREQ(p.folder, "D:/表");
}

TEST(Associations, ExtensionListIsSplitAtBlanksSemicolonsAndColons) {
  char ext[ASSOC_WORDS_MAX][ASSOC_EXT_MAX + 1];
  // Seven words give six results: the ten-letter word is dropped, not cut, while the nine-letter
  // one fits. A comma does not separate, so "c,h" stays one extension, and a tab counts as a
  // blank.
  int n = SplitExtensions("Txt mac;ini:c,h  abcdefghij abcdefghi\tcpp", ext, ASSOC_WORDS_MAX);
  ASSERT_EQ(n, 6);
  const char *want[] = {".TXT", ".MAC", ".INI", ".C,H", ".ABCDEFGHI", ".CPP"};
  for (int i = 0; i < n; i++) EXPECT_STREQ(ext[i], want[i]) << i;
  EXPECT_EQ(SplitExtensions(" ;: ", ext, ASSOC_WORDS_MAX), 0);
}

TEST(Associations, DescriptionsIconsAndCommands) {
  char d[ASSOC_TEXT];
  EXPECT_EQ(DescribeExtension(".TXT", d, sizeof d), 8);
  EXPECT_STREQ(d, "テキスト文書(txt)");
  EXPECT_EQ(DescribeExtension(".BUH", d, sizeof d), 7);
  // An unknown extension returns 7 just as .BUH does, so the number alone does not tell whether
  // the extension was recognised.
  EXPECT_EQ(DescribeExtension(".XYZ", d, sizeof d), 7);
  EXPECT_STREQ(d, "ＢＶエディタ文書(XYZ)");
  char c[ASSOC_TEXT];
  ASSERT_EQ(FormatOpenCommand("C:/Program Files/BV/BVW32.EXE", c, sizeof c), 0);
  EXPECT_STREQ(c, "\"C:\\Program Files\\BV\\BVW32.EXE\" \"%1\"");
  EXPECT_TRUE(IsEditorCommand(c, "C:/Program Files/BV/BVW32.EXE"));
  // The match ignores folder, letter case and quoting, so a command registered from another folder
  // still counts as the editor's.
  EXPECT_TRUE(IsEditorCommand("D:\\old\\Bvw32.Exe %1", "C:/BV/BVW32.EXE"));
  EXPECT_FALSE(IsEditorCommand("notepad.exe \"%1\"", "C:/BV/BVW32.EXE"));
  ASSERT_EQ(FormatIconValue("C:/BV/BVW32.EXE", 9, c, sizeof c), 0);
  EXPECT_STREQ(c, "C:\\BV\\BVW32.EXE,9");
  char small[10];
  // The full command takes 22 characters plus the terminator. On failure the buffer holds an empty
  // string, not a cut command.
  EXPECT_EQ(FormatOpenCommand("C:/BV/BVW32.EXE", small, sizeof small), 1);
  EXPECT_STREQ(small, "");
}

TEST(Associations, OnlyTheSystemsDocumentTypesAreRemoved) {
  // The name needs the whole prefix, the dot and at least one character after it; case is ignored.
  struct { const char *name; int ours; } cases[] = {
      {"ZAROREVO.TXT", 1}, {"zarorevo.c", 1}, {"ZAROREVOX", 0}, {"ZAROREVO.", 0},
      {"ZAROREVO", 0},     {"ZAROREV.TXT", 0}, {"txtfile", 0},
  };
  for (auto &c : cases) EXPECT_EQ(IsAssocTypeName(c.name), c.ours) << c.name;
}

TEST(InstallFolder, RootsAndBareSharesAreRefused) {
  // A server and share together count as a root, so a network path needs one more component to
  // pass.
  struct { const char *path; int root; } cases[] = {
      {"C:\\", 1}, {"C:", 1}, {"C:\\BV", 0}, {"\\\\server\\share", 1},
      {"\\\\server\\share\\", 1}, {"\\\\server", 1}, {"\\\\server\\share\\BV", 0},
      {"\\\\表\\share", 1},  // the trail byte 0x5C of 表 is no separator
  };
  for (auto &c : cases) EXPECT_EQ(IsRootFolder(c.path), c.root) << c.path;
}

TEST(KeyFile, TheChoicesPickLayoutToolBarAndStatusBar) {
  // The wanted parts are in the order layout, tool bar, status bar. The function key choice always
  // picks the status bar, but changes the layout only for IDC_LAYOUT_AUTHOR.
  struct { int layout, fkeys, toolbar, want[KEY_FILE_PARTS]; } cases[] = {
      {IDC_LAYOUT_DOS, IDC_FKEYS_444, IDC_TOOL_ICONS, {IDR_LAYOUT_DOS, IDR_TOOLBAR_ICONS, IDR_STATUS_444}},
      {IDC_LAYOUT_DOS, IDC_FKEYS_555, IDC_TOOL_TEXT, {IDR_LAYOUT_DOS, IDR_TOOLBAR_TEXT, IDR_STATUS_555}},
      {IDC_LAYOUT_WIN, IDC_FKEYS_555, IDC_TOOL_ICONS, {IDR_LAYOUT_WIN, IDR_TOOLBAR_ICONS, IDR_STATUS_555}},
      {IDC_LAYOUT_AUTHOR, IDC_FKEYS_555, IDC_TOOL_TEXT,
       {IDR_LAYOUT_AUTHOR_555, IDR_TOOLBAR_TEXT, IDR_STATUS_555}},
      {IDC_LAYOUT_AUTHOR, IDC_FKEYS_444, IDC_TOOL_ICONS,
       {IDR_LAYOUT_AUTHOR_444, IDR_TOOLBAR_ICONS, IDR_STATUS_444}},
      {0, 0, 0, {IDR_LAYOUT_AUTHOR_444, IDR_TOOLBAR_ICONS, IDR_STATUS_444}},  // nothing chosen
  };
  for (auto &c : cases) {
    int parts[KEY_FILE_PARTS];
    KeyFileParts(c.layout, c.fkeys, c.toolbar, parts);
    for (int i = 0; i < KEY_FILE_PARTS; i++) EXPECT_EQ(parts[i], c.want[i]) << c.layout << " " << i;
  }
}

TEST(UninstallFiles, TheListKeepsItsRulesInOrder) {
  // The checks below use fixed positions, so inserting or moving an entry ahead of them means
  // updating the indices too.
  ASSERT_EQ(UninstallFileCount, 42);
  EXPECT_STREQ(UninstallFiles[0].name, "BVW32.EXE");
  EXPECT_EQ(UninstallFiles[22].rule, 0);
  EXPECT_STREQ(UninstallFiles[22].name, "BUHELP.BUH");
  EXPECT_EQ(UninstallFiles[27].rule, -1);
  EXPECT_STREQ(UninstallFiles[27].name, "BVWMAC32.DLL");
  EXPECT_EQ(UninstallFiles[40].rule, 0);
  EXPECT_STREQ(UninstallFiles[40].name, "B*.MAC");
  // Every file the build installs is on the list.
  const char *installed[] = {"BVW32.EXE", "BVDRAG.DLL", "BVHELP.DLL", "BVICON.DLL",
                             "BVMENU.DLL", "SYMINDEX.EXE", "BVW.INI", "BVWMODE.INI",
                             "BVWKEY.INI", "BVLIB95.DLL", "RELCAP.EXE"};
  // A name counts only with rule 1 and in exactly this spelling, since strcmp minds case.
  for (const char *f : installed) {
    bool found = false;
    for (int i = 0; i < UninstallFileCount; i++)
      if (strcmp(UninstallFiles[i].name, f) == 0 && UninstallFiles[i].rule == 1) found = true;
    EXPECT_TRUE(found) << f;
  }
}

TEST(SelfDelete, BatchTextOverFolderNames) {
  // Each '%' is doubled because a batch file would otherwise expand %PATH% to the variable's
  // value. The batch file deletes itself last, after start /w has waited for the setup program to
  // end.
  struct { const char *folder; const char *nt; } cases[] = {
      {"C:/BV", "start /w setup.exe /w\r\ndel \"C:\\BV\\SETUP.EXE\"\r\ndel \"C:\\BV\\$UNINST$.BAT\""},
      {"C:/a%b/BV",
       "start /w setup.exe /w\r\ndel \"C:\\a%%b\\BV\\SETUP.EXE\"\r\ndel \"C:\\a%%b\\BV\\$UNINST$.BAT\""},
      {"C:/Program Files/%PATH%",
       "start /w setup.exe /w\r\ndel \"C:\\Program Files\\%%PATH%%\\SETUP.EXE\"\r\n"
       "del \"C:\\Program Files\\%%PATH%%\\$UNINST$.BAT\""},
      {"C:/表/BV",
       "start /w setup.exe /w\r\ndel \"C:\\表\\BV\\SETUP.EXE\"\r\ndel \"C:\\表\\BV\\$UNINST$.BAT\""},
      {"C:/My Tools/B V",
       "start /w setup.exe /w\r\ndel \"C:\\My Tools\\B V\\SETUP.EXE\"\r\n"
       "del \"C:\\My Tools\\B V\\$UNINST$.BAT\""},
      {"C:/表%/a b",  // a trail byte 0x5C, a '%' and a blank in one name
       "start /w setup.exe /w\r\ndel \"C:\\表%%\\a b\\SETUP.EXE\"\r\n"
       "del \"C:\\表%%\\a b\\$UNINST$.BAT\""},
  };
  for (auto &c : cases) {
    InstallPaths p;
    ASSERT_EQ(SetInstallFolder(c.folder, &p), 0);
    std::string bat = std::string(p.folder) + "/$UNINST$.BAT";
    char text[1024];
    ASSERT_EQ(FormatSelfDeleteBatch(p.setup, bat.c_str(), 0, text, sizeof text), 0);
    EXPECT_STREQ(text, c.nt) << c.folder;
  }
  char text[1024];
  // With 1 as the third argument, start gets the full quoted path. With 0 it gets the bare
  // setup.exe, which is found only if the folder is current or on the search path.
  ASSERT_EQ(FormatSelfDeleteBatch("C:/a%b/SETUP.EXE", "C:/a%b/$UNINST$.BAT", 1, text, sizeof text), 0);
  EXPECT_STREQ(text, "start /w \"C:\\a%%b\\SETUP.EXE\" /w\r\ndel \"C:\\a%%b\\SETUP.EXE\"\r\n"
                     "del \"C:\\a%%b\\$UNINST$.BAT\"");
  char small[40];
  // The first line takes 23 bytes and the first del command 21, which already passes 40.
  EXPECT_EQ(FormatSelfDeleteBatch("C:/BV/SETUP.EXE", "C:/BV/$UNINST$.BAT", 0, small, sizeof small), 1);
  EXPECT_STREQ(small, "");
}
