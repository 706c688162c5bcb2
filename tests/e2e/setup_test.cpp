// The installer and uninstaller end to end, in a Wine prefix made new for
// this program (tools/wine-fresh): setup.exe from the distribution folder is
// driven through its seven pages by their control ids into a folder whose
// name holds a blank and a '%'; the files, the shortcuts and the program
// group are looked at, every registry entry is read back with reg.exe in the
// 32-bit view, the installed editor starts with its menus, the context-menu
// extension loaded the way the shell loads it opens two files in the
// installed editor, and setup -U removes it all again, giving ".txt" and
// ".xyz" (whose type has no open command) back to their former owners and
// leaving alone the folder that an unescaped '%' would have named; the
// sample macros come with the macro library and go with it, except one the
// user changed.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600  // QueryFullProcessImageNameA
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/setupids.h"
#include "shell/menu/bvclsid.h"
#include "tests/e2e/driver.h"

namespace {

const char InstallTitle[] = "ＢＶのインストール";
const char OldXyz[] = "bvtest.xyzdata";
const char UninstallTitle[] = "ＢＶのアンインストール";
const char AppPathKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BVW32.EXE";
const char UninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BV";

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

// What reg.exe answers for a value in the registry's 32-bit view (name null:
// the unnamed value): its REG_SZ data, or "<none>" when reg finds no such
// key or value.
std::string RegQuery(const std::string &key, const char *name) {
  char tmp[MAX_PATH];
  GetTempPathA(sizeof tmp, tmp);
  static int calls;
  std::string file = std::string(tmp) + "bvsetup-reg" + std::to_string(++calls) + ".txt";
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE out = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0,
                           nullptr);
  if (out == INVALID_HANDLE_VALUE) return "<no output file>";
  std::string cmd = "reg.exe query \"" + key + "\" " +
                    (name ? "/v \"" + std::string(name) + "\"" : std::string("/ve")) + " /reg:32";
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = si.hStdError = out;
  PROCESS_INFORMATION pi = {};
  std::vector<char> line(cmd.begin(), cmd.end());
  line.push_back(0);
  BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                nullptr, nullptr, &si, &pi);
  CloseHandle(out);
  if (!started) return "<reg did not start>";
  WaitForSingleObject(pi.hProcess, 30000);
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  std::string text = E2eReadFile(file);
  DeleteFileA(file.c_str());
  if (code != 0) return "<none>";
  // "    <name>    REG_SZ    <data>"
  size_t at = text.find("    REG_SZ");
  if (at == std::string::npos) return "<not REG_SZ: " + text + ">";
  at += 10;
  size_t end = text.find_first_of("\r\n", at);
  std::string data = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  size_t lead = data.find_first_not_of(' ');
  return lead == std::string::npos ? "" : data.substr(lead);
}

std::string ShellFolder(int csidl) {
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, 0, path))) return "";
  return path;
}

// The target of a shortcut file as the shell reads it; "" when it cannot.
std::string LinkTarget(const std::string &link) {
  IShellLinkA *sl = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              (void **)&sl)))
    return "";
  std::string target;
  IPersistFile *pf = nullptr;
  WCHAR wide[MAX_PATH];
  MultiByteToWideChar(CP_ACP, 0, link.c_str(), -1, wide, MAX_PATH);
  if (SUCCEEDED(sl->QueryInterface(IID_IPersistFile, (void **)&pf))) {
    char path[MAX_PATH] = "";
    if (SUCCEEDED(pf->Load(wide, STGM_READ)) &&
        SUCCEEDED(sl->GetPath(path, sizeof path, nullptr, 0)))
      target = path;
    pf->Release();
  }
  sl->Release();
  return target;
}

// The names of the shortcut files in a folder.
std::vector<std::string> Links(const std::string &dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA fd;
  HANDLE f = FindFirstFileA((dir + "\\*.lnk").c_str(), &fd);
  if (f == INVALID_HANDLE_VALUE) return names;
  do names.push_back(fd.cFileName);
  while (FindNextFileA(f, &fd));
  FindClose(f);
  return names;
}

// A data object holding one CF_HDROP block of file names, as the shell
// hands its selection to a context-menu extension.
class DropData final : public IDataObject {
 public:
  explicit DropData(const std::vector<std::string> &names) {
    DROPFILES head = {};
    head.pFiles = sizeof head;
    bytes_.assign((const char *)&head, sizeof head);
    for (const std::string &n : names) bytes_ += n + '\0';
    bytes_ += '\0';
  }
  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject))
      return E_NOINTERFACE;
    *ppv = this;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetData(FORMATETC *fe, STGMEDIUM *m) override {
    if (fe->cfFormat != CF_HDROP || !(fe->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    memcpy(GlobalLock(h), bytes_.data(), bytes_.size());
    GlobalUnlock(h);
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = h;
    m->pUnkForRelease = nullptr;  // the receiver frees the block
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC *fe) override {
    return fe->cfFormat == CF_HDROP ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC **) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return E_NOTIMPL; }

 private:
  std::string bytes_;
};

// A top-level editor frame of any process.
BOOL CALLBACK FindFrame(HWND w, LPARAM lp) {
  char cls[64] = "";
  GetClassNameA(w, cls, sizeof cls);
  if (strcmp(cls, "BVWclassframe32") || !IsWindowVisible(w)) return TRUE;
  *(HWND *)lp = w;
  return FALSE;
}
HWND WaitAnyFrame(DWORD ms) {
  for (DWORD t = 0; t < ms; t += 100) {
    HWND w = nullptr;
    EnumWindows(FindFrame, (LPARAM)&w);
    if (w) return w;
    Sleep(100);
  }
  return nullptr;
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
  E2eRunUnix(("mkdir -p " + E2eSh(dir)).c_str(), 5000);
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
    // ".txt" owned by the prefix's own text type, which has an open command
    // (a fresh prefix has the type but leaves ".txt" unowned).
    oldTxt = "txtfile";
    SetValue(HKEY_CLASSES_ROOT, ".txt", nullptr, oldTxt);
    // ".xyz" owned by a type without an open command.
    SetValue(HKEY_CLASSES_ROOT, OldXyz, nullptr, "xyz data");
    SetValue(HKEY_CLASSES_ROOT, ".xyz", nullptr, OldXyz);
    CoInitialize(nullptr);
  }
  void TearDown() override {
    CloseGroupWindows();
    CoUninitialize();
    E2eRunUnix(("rm -rf " + E2eSh(UnixPath(base))).c_str(), 10000);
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
  // A prefix of its own: nothing installed, ".txt" owned by the system's type.
  ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, AppPathKey));
  ASSERT_NE(ReadValue(HKEY_CLASSES_ROOT, oldTxt + "\\shell\\open\\command", nullptr)[0], '<');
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
  Answer(pid, InstallTitle, "すでに [TXT] は [", IDYES);
  Answer(pid, InstallTitle, "すでに [XYZ] は関連付けされています", IDYES);
  // Wine's program manager conversation answers: the group is made.
  std::string closing = Answer(pid, InstallTitle, "", IDOK);
  EXPECT_EQ(closing, "スタートメニューに登録しました");
  ASSERT_EQ(WaitForSingleObject(app.pi.hProcess, 20000), WAIT_OBJECT_0);
  CloseGroupWindows();

  // The files.
  for (const char *f : {"SETUP.EXE", "BVW32.EXE", "BVDRAG.DLL", "BVHELP.DLL", "BVICON.DLL",
                        "BVMENU.DLL", "SYMINDEX.EXE", "BVW.INI", "BVWMODE.INI", "BVWKEY.INI",
                        "BVWMAC32.DLL", "BTATE.MAC", "BQUOTE.MAC", "BKUTEN.MAC"})
    EXPECT_TRUE(Exists(target + "\\" + f)) << f;
  // The sample macros are on the second tool bar and in the macro menu.
  {
    std::string keys = E2eReadFile(target + "\\BVWKEY.INI");
    for (const char *line : {"[ToolBar2]\r\n", "\t$BTATE.MAC\r\n", "\t$BKUTEN.MAC\r\n", "menubar \"ﾏｸﾛ(&C)\"\r\n"})
      EXPECT_NE(keys.find(line), std::string::npos) << line;
  }
  char color[64];
  GetPrivateProfileStringA("Color", "TextBack", "", color, sizeof color, (target + "\\BVW.INI").c_str());
  EXPECT_STREQ(color, "0 0 0");
  GetPrivateProfileStringA("MODE10", "PrintTab", "", color, sizeof color,
                           (target + "\\BVWMODE.INI").c_str());
  EXPECT_STREQ(color, "TRUE");

  // The registry, as reg.exe reads it in the 32-bit view.
  std::string editor = target + "\\BVW32.EXE";
  const std::string hklm = "HKLM\\", hkcr = "HKCR\\";
  EXPECT_EQ(RegQuery(hklm + AppPathKey, nullptr), editor);
  EXPECT_EQ(RegQuery(hklm + AppPathKey, "Path"), target);
  EXPECT_EQ(RegQuery(hklm + UninstallKey, "UninstallString"), "\"" + target + "\\SETUP.EXE\" /u");
  EXPECT_EQ(ReadValue(HKEY_LOCAL_MACHINE, UninstallKey, "DisplayName"), "テキストエディタＢＶ");
  EXPECT_EQ(RegQuery(hkcr + ".txt", nullptr), "ZAROREVO.TXT");
  EXPECT_EQ(RegQuery(hkcr + "ZAROREVO.TXT", "OldName"), oldTxt);
  EXPECT_EQ(RegQuery(hkcr + "ZAROREVO.TXT\\shell\\open\\command", nullptr),
            "\"" + editor + "\" \"%1\"");
  EXPECT_EQ(RegQuery(hkcr + "ZAROREVO.TXT\\DefaultIcon", nullptr), editor + ",8");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.TXT", nullptr), "テキスト文書(txt)");
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, "ZAROREVO.XYZ", nullptr), "ＢＶエディタ文書(XYZ)");
  EXPECT_EQ(RegQuery(hkcr + ".xyz", nullptr), "ZAROREVO.XYZ");
  EXPECT_EQ(RegQuery(hkcr + "ZAROREVO.XYZ", "OldName"), OldXyz);  // kept without an open command
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "ZAROREVO.ABCDEFGHIJK"));
  std::string clsid = std::string("CLSID\\") + SHELL_EXT_CLSID_TEXT;
  std::string handler = std::string("*\\shellex\\ContextMenuHandlers\\") + SHELL_EXT_CLSID_TEXT;
  EXPECT_EQ(RegQuery(hkcr + clsid, nullptr), "BVMenu");
  EXPECT_EQ(RegQuery(hkcr + clsid + "\\InProcServer32", nullptr), target + "\\BVMENU.DLL");
  EXPECT_EQ(RegQuery(hkcr + clsid + "\\InProcServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(RegQuery(hkcr + handler, nullptr), "");

  // The shortcuts: Send To and the desktop, and the program group that the
  // program manager's conversation made as a Start menu folder.
  std::string group = ShellFolder(CSIDL_PROGRAMS) + "\\ZA ROREVO";
  // (No readme ships with the system, so the group holds the editor alone.)
  EXPECT_EQ(Links(group), std::vector<std::string>{"ＢＶｴﾃﾞｨﾀ.lnk"}) << group;
  EXPECT_EQ(LinkTarget(group + "\\ＢＶｴﾃﾞｨﾀ.lnk"), editor);
  std::string sendTo = ShellFolder(CSIDL_SENDTO) + "\\BVエディタ.LNK";
  std::string desktop = ShellFolder(CSIDL_DESKTOPDIRECTORY) + "\\BVエディタ.LNK";
  EXPECT_EQ(LinkTarget(sendTo), editor);
  EXPECT_EQ(LinkTarget(desktop), editor);

  // The context-menu extension the way the shell uses it: made by its class
  // id from the registry, given two selected files, its one command chosen.
  // It starts the installed editor on both.
  {
    std::string docs = base + "\\docs";
    CreateDirectoryA(docs.c_str(), nullptr);
    std::vector<std::string> files = {docs + "\\one.txt", docs + "\\two words.txt"};
    for (const std::string &f : files) ASSERT_TRUE(E2eWriteFile(f, "text of " + f + "\r\n"));
    IContextMenu *cm = nullptr;
    ASSERT_EQ(CoCreateInstance(ShellExtClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu,
                               (void **)&cm),
              S_OK);
    IShellExtInit *init = nullptr;
    ASSERT_EQ(cm->QueryInterface(IID_IShellExtInit, (void **)&init), S_OK);
    DropData selection(files);
    EXPECT_EQ(init->Initialize(nullptr, &selection, nullptr), S_OK);
    init->Release();
    HMENU menu = CreatePopupMenu();
    HRESULT hr = cm->QueryContextMenu(menu, 0, 100, 0x7FFF, CMF_NORMAL);
    EXPECT_EQ(HRESULT_CODE(hr), 1);
    char item[64] = "";
    GetMenuStringA(menu, 100, item, sizeof item, MF_BYCOMMAND);
    EXPECT_STREQ(item, "ＢＶで開く");
    CMINVOKECOMMANDINFO ci = {};
    ci.cbSize = sizeof ci;
    ci.lpVerb = MAKEINTRESOURCEA(0);
    ci.nShow = SW_SHOWNORMAL;
    EXPECT_EQ(cm->InvokeCommand(&ci), S_OK);
    cm->Release();
    DestroyMenu(menu);

    E2eApp ed = {};
    E2eAppGuard edGuard{&ed};
    ed.frame = WaitAnyFrame(30000);
    ASSERT_TRUE(ed.frame);
    GetWindowThreadProcessId(ed.frame, &ed.pi.dwProcessId);
    ed.pi.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE,
                                 ed.pi.dwProcessId);
    ASSERT_TRUE(ed.pi.hProcess);
    char image[MAX_PATH] = "";
    DWORD n = sizeof image;
    QueryFullProcessImageNameA(ed.pi.hProcess, 0, image, &n);
    EXPECT_EQ(lstrcmpiA(image, editor.c_str()), 0) << image;
    std::vector<HWND> windows = E2eWaitDocumentWindows(ed.frame, 2, 30000);
    ASSERT_EQ(windows.size(), 2u);
    std::string titles;
    for (HWND w : windows) titles += Text(w) + "|";
    EXPECT_NE(titles.find("one.txt"), std::string::npos) << titles;
    EXPECT_NE(titles.find("two words.txt"), std::string::npos) << titles;
    Shot("shellext");
    DWORD code;
    EXPECT_TRUE(E2eClose(&ed, 20000, &code));
  }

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
    // "No" to the cancel question keeps the wizard.
    Click(p, IDC_CANCEL_PAGE);
    Answer(apid, InstallTitle, "中止しますか？", IDNO);
    // One more extension, settings only: it is registered for the installed
    // editor, not for the setup program's own folder it was started from.
    // Its key, without an owner, holds another program's entry.
    SetValue(HKEY_CLASSES_ROOT, ".bvq\\ShellNew", "NullFile", "");
    SendMessageA(GetDlgItem(p, IDC_EXTENSIONS), WM_SETTEXT, 0, (LPARAM) "bvq");
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_SUMMARY);
    ASSERT_TRUE(p);
    EXPECT_EQ(Text(GetDlgItem(p, IDC_SUMMARY)),
              "設定のみ行います\n関連付けるファイルの拡張子\n → bvq\n");
    Click(p, IDC_NEXT);
    Answer(apid, InstallTitle, "インストールを開始します", IDYES);
    EXPECT_EQ(Answer(apid, InstallTitle, "", IDOK), "インストールを終了しました");
    EXPECT_EQ(WaitForSingleObject(again.pi.hProcess, 20000), WAIT_OBJECT_0);
    EXPECT_EQ(RegQuery(hkcr + "ZAROREVO.BVQ\\shell\\open\\command", nullptr),
              "\"" + editor + "\" \"%1\"");
    EXPECT_EQ(RegQuery(hklm + AppPathKey, nullptr), editor);
    EXPECT_FALSE(Exists(E2eBuildPath("dist/BVW.INI")));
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
    // Other choices this time: the Windows layout on a 5-5-5 keyboard with
    // the text tool bar, a white background and the simple display.
    p = ShownPage(f2, IDC_LAYOUT_WIN);
    ASSERT_TRUE(p);
    for (int id : {IDC_LAYOUT_WIN, IDC_FKEYS_555, IDC_TOOL_TEXT})
      SendMessageA(GetDlgItem(p, id), BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(GetDlgItem(p, IDC_LAYOUT_AUTHOR), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_BACK_WHITE);
    ASSERT_TRUE(p);
    for (int id : {IDC_BACK_WHITE, IDC_DISPLAY_SIMPLE}) SendMessageA(GetDlgItem(p, id), BM_CLICK, 0, 0);
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_STARTMENU);
    ASSERT_TRUE(p);
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_EXTENSIONS);
    ASSERT_TRUE(p);
    SendMessageA(GetDlgItem(p, IDC_EXTENSIONS), WM_SETTEXT, 0, (LPARAM) "txt");
    Click(p, IDC_NEXT);
    p = ShownPage(f2, IDC_SUMMARY);
    ASSERT_TRUE(p);
    std::string summary2 = Text(GetDlgItem(p, IDC_SUMMARY));
    EXPECT_EQ(summary2.find("再インストール\n"), 0u);
    for (const char *line : {"キー定義＆メニュー → Windows 風\n", "ツールバー → 文字\n", "機種 → 98\n",
                             "背景色 → 白\n", "画面表示 → シンプル\n"})
      EXPECT_NE(summary2.find(line), std::string::npos) << line << summary2;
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
    EXPECT_EQ(RegQuery(hkcr + "ZAROREVO.TXT", "OldName"), oldTxt);
    // The key file joins the chosen layout, the text bar and fifteen keys.
    std::string keyFile = E2eReadFile(target + "\\BVWKEY.INI");
    for (const char *line : {"CTRL\t\tz\t= Undo\r\n", "menubar \"挿入(&I)\"\r\n",
                             "\"Cut\"\tBlockClipboardCut\r\n", "\"      \"\t15\r\n"})
      EXPECT_NE(keyFile.find(line), std::string::npos) << line;
    EXPECT_EQ(keyFile.find("CTRL\t\tkb\t= BlockSelect"), std::string::npos);
    std::string profile = target + "\\BVW.INI", format = target + "\\BVWMODE.INI";
    char value[64];
    GetPrivateProfileStringA("Color", "TextBack", "", value, sizeof value, profile.c_str());
    EXPECT_STREQ(value, "255 255 255");
    GetPrivateProfileStringA("Mode", "ShiftSelect", "", value, sizeof value, profile.c_str());
    EXPECT_STREQ(value, "TRUE");
    GetPrivateProfileStringA("MODE10", "PrintTab", "", value, sizeof value, format.c_str());
    EXPECT_STREQ(value, "FALSE");
    // The editor starts on them without a complaint.
    E2eApp ed = {};
    E2eAppGuard edGuard{&ed};
    ASSERT_TRUE(E2eStart(&ed, editor, "", "BVWclassframe32", 30000, target.c_str()));
    E2eSettle(ed);
    EXPECT_FALSE(Exists(target + "\\BVINIERR.LOG"));
    Shot("editor-windows-layout");
    DWORD code;
    EXPECT_TRUE(E2eClose(&ed, 20000, &code));
  }

  // The context-menu library this program loaded stayed loaded through the
  // reinstall (as the shell keeps it); now it is let go, so that the
  // uninstaller can delete it.
  CoUninitialize();
  CoInitialize(nullptr);

  // An uninstaller started elsewhere takes the installed folder from the
  // App Paths entry, and refuses when no setup program is there: nothing is
  // removed from the folder it was started in, nor from the installed one.
  {
    std::string setup = target + "\\SETUP.EXE", aside = target + "\\SETUP.EX_";
    ASSERT_TRUE(MoveFileA(setup.c_str(), aside.c_str()));
    E2eApp other = {};
    E2eAppGuard otherGuard{&other};
    ASSERT_TRUE(E2eStart(&other, E2eBuildPath("dist/SETUP.exe"), "-U", "#32770", 30000));
    Answer(other.pi.dwProcessId, UninstallTitle, "ＢＶはインストールされていません", IDOK);
    EXPECT_EQ(WaitForSingleObject(other.pi.hProcess, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(Exists(E2eBuildPath("dist/BVW32.EXE")));
    EXPECT_TRUE(Exists(editor));
    EXPECT_EQ(RegQuery(hklm + AppPathKey, nullptr), editor);
    ASSERT_TRUE(MoveFileA(aside.c_str(), setup.c_str()));
  }

  // A sample macro the user changed stays; the others go with the library.
  {
    std::string mine = target + "\\BQUOTE.MAC";
    std::string text = E2eReadFile(mine);
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(E2eWriteFile(mine, text + "' mine\r\n"));
    HANDLE f = CreateFileA(mine.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME t;
    GetSystemTimeAsFileTime(&t);
    ULARGE_INTEGER later;
    later.LowPart = t.dwLowDateTime;
    later.HighPart = t.dwHighDateTime;
    later.QuadPart += 10ull * 60 * 10000000;  // ten minutes on: another stamp
    t.dwLowDateTime = later.LowPart;
    t.dwHighDateTime = later.HighPart;
    SetFileTime(f, nullptr, nullptr, &t);
    CloseHandle(f);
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
  for (const char *f : {"BVW32.EXE", "BVDRAG.DLL", "BVMENU.DLL", "BVW.INI", "BVWKEY.INI", "BVW.BAK",
                        "BVWMAC32.DLL", "BTATE.MAC", "BKUTEN.MAC", "BNUMBER.MAC"})
    EXPECT_FALSE(Exists(target + "\\" + f)) << f;
  EXPECT_TRUE(Exists(target + "\\BQUOTE.MAC"));  // changed by the user
  EXPECT_TRUE(Exists(twin + "\\SETUP.EXE"));  // the twin folder without '%' is untouched
  // Every entry is gone and ".txt" has its former owner again.
  EXPECT_EQ(RegQuery(hklm + AppPathKey, nullptr), "<none>");
  EXPECT_EQ(RegQuery(hklm + UninstallKey, "UninstallString"), "<none>");
  EXPECT_EQ(RegQuery(hkcr + ".txt", nullptr), oldTxt);
  EXPECT_EQ(RegQuery(hkcr + "ZAROREVO.TXT", nullptr), "<none>");
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "ZAROREVO.TXT"));
  for (const char *key : {"ZAROREVO.XYZ", "ZAROREVO.BVQ"})
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, key)) << key;
  EXPECT_EQ(RegQuery(hkcr + ".xyz", nullptr), OldXyz);  // its former owner again
  // An extension key holding another program's entry keeps it; only the
  // value that named the system's type is gone.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".bvq\\ShellNew"));
  EXPECT_EQ(ReadValue(HKEY_CLASSES_ROOT, ".bvq", nullptr), "<no value>");
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, clsid));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, handler));
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\tovelu\\BV"));
  // The shortcuts and the group are gone.
  EXPECT_FALSE(Exists(sendTo));
  EXPECT_FALSE(Exists(desktop));
  EXPECT_FALSE(Exists(group));
}

}  // namespace
