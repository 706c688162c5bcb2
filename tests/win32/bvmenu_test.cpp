// The context-menu extension, loaded from the build tree as the shell loads
// it: its class factory and interfaces, the selection it takes from an
// HDROP data object (whole and malformed), and the editor's start through
// a fake "App Paths" entry that points at this very program, which then
// records the arguments it was given instead of running the tests.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/menu/bvclsid.h"
#include "tests/support/testutil.h"

// --- the recording "editor" ---------------------------------------------

// Started with BVMENU_RECORD set, this program is the editor the extension
// launched: it writes its arguments, one a line, to that file and ends
// before any test runs.  The file appears whole (written aside, then
// renamed), so the waiting test never reads half of it.
static int RecordArgumentsIfLaunched() {
  char out[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("BVMENU_RECORD", out, sizeof out);
  if (n == 0 || n >= sizeof out) return 0;
  std::string text;
  for (int i = 0; i < __argc; i++) text += std::string(__argv[i]) + "\n";
  std::string part = std::string(out) + ".part";
  HANDLE h = CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD done;
    WriteFile(h, text.data(), (DWORD)text.size(), &done, nullptr);
    CloseHandle(h);
    MoveFileA(part.c_str(), out);
  }
  ExitProcess(0);
}
static int Recorded = RecordArgumentsIfLaunched();

// --- loading the library ------------------------------------------------

typedef HRESULT(STDAPICALLTYPE *GetClassObjectFn)(REFCLSID, REFIID, void **);
typedef HRESULT(STDAPICALLTYPE *CanUnloadFn)(void);

static std::string WinPath(std::string p) {
  if (!p.empty() && p[0] == '/') p = "Z:" + p;
  for (char &c : p)
    if (c == '/') c = '\\';
  return p;
}

static std::string DllBuildPath(const char *relative) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  return WinPath(std::string(bin ? bin : ".") + "/" + relative);
}

static HMODULE Library;
static GetClassObjectFn GetClassObject;
static CanUnloadFn CanUnloadNow;

class BvMenu : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OleInitialize(nullptr);
    Library = LoadLibraryA(DllBuildPath("shell/menu/bvmenu.dll").c_str());
    if (!Library) return;
    GetClassObject = (GetClassObjectFn)(void *)GetProcAddress(Library, "DllGetClassObject");
    CanUnloadNow = (CanUnloadFn)(void *)GetProcAddress(Library, "DllCanUnloadNow");
  }
  void SetUp() override {
    ASSERT_NE(nullptr, Library) << DllBuildPath("shell/menu/bvmenu.dll");
    ASSERT_NE(nullptr, GetClassObject);
    ASSERT_NE(nullptr, CanUnloadNow);
  }
  void TearDown() override {
    if (CanUnloadNow) {
      EXPECT_EQ(S_OK, CanUnloadNow()) << "an object leaked";
    }
  }
};

// A new extension object, asked for IContextMenu.
static IContextMenu *NewMenu() {
  IClassFactory *cf = nullptr;
  if (FAILED(GetClassObject(ShellExtClsid, IID_IClassFactory, (void **)&cf))) return nullptr;
  IContextMenu *cm = nullptr;
  cf->CreateInstance(nullptr, IID_IContextMenu, (void **)&cm);
  cf->Release();
  return cm;
}

// --- drop blocks and a data object that hands them out --------------------

// The bytes of a CF_HDROP block: header, names each ended by 0, one more 0.
static std::string DropBytes(const std::vector<std::string> &names, bool wide = false) {
  DROPFILES head = {};
  head.pFiles = sizeof head;
  head.fWide = wide;
  std::string b((const char *)&head, sizeof head);
  for (const std::string &n : names) {
    if (!wide) {
      b += n;
      b += '\0';
      continue;
    }
    WCHAR w[1024];
    int k = MultiByteToWideChar(932, 0, n.c_str(), -1, w, 1024);
    b.append((const char *)w, k * sizeof(WCHAR));
  }
  b.append(wide ? 2 : 1, '\0');
  return b;
}

// A data object with one CF_HDROP block.  Each GetData hands out a fresh
// copy with this object as the medium's release object, so the test can see
// that every medium it gave was released.
class FakeData final : public IDataObject {
 public:
  explicit FakeData(const std::string &bytes, bool fail = false) : bytes_(bytes), fail_(fail) {}
  int given = 0, released = 0;

  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject))
      return E_NOINTERFACE;
    *ppv = this;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override {
    released++;
    return 1;
  }
  STDMETHODIMP GetData(FORMATETC *fe, STGMEDIUM *m) override {
    if (fail_ || fe->cfFormat != CF_HDROP || !(fe->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    memcpy(GlobalLock(h), bytes_.data(), bytes_.size());
    GlobalUnlock(h);
    handles_.push_back(h);
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = h;
    m->pUnkForRelease = this;
    given++;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC *) override { return E_NOTIMPL; }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC **) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return E_NOTIMPL; }
  ~FakeData() {
    for (HGLOBAL h : handles_) GlobalFree(h);
  }

 private:
  std::string bytes_;
  bool fail_;
  std::vector<HGLOBAL> handles_;
};

// Initialize on a fresh extension object with these drop bytes.
static HRESULT InitWith(IContextMenu *cm, FakeData *data) {
  IShellExtInit *init = nullptr;
  if (FAILED(cm->QueryInterface(IID_IShellExtInit, (void **)&init))) return E_NOINTERFACE;
  HRESULT hr = init->Initialize(nullptr, data, nullptr);
  init->Release();
  return hr;
}

// --- the fake App Paths entry ---------------------------------------------

static const char AppPathsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\BVW32.EXE";

static void SetAppPath(const std::string &value) {
  HKEY key;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, AppPathsKey, 0, nullptr, 0,
                                           KEY_SET_VALUE, nullptr, &key, nullptr));
  RegSetValueExA(key, nullptr, 0, REG_SZ, (const BYTE *)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(key);
}

static void RemoveAppPath() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, AppPathsKey); }

static std::string ThisProgram() {
  char p[MAX_PATH];
  GetModuleFileNameA(nullptr, p, sizeof p);
  return p;
}

// A copy of this program in a folder whose name holds a blank.
static std::string ProgramInBlankFolder() {
  std::string dir = WinPath(TestTempDir("bvmenu_editor")) + "\\my editor";
  CreateDirectoryA(dir.c_str(), nullptr);
  std::string exe = dir + "\\bvw32.exe";
  CopyFileA(ThisProgram().c_str(), exe.c_str(), FALSE);
  return exe;
}

// Invokes the menu item (offset 0) and waits for the started program's
// record: its arguments, argv[0] first.  Empty when nothing was started.
static std::vector<std::string> InvokeAndRecord(IContextMenu *cm, UINT_PTR offset = 0,
                                                DWORD waitMs = 30000) {
  std::string out = WinPath(TestTempDir("bvmenu_record")) + "\\args.txt";
  SetEnvironmentVariableA("BVMENU_RECORD", out.c_str());
  CMINVOKECOMMANDINFO ici = {};
  ici.cbSize = sizeof ici;
  ici.lpVerb = MAKEINTRESOURCEA(offset);
  ici.nShow = SW_SHOWNORMAL;
  HRESULT hr = cm->InvokeCommand(&ici);
  SetEnvironmentVariableA("BVMENU_RECORD", nullptr);
  EXPECT_EQ(S_OK, hr);
  std::vector<std::string> args;
  for (DWORD t = 0; t < waitMs && GetFileAttributesA(out.c_str()) == INVALID_FILE_ATTRIBUTES;
       t += 50)
    Sleep(50);
  std::string text = ReadWholeFile(out);
  size_t at = 0, nl;
  while ((nl = text.find('\n', at)) != std::string::npos) {
    args.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return args;
}

// --- COM objects ----------------------------------------------------------

// The factory and the extension answer for their own interfaces only, hand
// out the same object through both of the extension's interfaces, and the
// library may be unloaded once every reference is gone.
TEST_F(BvMenu, FactoryInterfacesAndReferenceCounts) {
  void *p = (void *)1;
  EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, GetClassObject(IID_IUnknown, IID_IClassFactory, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(S_OK, CanUnloadNow());

  IClassFactory *cf = nullptr;
  ASSERT_EQ(S_OK, GetClassObject(ShellExtClsid, IID_IClassFactory, (void **)&cf));
  EXPECT_EQ(S_FALSE, CanUnloadNow());
  p = (void *)1;
  EXPECT_EQ(E_NOINTERFACE, cf->QueryInterface(IID_IContextMenu, &p));
  EXPECT_EQ(nullptr, p);
  IUnknown *unk = nullptr;
  ASSERT_EQ(S_OK, cf->QueryInterface(IID_IUnknown, (void **)&unk));
  EXPECT_EQ(1u, unk->Release());  // the caller's reference remains
  EXPECT_EQ(E_NOTIMPL, cf->LockServer(TRUE));

  // Aggregation is refused; an interface the extension lacks frees it.
  p = (void *)1;
  EXPECT_EQ(CLASS_E_NOAGGREGATION, cf->CreateInstance(unk, IID_IContextMenu, &p));
  EXPECT_EQ(nullptr, p);
  EXPECT_EQ(E_NOINTERFACE, cf->CreateInstance(nullptr, IID_IDropTarget, &p));
  EXPECT_EQ(nullptr, p);

  IContextMenu *cm = nullptr;
  ASSERT_EQ(S_OK, cf->CreateInstance(nullptr, IID_IContextMenu, (void **)&cm));
  EXPECT_EQ(0u, cf->Release());
  EXPECT_EQ(S_FALSE, CanUnloadNow());  // the extension is still alive

  IShellExtInit *init = nullptr;
  ASSERT_EQ(S_OK, cm->QueryInterface(IID_IShellExtInit, (void **)&init));
  IContextMenu *back = nullptr;
  ASSERT_EQ(S_OK, init->QueryInterface(IID_IContextMenu, (void **)&back));
  EXPECT_EQ(cm, back);
  IUnknown *u1 = nullptr, *u2 = nullptr;
  cm->QueryInterface(IID_IUnknown, (void **)&u1);
  init->QueryInterface(IID_IUnknown, (void **)&u2);
  EXPECT_EQ(u1, u2);  // one object behind both interfaces
  EXPECT_EQ(6u, init->AddRef());
  EXPECT_EQ(5u, init->Release());
  u1->Release();
  u2->Release();
  back->Release();
  init->Release();
  EXPECT_EQ(S_FALSE, CanUnloadNow());
  EXPECT_EQ(0u, cm->Release());
  EXPECT_EQ(S_OK, CanUnloadNow());
}

// The one item goes in at the index with the first id; its text comes back
// from GetCommandString within the given size, in both string forms.
TEST_F(BvMenu, MenuItemAndCommandStrings) {
  IContextMenu *cm = NewMenu();
  ASSERT_NE(nullptr, cm);
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "first");
  AppendMenuA(menu, MF_STRING, 2, "second");
  EXPECT_EQ(MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1), cm->QueryContextMenu(menu, 1, 100, 200, 0));
  EXPECT_EQ(MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1),
            cm->QueryContextMenu(CreatePopupMenu(), 0, 300, 400, CMF_DEFAULTONLY));
  ASSERT_EQ(3, GetMenuItemCount(menu));
  char text[64] = {};
  GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ("ＢＶで開く", text);
  EXPECT_EQ(100u, GetMenuItemID(menu, 1));
  EXPECT_EQ(2u, GetMenuItemID(menu, 2));
  DestroyMenu(menu);

  char buf[64];
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(S_OK, cm->GetCommandString(0, GCS_HELPTEXTA, nullptr, buf, sizeof buf));
  EXPECT_STREQ("ＢＶで開く", buf);
  memset(buf, 'x', sizeof buf);
  EXPECT_EQ(S_OK, cm->GetCommandString(0, GCS_VERBA, nullptr, buf, 5));
  EXPECT_EQ(0, buf[4]);  // cut to the size, terminated
  EXPECT_EQ('x', buf[5]);
  WCHAR w[16];
  EXPECT_EQ(S_OK, cm->GetCommandString(0, GCS_HELPTEXTW, nullptr, (char *)w, 16));
  EXPECT_EQ(0xFF22, w[0]);  // full-width B
  EXPECT_EQ(0, w[5]);
  EXPECT_EQ(S_OK, cm->GetCommandString(0, GCS_VALIDATEA, nullptr, nullptr, 0));
  EXPECT_EQ(S_OK, cm->GetCommandString(2, GCS_HELPTEXTA, nullptr, buf, sizeof buf));
  EXPECT_EQ(E_INVALIDARG, cm->GetCommandString(3, GCS_HELPTEXTA, nullptr, buf, sizeof buf));

  CMINVOKECOMMANDINFO ici = {};
  ici.cbSize = sizeof ici;
  ici.lpVerb = "open";
  EXPECT_EQ(E_FAIL, cm->InvokeCommand(&ici));
  ici.lpVerb = MAKEINTRESOURCEA(3);
  EXPECT_EQ(E_INVALIDARG, cm->InvokeCommand(&ici));
  EXPECT_EQ(0u, cm->Release());
}

// --- the selection --------------------------------------------------------

// Blocks that are whole give S_OK; every malformed block, a missing data
// object and a data object without CF_HDROP give E_FAIL.  The medium is
// released on every path.
TEST_F(BvMenu, InitializeChecksTheDropBlock) {
  std::string good = DropBytes({"C:\\a.txt", "C:\\b.txt"});
  std::string noEnd = good.substr(0, good.size() - 2);  // last name unterminated
  std::string badOffset = good;
  ((DROPFILES *)&badOffset[0])->pFiles = (DWORD)good.size() + 10;
  std::string intoHeader = good;
  ((DROPFILES *)&intoHeader[0])->pFiles = 4;
  std::string wideOdd = DropBytes({"C:\\w.txt"}, true);
  wideOdd.resize(wideOdd.size() - 1);  // half a closing wide 0
  const struct {
    const char *id;
    std::string bytes;
    HRESULT want;
  } cases[] = {
      {"two names", good, S_OK},
      {"wide names", DropBytes({"C:\\日本語.txt", "C:\\x y.txt"}, true), S_OK},
      {"no names", DropBytes({}), E_FAIL},
      {"header cut short", good.substr(0, 12), E_FAIL},
      {"list missing its closing 0", good.substr(0, good.size() - 1), E_FAIL},
      {"name runs off the block", noEnd, E_FAIL},
      {"names beyond the block", badOffset, E_FAIL},
      {"names inside the header", intoHeader, E_FAIL},
      {"wide list cut mid-character", wideOdd, E_FAIL},
      {"only refused names", DropBytes({"C:\\q\"uote.txt", std::string(300, 'n')}), E_FAIL},
  };
  for (const auto &c : cases) {
    IContextMenu *cm = NewMenu();
    ASSERT_NE(nullptr, cm);
    FakeData data(c.bytes);
    EXPECT_EQ(c.want, InitWith(cm, &data)) << c.id;
    EXPECT_EQ(1, data.given) << c.id;
    EXPECT_EQ(1, data.released) << c.id << ": medium not released";
    cm->Release();
  }
  IContextMenu *cm = NewMenu();
  FakeData none("", true);
  EXPECT_EQ(E_FAIL, InitWith(cm, &none));
  IShellExtInit *init = nullptr;
  cm->QueryInterface(IID_IShellExtInit, (void **)&init);
  EXPECT_EQ(E_FAIL, init->Initialize(nullptr, nullptr, nullptr));
  init->Release();
  cm->Release();
}

// --- starting the editor --------------------------------------------------

class BvMenuLaunch : public BvMenu {
 protected:
  void TearDown() override {
    RemoveAppPath();
    BvMenu::TearDown();
  }
};

// The editor gets the selection as its arguments: the first 20 files, each
// one argument however it is spelt; names that could break the command line
// or would be cut are left out.
TEST_F(BvMenuLaunch, EditorGetsTheSelectedFiles) {
  std::string exe = ThisProgram();
  std::vector<std::string> names;
  for (int i = 0; i < 25; i++) names.push_back("C:\\dir\\file" + std::to_string(i) + ".txt");
  names[1] = "C:\\with blanks\\a b.txt";
  names[2] = "C:\\日本語\\表示.txt";  // a trail byte 0x5C
  names[3] = "C:\\evil\" -X \"b.txt";
  names[4] = "C:\\" + std::string(300, 'L');
  static const struct {
    const char *id;
    bool wide;
  } forms[] = {{"ansi block", false}, {"wide block", true}};
  for (const auto &f : forms) {
    SetAppPath(exe);
    IContextMenu *cm = NewMenu();
    ASSERT_NE(nullptr, cm);
    FakeData data(DropBytes(names, f.wide));
    ASSERT_EQ(S_OK, InitWith(cm, &data)) << f.id;
    std::vector<std::string> args = InvokeAndRecord(cm);
    std::vector<std::string> want = {exe, names[0], names[1], names[2]};
    for (int i = 5; i < 22; i++) want.push_back(names[i]);
    EXPECT_EQ(want, args) << f.id;
    cm->Release();
  }
}

// The App Paths value is quoted unless it already is, so a path with a
// blank starts the right program.
TEST_F(BvMenuLaunch, EditorPathQuotedOnce) {
  std::string blank = ProgramInBlankFolder();
  static const struct {
    const char *id;
    bool quote;
  } cases[] = {{"plain value", false}, {"quoted value", true}};
  for (const auto &c : cases) {
    SetAppPath(c.quote ? "\"" + blank + "\"" : blank);
    IContextMenu *cm = NewMenu();
    FakeData data(DropBytes({"C:\\one.txt"}));
    ASSERT_EQ(S_OK, InitWith(cm, &data));
    std::vector<std::string> args = InvokeAndRecord(cm);
    std::vector<std::string> want = {blank, "C:\\one.txt"};
    EXPECT_EQ(want, args) << c.id;
    cm->Release();
  }
}

// Only absolute paths reach the editor: a name that would read as one of
// its options ("-P<profile>", "/K<file>") or as a name relative to its
// folder is left out, whatever the shell put into the block.
TEST_F(BvMenuLaunch, OnlyAbsolutePathsReachTheEditor) {
  SetAppPath(ThisProgram());
  std::vector<std::string> kept = {"C:\\a.txt", "d:/b.txt", "\\\\server\\share\\c.txt",
                                   "//host/vol/d.txt", "\\\\表\\s\\e.txt"};  // 表: trail byte 0x5C
  std::vector<std::string> refused = {
      "-PZ:\\evil\\BVW.INI", "/Kfoo.ini", "-Q", "relative.txt", "dir\\x.txt", "C:x.txt",
      "C:", "\\rooted.txt", "\\\\server", "\\\\server\\", "\\\\\\share\\f",
      "\\\\?\\C:\\long.txt", "\\\\.\\COM1", ",12", "1:\\x.txt"};
  for (bool wide : {false, true}) {
    std::vector<std::string> names;
    for (size_t i = 0; i < refused.size() || i < kept.size(); i++) {
      if (i < refused.size()) names.push_back(refused[i]);
      if (i < kept.size()) names.push_back(kept[i]);
    }
    IContextMenu *cm = NewMenu();
    ASSERT_NE(nullptr, cm);
    FakeData data(DropBytes(names, wide));
    ASSERT_EQ(S_OK, InitWith(cm, &data)) << wide;
    std::vector<std::string> args = InvokeAndRecord(cm);
    std::vector<std::string> want = {ThisProgram()};
    want.insert(want.end(), kept.begin(), kept.end());
    EXPECT_EQ(want, args) << (wide ? "wide block" : "ansi block");
    cm->Release();
  }
  IContextMenu *cm = NewMenu();
  FakeData data(DropBytes({"-PZ:\\evil.ini", "relative.txt"}));
  EXPECT_EQ(E_FAIL, InitWith(cm, &data)) << "nothing left to open";
  cm->Release();
}

// Offsets 1 and 2 start nothing.
TEST_F(BvMenuLaunch, OtherOffsetsStartNothing) {
  SetAppPath(ThisProgram());
  IContextMenu *cm = NewMenu();
  FakeData data(DropBytes({"C:\\one.txt"}));
  ASSERT_EQ(S_OK, InitWith(cm, &data));
  EXPECT_TRUE(InvokeAndRecord(cm, 1, 1500).empty());
  EXPECT_TRUE(InvokeAndRecord(cm, 2, 500).empty());
  cm->Release();
}

// The message box the failure shows: its text is noted and OK pressed by a
// timer that runs inside the box's own message loop.
static std::string FailureText;
static int FailureBoxes;

static void CALLBACK CloseMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  HWND box = FindWindowA("#32770", nullptr);
  if (!box || GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId()) return;
  char text[256] = {}, caption[64] = {"?"};
  GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
  GetWindowTextA(box, caption, sizeof caption);
  FailureText = std::string(caption) + "|" + text;
  FailureBoxes++;
  PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// A missing entry and an entry naming no program both end in the message
// box, and nothing is started.
TEST_F(BvMenuLaunch, FailureShowsTheMessageBox) {
  std::string missing = WinPath(TestTempDir("bvmenu_missing")) + "\\bvw32.exe";
  static const struct {
    const char *id;
    bool set;
  } cases[] = {{"no entry", false}, {"no such program", true}};
  for (const auto &c : cases) {
    RemoveAppPath();
    if (c.set) SetAppPath(missing);
    IContextMenu *cm = NewMenu();
    FakeData data(DropBytes({"C:\\one.txt"}));
    ASSERT_EQ(S_OK, InitWith(cm, &data));
    FailureText.clear();
    FailureBoxes = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 200, CloseMessageBox);
    EXPECT_TRUE(InvokeAndRecord(cm, 0, 500).empty()) << c.id;
    KillTimer(nullptr, timer);
    EXPECT_EQ(1, FailureBoxes) << c.id;
    EXPECT_EQ("|ＢＶを起動できませんでした", FailureText) << c.id;
    cm->Release();
  }
}
