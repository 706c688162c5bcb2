// The installer and uninstaller end to end: setup.exe from the distribution
// folder is driven through its seven pages by their control ids into a
// folder whose name holds a blank and a '%', the files and every registry
// entry are read back, the installed editor starts with its menus, and
// setup -U removes it all again, giving ".txt" back to its former owner and
// leaving alone the folder that an unescaped '%' would have named.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "setup/setupids.h"
#include "shell/menu/bvclsid.h"
#include "tests/e2e/driver.h"

namespace {

const char InstallTitle[] = "ＢＶのインストール";
const char UninstallTitle[] = "ＢＶのアンインストール";
const char AppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BVW32.EXE";
const char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BV";
const char FormerTxtType[] = "BVTestTextFile";

std::string ReadValue(HKEY root, const std::string &key, const char *name) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
  char buf[1024];
  DWORD n = sizeof buf, type = 0;
  LONG r = RegQueryValueExA(k, name, nullptr, &type, (BYTE *)buf, &n);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ) return "<no value>";
  return std::string(buf, n && buf[n - 1] == 0 ? n - 1 : n);
}

bool KeyExists(HKEY root, const std::string &key) {
  HKEY k;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

void SetValue(HKEY root, const std::string &key, const char *name, const std::string &value) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k, name, 0, REG_SZ, (const BYTE *)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(k);
}

bool Exists(const std::string &path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Text(HWND w) {
  char buf[2048] = "";
  SendMessageA(w, WM_GETTEXT, sizeof buf, (LPARAM)buf);
  return buf;
}

struct Found {
  DWORD pid;
  const char *title;
  bool box;  // a message box (its text static 0xFFFF) rather than the frame
  HWND w;
};

BOOL CALLBACK FindTop(HWND w, LPARAM lp) {
  Found *f = (Found *)lp;
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (pid != f->pid || strcmp(cls, "#32770") || !IsWindowVisible(w)) return TRUE;
  if (Text(w) != f->title) return TRUE;
  if ((GetDlgItem(w, 0xFFFF) != nullptr) != f->box) return TRUE;
  f->w = w;
  return FALSE;
}

HWND WaitTop(DWORD pid, const char *title, bool box, DWORD ms = 20000) {
  for (DWORD t = 0; t < ms; t += 50) {
    Found f = {pid, title, box, nullptr};
    EnumWindows(FindTop, (LPARAM)&f);
    if (f.w) return f.w;
    Sleep(50);
  }
  return nullptr;
}

void Click(HWND dlg, int id) {
  PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dlg, id));
}

// Waits for a message box, checks that its text holds want, presses button.
std::string Answer(DWORD pid, const char *title, const char *want, int button) {
  HWND box = WaitTop(pid, title, true);
  if (!box) return "<no message box>";
  Sleep(100);
  std::string text = Text(GetDlgItem(box, 0xFFFF));
  EXPECT_NE(text.find(want), std::string::npos) << text;
  Click(box, button);
  for (int i = 0; i < 100 && IsWindow(box); i++) Sleep(50);
  return text;
}

// The shown page of the wizard's frame: the visible child dialog with Next.
struct PageFind {
  HWND page;
};
BOOL CALLBACK FindPage(HWND w, LPARAM lp) {
  if (IsWindowVisible(w) && GetDlgItem(w, IDC_NEXT) && GetParent(w) != nullptr) {
    ((PageFind *)lp)->page = w;
    return FALSE;
  }
  return TRUE;
}
HWND ShownPage(HWND frame, int needId) {
  for (int i = 0; i < 200; i++) {
    PageFind f = {nullptr};
    EnumChildWindows(frame, FindPage, (LPARAM)&f);
    if (f.page && GetDlgItem(f.page, needId)) return f.page;
    Sleep(50);
  }
  return nullptr;
}

void Shot(const char *name) {
  const char *bin = getenv("BV_BINARY_DIR");
  if (!bin) return;
  std::string dir = std::string(bin) + "/setup-shots";
  E2eRunUnix(("mkdir -p " + dir).c_str(), 5000);
  Sleep(300);
  E2eScreenshotPng((dir + "/" + name + ".png").c_str());
}

// The program manager of Wine shows a made group in a window of its own.
void CloseGroupWindows() {
  for (int i = 0; i < 5; i++) {
    HWND w = FindWindowA(nullptr, "ZA ROREVO");
    if (!w) return;
    PostMessageA(w, WM_CLOSE, 0, 0);
    Sleep(200);
  }
}

// The program manager's folder windows run in explorer processes started
// under this test: one left behind holds the test's output open and the test
// runner waits for it forever.
void EndGroupWindowProcesses() {
  CloseGroupWindows();
  E2eRunUnix("pkill -f 'explorer[.]exe .*ZA ROREVO'; true", 10000);
}

bool WaitGone(const std::string &path, DWORD ms) {
  for (DWORD t = 0; t < ms; t += 100) {
    if (!Exists(path)) return true;
    Sleep(100);
  }
  return false;
}

class Setup : public ::testing::Test {
 protected:
  std::string base, target, twin;
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    base = std::string(tmp) + "bvsetup " + std::to_string(GetCurrentProcessId());
    target = base + "\\a%b\\BV";  // made by setup, prefixes and all
    twin = base + "\\ab\\BV";     // what "a%b" would turn into unescaped
    CreateDirectoryA(base.c_str(), nullptr);
    CreateDirectoryA((base + "\\ab").c_str(), nullptr);
    CreateDirectoryA(twin.c_str(), nullptr);
    HANDLE f = CreateFileA((twin + "\\SETUP.EXE").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, 0, nullptr);
    CloseHandle(f);
    // A clean start, and a ".txt" with a former owner that has an open command.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, AppPathKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, UninstallKey);
    oldTxt = ReadValue(HKEY_CLASSES_ROOT, ".txt", nullptr);
    SetValue(HKEY_CLASSES_ROOT, ".txt", nullptr, FormerTxtType);
    SetValue(HKEY_CLASSES_ROOT, std::string(FormerTxtType) + "\\shell\\open\\command", nullptr,
             "notepad.exe \"%1\"");
  }
  void TearDown() override {
    EndGroupWindowProcesses();
    if (oldTxt[0] != '<') SetValue(HKEY_CLASSES_ROOT, ".txt", nullptr, oldTxt);
    E2eRunUnix(("rm -rf '" + UnixPath(base) + "'").c_str(), 10000);
  }
  static std::string UnixPath(const std::string &win) {
    // Wine maps C: to the prefix's drive_c.
    const char *prefix = getenv("WINEPREFIX");
    std::string rest = win.substr(2);
    for (char &c : rest)
      if (c == '\\') c = '/';
    return std::string(prefix ? prefix : "") + "/drive_c" + rest;
  }
  std::string oldTxt;
};

TEST_F(Setup, InstallsThroughItsPagesAndUninstallsAgain) {
  E2eApp app = {};
  E2eAppGuard guard{&app};
  ASSERT_TRUE(E2eStart(&app, E2eBuildPath("dist/SETUP.exe"), "", "#32770", 30000));
  DWORD pid = app.pi.dwProcessId;
  HWND frame = WaitTop(pid, InstallTitle, false);
  ASSERT_TRUE(frame);

  // A second start while the wizard is open only beeps and ends.
  E2eApp second = {};
  E2eAppGuard guard2{&second};
  E2eStart(&second, E2eBuildPath("dist/SETUP.exe"), "", "#32770", 3000);
  ASSERT_TRUE(second.pi.hProcess);
  EXPECT_EQ(WaitForSingleObject(second.pi.hProcess, 10000), WAIT_OBJECT_0);

  HWND page = ShownPage(frame, IDC_GREETING);
  ASSERT_TRUE(page);
  EXPECT_NE(Text(GetDlgItem(page, IDC_GREETING)).find("ＢＶをインストールします"), std::string::npos);
  Shot("page0");
  Click(page, IDC_NEXT);

  page = ShownPage(frame, IDC_FOLDER);
  ASSERT_TRUE(page);
  // The root of a drive is refused and the page stays.
  SendMessageA(GetDlgItem(page, IDC_FOLDER), WM_SETTEXT, 0, (LPARAM) "C:\\");
  Click(page, IDC_NEXT);
  Answer(pid, InstallTitle, "ルートにはインストールできません", IDOK);
  SendMessageA(GetDlgItem(page, IDC_FOLDER), WM_SETTEXT, 0, (LPARAM)target.c_str());
  Shot("page1");
  Click(page, IDC_NEXT);

  page = ShownPage(frame, IDC_LAYOUT_AUTHOR);
  ASSERT_TRUE(page);
  Shot("page2");
  Click(page, IDC_NEXT);
  page = ShownPage(frame, IDC_BACK_BLACK);
  ASSERT_TRUE(page);
  Shot("page3");
  Click(page, IDC_NEXT);
  page = ShownPage(frame, IDC_STARTMENU);
  ASSERT_TRUE(page);
  Shot("page4");
  Click(page, IDC_NEXT);
  page = ShownPage(frame, IDC_EXTENSIONS);
  ASSERT_TRUE(page);
  SendMessageA(GetDlgItem(page, IDC_EXTENSIONS), WM_SETTEXT, 0, (LPARAM) "Txt xyz abcdefghijk");
  Shot("page5");
  Click(page, IDC_NEXT);
  page = ShownPage(frame, IDC_SUMMARY);
  ASSERT_TRUE(page);
  std::string summary = Text(GetDlgItem(page, IDC_SUMMARY));
  EXPECT_NE(summary.find(target), std::string::npos) << summary;
  EXPECT_NE(summary.find("背景色 → 黒"), std::string::npos) << summary;
  Shot("page6");
  Click(page, IDC_NEXT);

  Answer(pid, InstallTitle, "インストールを開始します", IDYES);
  Answer(pid, InstallTitle, "はありません", IDYES);
  Answer(pid, InstallTitle, "すでに [TXT] は [notepad.exe", IDYES);
  std::string closing = Answer(pid, InstallTitle, "", IDOK);
  EXPECT_EQ(closing.find("失敗"), std::string::npos) << closing;
  ASSERT_EQ(WaitForSingleObject(app.pi.hProcess, 20000), WAIT_OBJECT_0);
  CloseGroupWindows();

  // The files.
  for (const char *f : {"SETUP.EXE", "BVW32.EXE", "BVDRAG.DLL", "BVHELP.DLL", "BVICON.DLL",
                        "BVMENU.DLL", "SYMINDEX.EXE", "BVW.INI", "BVWMODE.INI", "BVWKEY.INI"})
    EXPECT_TRUE(Exists(target + "\\" + f)) << f;
  char color[64];
  GetPrivateProfileStringA("Color", "TextBack", "", color, sizeof color, (target + "\\BVW.INI").c_str());
  EXPECT_STREQ(color, "0 0 0");
  GetPrivateProfileStringA("MODE10", "PrintTab", "", color, sizeof color,
                           (target + "\\BVWMODE.INI").c_str());
  EXPECT_STREQ(color, "TRUE");

  // The registry.
  std::string editor = target + "\\BVW32.EXE";
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, AppPathKey, nullptr), editor);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, AppPathKey, "Path"), target);
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName"), "テキストエディタＢＶ");
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, UninstallKey, "UninstallString"),
            "\"" + target + "\\SETUP.EXE\" /u");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".TXT", nullptr), "ZAROREVO.TXT");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.TXT", nullptr), "テキスト文書(txt)");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.TXT", "OldName"), FormerTxtType);
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.TXT\\shell\\open\\command", nullptr),
            "\"" + editor + "\" \"%1\"");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.TXT\\DefaultIcon", nullptr), editor + ",8");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.XYZ", nullptr), "ＢＶエディタ文書(XYZ)");
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "ZAROREVO.ABCDEFGHIJK"));
  std::string clsid = std::string("CLSID\\") + SHELL_EXT_CLSID_TEXT;
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, clsid, nullptr), "BVMenu");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, clsid + "\\InProcServer32", nullptr),
            target + "\\BVMENU.DLL");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, clsid + "\\InProcServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT,
                      std::string("*\\shellex\\ContextMenuHandlers\\") + SHELL_EXT_CLSID_TEXT, nullptr),
            "");

  // The installed editor starts with the default menus.
  {
    E2eApp ed = {};
    E2eAppGuard edGuard{&ed};
    ASSERT_TRUE(E2eStart(&ed, editor, "", "BVWclassframe32", 30000, target.c_str()));
    // A menu bar (its handle lives in the editor's process: measure the frame).
    ASSERT_TRUE(GetMenu(ed.frame));
    RECT wr, cr, adj = {0, 0, 200, 200};
    GetWindowRect(ed.frame, &wr);
    GetClientRect(ed.frame, &cr);
    AdjustWindowRectEx(&adj, (DWORD)GetWindowLongA(ed.frame, GWL_STYLE), TRUE,
                       (DWORD)GetWindowLongA(ed.frame, GWL_EXSTYLE));
    EXPECT_GE((wr.bottom - wr.top) - (cr.bottom - cr.top), (adj.bottom - adj.top) - 200);
    // The installed default files start the editor without a complaint.
    EXPECT_FALSE(Exists(target + "\\BVINIERR.LOG"));
    Shot("editor");
    // While it runs the uninstaller refuses and changes nothing.
    E2eApp un = {};
    E2eAppGuard unGuard{&un};
    E2eStart(&un, target + "\\SETUP.EXE", "-U", "#32770", 20000, target.c_str());
    Answer(un.pi.dwProcessId, UninstallTitle, "ＢＶを終了させてから", IDOK);
    EXPECT_EQ(WaitForSingleObject(un.pi.hProcess, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, AppPathKey));
    DWORD code;
    EXPECT_TRUE(E2eClose(&ed, 20000, &code));
  }

  // A second run finds the installation: settings only, pages 1-3 skipped,
  // and with nothing chosen the summary has nothing to do.
  {
    E2eApp again = {};
    E2eAppGuard againGuard{&again};
    ASSERT_TRUE(E2eStart(&again, E2eBuildPath("dist/SETUP.exe"), "", "#32770", 30000));
    DWORD apid = again.pi.dwProcessId;
    HWND f2 = WaitTop(apid, InstallTitle, false);
    ASSERT_TRUE(f2);
    HWND p = ShownPage(f2, IDC_GREETING);
    ASSERT_TRUE(p);
    EXPECT_NE(Text(GetDlgItem(p, IDC_GREETING)).find(editor + "\nにすでにインストールされています"),
              std::string::npos);
    EXPECT_EQ(SendMessageA(GetDlgItem(p, IDC_SETTINGSONLY), BM_GETCHECK, 0, 0), BST_CHECKED);
    Shot("reinstall");
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_STARTMENU);
    ASSERT_TRUE(p);
    EXPECT_EQ(SendMessageA(GetDlgItem(p, IDC_STARTMENU), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_EXTENSIONS);
    ASSERT_TRUE(p);
    EXPECT_EQ(Text(GetDlgItem(p, IDC_EXTENSIONS)), "");
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_SUMMARY);
    ASSERT_TRUE(p);
    EXPECT_EQ(Text(GetDlgItem(p, IDC_SUMMARY)), "設定のみ行います\n\n\n変更項目がありません");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(p, IDC_NEXT)));
    Click(p, IDC_BACK);
    p = ShownPage(f2, IDC_EXTENSIONS);
    ASSERT_TRUE(p);
    Click(p, IDC_CANCEL_PAGE);
    Answer(apid, InstallTitle, "中止しますか？", IDYES);
    EXPECT_EQ(WaitForSingleObject(again.pi.hProcess, 20000), WAIT_OBJECT_0);
  }

  // A forced reinstall over a key file the user edited keeps the user's copy
  // as BVWKEY.BAK beside the new one.
  {
    std::string keys = target + "\\BVWKEY.INI";
    FILE *kf = fopen(keys.c_str(), "ab");
    ASSERT_TRUE(kf);
    fputs("; the user's own line\r\n", kf);
    fclose(kf);
    E2eApp again = {};
    E2eAppGuard againGuard{&again};
    ASSERT_TRUE(E2eStart(&again, E2eBuildPath("dist/SETUP.exe"), "", "#32770", 30000));
    DWORD apid = again.pi.dwProcessId;
    HWND f2 = WaitTop(apid, InstallTitle, false);
    ASSERT_TRUE(f2);
    HWND p = ShownPage(f2, IDC_GREETING);
    ASSERT_TRUE(p);
    SendMessageA(GetDlgItem(p, IDC_SETTINGSONLY), BM_SETCHECK, BST_UNCHECKED, 0);
    SendMessageA(GetDlgItem(p, IDC_FORCE), BM_SETCHECK, BST_CHECKED, 0);
    Click(p, IDC_FORCE);
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_FOLDER);
    ASSERT_TRUE(p);
    EXPECT_EQ(Text(GetDlgItem(p, IDC_FOLDER)), target);
    Click(p, IDC_NEXT);
    for (int id : {IDC_LAYOUT_AUTHOR, IDC_BACK_BLACK, IDC_STARTMENU}) {
      p = ShownPage(f2, id);
      ASSERT_TRUE(p) << id;
      Click(p, IDC_NEXT);
    }
    p = ShownPage(f2, IDC_EXTENSIONS);
    ASSERT_TRUE(p);
    SendMessageA(GetDlgItem(p, IDC_EXTENSIONS), WM_SETTEXT, 0, (LPARAM) "txt");
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_SUMMARY);
    ASSERT_TRUE(p);
    EXPECT_EQ(Text(GetDlgItem(p, IDC_SUMMARY)).find("再インストール\n"), 0u);
    Click(p, IDC_NEXT);
    Answer(apid, InstallTitle, "インストールを開始します", IDYES);
    Answer(apid, InstallTitle, "すでに存在するキー定義ファイルに上書きします", IDYES);
    std::string closing2 = Answer(apid, InstallTitle, "", IDOK);
    EXPECT_EQ(closing2.find("失敗"), std::string::npos) << closing2;
    EXPECT_EQ(WaitForSingleObject(again.pi.hProcess, 20000), WAIT_OBJECT_0);
    CloseGroupWindows();
    char line[128] = "";
    FILE *bak = fopen((target + "\\BVWKEY.BAK").c_str(), "rb");
    ASSERT_TRUE(bak);
    std::string kept;
    while (fgets(line, sizeof line, bak)) kept += line;
    fclose(bak);
    EXPECT_NE(kept.find("; the user's own line"), std::string::npos);
    EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.TXT", "OldName"), FormerTxtType);
  }

  // Uninstall.
  E2eApp un = {};
  E2eAppGuard unGuard{&un};
  ASSERT_TRUE(E2eStart(&un, target + "\\SETUP.EXE", "/u", "#32770", 30000, target.c_str()));
  DWORD upid = un.pi.dwProcessId;
  HWND dlg = WaitTop(upid, UninstallTitle, false);
  ASSERT_TRUE(dlg);
  Shot("uninstall");
  Click(dlg, IDOK);
  Answer(upid, UninstallTitle, "本当によろしいですか", IDYES);
  Answer(upid, UninstallTitle, "レジストリを削除します", IDYES);
  Answer(upid, UninstallTitle, "関係するファイルを削除します", IDYES);
  // The program group, when the program manager made one, then the end.
  for (int i = 0; i < 2; i++) {
    HWND box = WaitTop(upid, UninstallTitle, true);
    if (!box) break;
    Sleep(100);
    std::string text = Text(GetDlgItem(box, 0xFFFF));
    Click(box, GetDlgItem(box, IDYES) ? IDYES : IDOK);
    for (int k = 0; k < 100 && IsWindow(box); k++) Sleep(50);
    if (text.find("アンインストールを終了しました") == 0) {
      EXPECT_EQ(text, "アンインストールを終了しました");
      break;
    }
  }
  ASSERT_EQ(WaitForSingleObject(un.pi.hProcess, 20000), WAIT_OBJECT_0);
  CloseGroupWindows();
  EXPECT_TRUE(WaitGone(target + "\\SETUP.EXE", 20000));
  EXPECT_TRUE(WaitGone(target + "\\$UNINST$.BAT", 20000));
  for (const char *f : {"BVW32.EXE", "BVDRAG.DLL", "BVMENU.DLL", "BVW.INI", "BVWKEY.INI", "BVW.BAK"})
    EXPECT_FALSE(Exists(target + "\\" + f)) << f;
  EXPECT_TRUE(Exists(twin + "\\SETUP.EXE"));  // the twin folder without '%' is untouched
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, AppPathKey));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "ZAROREVO.TXT"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "ZAROREVO.XYZ"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".XYZ"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, clsid));
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".txt", nullptr), FormerTxtType);
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\tovelu\\BV"));
}

}  // namespace
