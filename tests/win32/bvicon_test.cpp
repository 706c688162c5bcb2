// bvicon.dll under Wine: every tool-bar icon loads by its upper-case command
// name, every icon is named after a command, and every command with a default
// tooltip has its string under the command's id.
#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/testutil.h"

namespace {

struct Row {
  const char *name;
  int id;
};
const Row Rows[] = {
#define CMDROW(name, id, flags, label, desc) {#name, id},
#include "editor/commands/cmdrows.h"
#undef CMDROW
};

const Row *FindRow(const std::string &name) {
  for (const Row &r : Rows)
    if (name == r.name) return &r;
  return nullptr;
}

std::string Upper(std::string s) {
  for (char &c : s) c = (char)std::toupper((unsigned char)c);
  return s;
}

HMODULE Library() {
  static HMODULE lib = LoadLibraryA(BuildPath("icons/bvicon.dll").c_str());
  return lib;
}

const char *const IconNames[] = {
  "BLOCKCLIPBOARDCOPY", "BLOCKCLIPBOARDCUT", "BLOCKCLIPBOARDPASTE", "BLOCKCOPY",
  "BLOCKCUT", "BLOCKDELETE", "BLOCKPASTE", "BLOCKTOCAPITAL", "BLOCKTOSMALL",
  "FILEALLSAVE", "FILECLOSE", "FILELASTLIST", "FILELIST", "FILENEW", "FILEOPEN",
  "FILEPRINT", "FILESAVE", "HELPINDEX", "KEYMACROEXEC", "KEYMACROEXECN",
  "KEYMACROLOAD", "KEYMACROSAVE", "KEYMACROSTART", "LISTCAPTION", "LISTFUNCTION",
  "LISTMARK", "MACROLIST", "MARKSEARCHDOWN", "MARKSEARCHUP", "MARKTOGGLE",
  "MODIFY2SEARCHDOWN", "MODIFY2SEARCHUP", "MODIFYSEARCHDOWN", "MODIFYSEARCHUP",
  "REPLACESTRING", "SEARCHREPEATDOWN", "SEARCHREPEATUP", "SEARCHSTRING", "TAGJUMP",
  "TAGJUMPDIRECT", "TEXTCOMPARE", "UNDO", "UNDOUNDO", "WINDOWCASCADE", "WINDOWCHANGE",
  "WINDOWNEW", "WINDOWNEXT", "WINDOWTILETATE", "WINDOWTILETATE2", "WINDOWTILEYOKO",
  "WINDOWTILEYOKO2",
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR out) {
  if (!IS_INTRESOURCE(name)) ((std::set<std::string> *)out)->insert(name);
  return TRUE;
}

// A string resource of the library in Shift-JIS, "" when there is none.
std::string LoadSjis(int id) {
  const WCHAR *p = nullptr;
  int n = LoadStringW(Library(), id, (LPWSTR)&p, 0);  // points into the resource
  if (n <= 0 || !p) return "";
  char buf[512];
  int m = WideCharToMultiByte(932, 0, p, n, buf, sizeof buf, nullptr, nullptr);
  return std::string(buf, m > 0 ? m : 0);
}

}  // namespace

// The 51 icons load by name, in any case; the library has no other icon,
// and each one is named after a command of the table.
TEST(IconLibrary, IconsByCommandName) {
  ASSERT_NE(Library(), nullptr);
  for (const char *name : IconNames) {
    SCOPED_TRACE(name);
    HANDLE icon = LoadImageA(Library(), name, IMAGE_ICON, 32, 32, 0);
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon((HICON)icon);
  }
  EXPECT_NE(LoadIconA(Library(), "FileOpen"), nullptr);
  EXPECT_EQ(LoadIconA(Library(), "MOVEFILETOP"), nullptr);  // label only

  std::set<std::string> names;
  EnumResourceNamesA(Library(), RT_GROUP_ICON, CollectName, (LONG_PTR)&names);
  EXPECT_EQ(names.size(), sizeof IconNames / sizeof IconNames[0]);
  std::set<std::string> commands;
  for (const Row &r : Rows) commands.insert(Upper(r.name));
  for (const std::string &n : names) EXPECT_TRUE(commands.count(n)) << n;
}

// Each default tooltip is the string of its command's id; commands without
// one have no string.
TEST(IconLibrary, TooltipsByCommandId) {
  ASSERT_NE(Library(), nullptr);
  static const struct { const char *name; const char *text; } tips[] = {
#define TOOLTIP(name, text) {#name, text},
#include "icons/tooltips.inc"
#undef TOOLTIP
  };
  EXPECT_EQ(sizeof tips / sizeof tips[0], 51u);
  std::set<int> withTip;
  for (const auto &t : tips) {
    SCOPED_TRACE(t.name);
    const Row *r = FindRow(t.name);
    ASSERT_NE(r, nullptr);
    withTip.insert(r->id);
    EXPECT_EQ(LoadSjis(r->id), t.text);
  }
  EXPECT_EQ(LoadSjis(FindRow("FileOpen")->id), "開く");
  EXPECT_EQ(LoadSjis(FindRow("Undo")->id), "やり直し");
  EXPECT_EQ(LoadSjis(FindRow("BlockCut")->id), "切り取り(ｶｯﾄﾊﾞｯﾌｧ)");
  for (const Row &r : Rows) {
    if (!withTip.count(r.id)) {
      EXPECT_EQ(LoadSjis(r.id), "") << r.name;
    }
  }
}

// The library's data carries its id string.
TEST(IconLibrary, ModuleIdString) {
  std::string dll = ReadWholeFile(BuildPath("icons/bvicon.dll"));
  EXPECT_NE(dll.find("@(#)bvicon version=8"), std::string::npos);
}
