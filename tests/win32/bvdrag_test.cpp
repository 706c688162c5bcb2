// The drag-and-drop library, loaded from the build tree as the editor loads
// it, with a recording callback in the editor's place: registering and
// revoking document windows, drops from "another program" (this test's own
// drop source and data object, through the system's DoDragDrop) onto a
// registered window, drags started by the library, and its data object as
// a receiver sees it.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/drag/bvdrag.h"

// --- the library and the recording callback -------------------------------

static std::string DllBuildPath(const char *relative) {
  const char *bin = std::getenv("BV_BINARY_DIR");
  std::string p = std::string(bin ? bin : ".") + "/" + relative;
  if (p[0] == '/') p = "Z:" + p;
  for (char &c : p)
    if (c == '/') c = '\\';
  return p;
}

static HMODULE Library;
static DragAndDropFn DragAndDrop;

// What the callback answers, and what it saw.
struct Script {
  int enterResult = 1;
  DWORD enterEffect = DROPEFFECT_COPY;  // set at codes 1, 2 and 4
  int dropResult = 1;
  const char *supply = "dragged";       // code 7 text
  int continueAnswer = 0;               // code 8
  int cancelAfter = 0;                  // code 8: cancel from this call on (0 never)
};
static Script S;
static std::string Codes;          // "1 2 4 5", a run of 2s or 6s written once
static std::vector<DragCallbackArgs> Seen;
static std::string DroppedText;    // code 5's memory, as text
static std::vector<std::string> Traces;
static std::vector<DWORD> Values;  // codes 6 and 8: their value
static int ContinueCalls;

static void Note(const std::string &c) {
  bool repeatable = c == "2" || c == "6";  // over and feedback come in runs
  if (repeatable && !Codes.empty() && Codes.compare(Codes.size() - 1, 1, c) == 0) return;
  if (!Codes.empty()) Codes += " ";
  Codes += c;
}

static int __cdecl Recorder(HWND window, int code, LPARAM data) {
  if (code == DRAG_CB_TRACE) {
    Traces.push_back((const char *)data);
    return 0;
  }
  if (code == DRAG_CB_FEEDBACK || code == DRAG_CB_QUERY_CONTINUE) {
    Values.push_back((DWORD)data);
    Note(std::to_string(code));
    if (code == DRAG_CB_QUERY_CONTINUE) {
      ContinueCalls++;
      if (S.cancelAfter && ContinueCalls >= S.cancelAfter) return DRAGDROP_S_CANCEL;
      return S.continueAnswer;
    }
    return 0;
  }
  DragCallbackArgs *a = (DragCallbackArgs *)data;
  Seen.push_back(*a);
  std::string c = std::to_string(code);
  if (code == DRAG_CB_ENTER && !a->effect) c += "n";
  if (code == DRAG_CB_DROP && a->index == -1) c += "x";
  Note(c);
  switch (code) {
    case DRAG_CB_ENTER:
      if (a->effect) *a->effect = S.enterEffect;
      a->result = S.enterResult;
      break;
    case DRAG_CB_OVER:
      *a->effect = S.enterEffect;
      break;
    case DRAG_CB_DROP_QUERY:
      if (S.dropResult) *a->effect = S.enterEffect;
      a->result = S.dropResult;
      break;
    case DRAG_CB_DROP:
      if (a->memory) {
        const char *p = (const char *)GlobalLock(a->memory);
        size_t n = strnlen(p, GlobalSize(a->memory));
        EXPECT_LT(n, GlobalSize(a->memory)) << "text not terminated";
        DroppedText.assign(p, n);
        GlobalUnlock(a->memory);
      }
      break;
    case DRAG_CB_GET_DATA:
      if (!a->memory && S.supply) {
        size_t n = strlen(S.supply) + 1;
        a->memory = GlobalAlloc(GMEM_MOVEABLE, n);
        memcpy(GlobalLock(a->memory), S.supply, n);
        GlobalUnlock(a->memory);
      }
      break;
  }
  return 0;
}

static void ClearRecord() {
  S = Script();
  Codes.clear();
  Seen.clear();
  DroppedText.clear();
  Traces.clear();
  Values.clear();
  ContinueCalls = 0;
}

static bool Traced(const char *text) {
  for (const std::string &t : Traces)
    if (t == text) return true;
  return false;
}

// The last reference count a kind of object traced ("CDropT REF = ").
static std::string LastCount(const char *prefix) {
  std::string last;
  for (const std::string &t : Traces)
    if (t.compare(0, strlen(prefix), prefix) == 0) last = t;
  return last;
}

// --- windows --------------------------------------------------------------

static HWND MakeWindow(int x) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "BvDragTestWindow";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, x, 100,
                           200, 200, nullptr, nullptr, wc.hInstance, nullptr);
  UpdateWindow(w);
  return w;
}

static HWND WindowA, WindowB;

static POINT CentreOf(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

static void PointAt(HWND w) {
  POINT p = CentreOf(w);
  SetCursorPos(p.x, p.y);
}

class BvDrag : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Library = LoadLibraryA(DllBuildPath("shell/drag/bvdrag.dll").c_str());
    if (!Library) return;
    DragAndDrop = (DragAndDropFn)(void *)GetProcAddress(Library, "DragAndDrop");
    if (DragAndDrop) DragAndDrop(DRAG_OP_INIT, (LPARAM)Recorder, 0, 0, 0);
    WindowA = MakeWindow(100);
    WindowB = MakeWindow(400);
  }
  static void TearDownTestSuite() {
    if (DragAndDrop) DragAndDrop(DRAG_OP_UNINIT, 0, 0, 0, 0);
  }
  void SetUp() override {
    ASSERT_NE(nullptr, Library);
    ASSERT_NE(nullptr, DragAndDrop);
    ClearRecord();
  }
};

// --- the drop source and data of "another program" -------------------------

class OtherData final : public IDataObject {
 public:
  OtherData(bool text, bool gettable, std::string bytes)
      : text_(text), gettable_(gettable), bytes_(std::move(bytes)) {}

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
    if (QueryGetData(fe) != S_OK || !gettable_) return DV_E_FORMATETC;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    memcpy(GlobalLock(m->hGlobal), bytes_.data(), bytes_.size());
    GlobalUnlock(m->hGlobal);
    m->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC *fe) override {
    return text_ && fe->cfFormat == CF_TEXT ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) override { return E_NOTIMPL; }
  STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP EnumFormatEtc(DWORD, IEnumFORMATETC **) override { return E_NOTIMPL; }
  STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return E_NOTIMPL; }
  STDMETHODIMP DUnadvise(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override { return E_NOTIMPL; }

 private:
  bool text_, gettable_;
  std::string bytes_;
};

// Keeps the drag going for `steps` state changes, then drops; with
// `leaveAt`, the pointer moves off every window at that step.
class OtherSource final : public IDropSource {
 public:
  OtherSource(int steps, int leaveAt) : steps_(steps), leaveAt_(leaveAt) {}
  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropSource))
      return E_NOINTERFACE;
    *ppv = this;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP QueryContinueDrag(BOOL, DWORD) override {
    if (++calls_ == leaveAt_) SetCursorPos(5, 700);
    return calls_ > steps_ ? DRAGDROP_S_DROP : S_OK;
  }
  STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int steps_, leaveAt_, calls_ = 0;
};

// A drop of another program's data over `target`: the system's effect.
static DWORD DropFromElsewhere(HWND target, OtherData *data, int leaveAt = 0) {
  PointAt(target);
  OtherSource source(4, leaveAt);
  DWORD effect = 0;
  DoDragDrop(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  return effect;
}

// --- registering ------------------------------------------------------------

// A drop target the test registers itself, to see whether a window is taken.
class Probe final : public IDropTarget {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropTarget))
      return E_NOINTERFACE;
    *ppv = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++ref; }
  STDMETHODIMP_(ULONG) Release() override { return --ref; }
  STDMETHODIMP DragEnter(IDataObject *data, DWORD, POINTL, DWORD *effect) override;
  STDMETHODIMP DragOver(DWORD, POINTL, DWORD *effect) override {
    *effect = DROPEFFECT_COPY;
    return S_OK;
  }
  STDMETHODIMP DragLeave() override { return S_OK; }
  STDMETHODIMP Drop(IDataObject *data, DWORD, POINTL, DWORD *effect) override;
  ULONG ref = 1;
  std::string log;  // what the data object answered, for the format test
  std::string text;
};

static bool Taken(HWND w) {
  Probe probe;
  HRESULT hr = RegisterDragDrop(w, &probe);
  if (hr == S_OK) RevokeDragDrop(w);
  return hr == DRAGDROP_E_ALREADYREGISTERED;
}

// Two windows of one document (one slot) are registered and revoked apart;
// revoking frees the target; a window never registered is left alone.
TEST_F(BvDrag, RegisterAndRevokePerWindow) {
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_REGISTER, 7, (LPARAM)WindowA, 0, 0));
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_REGISTER, 7, (LPARAM)WindowB, 0, 0));
  EXPECT_TRUE(Taken(WindowA));
  EXPECT_TRUE(Taken(WindowB));
  Traces.clear();
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_REVOKE, 7, (LPARAM)WindowA, 0, 0));
  EXPECT_FALSE(Taken(WindowA));
  EXPECT_TRUE(Taken(WindowB));
  EXPECT_EQ("CDropT REF = 0\r\n", LastCount("CDropT REF"));

  // The second view still takes drops, under its slot and window.
  OtherData data(true, true, std::string("x", 2));
  DropFromElsewhere(WindowB, &data);
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(7, Seen[0].index);
  EXPECT_EQ(WindowB, Seen[0].window);

  Traces.clear();
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_REVOKE, 7, (LPARAM)WindowB, 0, 0));
  EXPECT_FALSE(Taken(WindowB));
  EXPECT_EQ("CDropT REF = 0\r\n", LastCount("CDropT REF"));
  Traces.clear();
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_REVOKE, 7, (LPARAM)WindowB, 0, 0));  // none: nothing
  EXPECT_EQ(0, DragAndDrop(99, 1, 2, 3, 4));
  EXPECT_TRUE(Traces.empty());
}

// --- drops from elsewhere ---------------------------------------------------

// A drop from another program over a registered window, case by case: the
// callback codes in order (a run of 2s or 6s once; "1n" the refusing call with no
// effect, "5x" the drop whose data could not be had), the text handed to
// the editor and the effect the dropping program sees.
TEST_F(BvDrag, DropsFromAnotherProgram) {
  const struct {
    const char *id;
    bool text, gettable;
    std::string bytes;
    int enterResult, dropResult, leaveAt;
    const char *codes;
    const char *dropped;
    DWORD effect;
  } cases[] = {
      {"text dropped", true, true, std::string("hello", 6), 1, 1, 0, "1 2 4 5", "hello", 1},
      {"no text", false, true, "", 1, 1, 0, "1 1n", "", 0},
      {"not interested", true, true, std::string("a", 2), 0, 1, 0, "1", "", 0},
      {"nothing to fetch", true, true, std::string("a", 2), 1, 0, 0, "1 2 4", "", 0},
      {"data not had", true, false, "", 1, 1, 0, "1 2 4 5x", "", 0},
      {"text unterminated", true, true, "abc", 1, 1, 0, "1 2 4 5", "abc", 1},
      {"left again", true, true, std::string("a", 2), 1, 1, 3, "1 2 3", "", 0},
  };
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_REGISTER, 3, (LPARAM)WindowA, 0, 0));
  for (const auto &c : cases) {
    ClearRecord();
    S.enterResult = c.enterResult;
    S.dropResult = c.dropResult;
    OtherData data(c.text, c.gettable, c.bytes);
    EXPECT_EQ(c.effect, DropFromElsewhere(WindowA, &data, c.leaveAt)) << c.id;
    EXPECT_EQ(c.codes, Codes) << c.id;
    EXPECT_EQ(c.dropped, DroppedText) << c.id;
    for (const DragCallbackArgs &a : Seen) {
      if (a.index == -1) {
        EXPECT_EQ(nullptr, a.window) << c.id;
        EXPECT_EQ(nullptr, a.memory) << c.id;
        continue;
      }
      EXPECT_EQ(3, a.index) << c.id;
      EXPECT_EQ(WindowA, a.window) << c.id;
    }
  }
  // The pointer arrives in screen coordinates.
  ClearRecord();
  OtherData data(true, true, std::string("p", 2));
  DropFromElsewhere(WindowA, &data);
  POINT p = CentreOf(WindowA);
  ASSERT_FALSE(Seen.empty());
  EXPECT_EQ(p.x, Seen[0].x);
  EXPECT_EQ(p.y, Seen[0].y);
  DragAndDrop(DRAG_OP_REVOKE, 3, (LPARAM)WindowA, 0, 0);
}

// --- drags started by the editor ----------------------------------------------

static HGLOBAL TextHandle(const char *s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(s) + 1);
  strcpy((char *)GlobalLock(h), s);
  GlobalUnlock(h);
  return h;
}

// Released at once (no button is held), the drag drops where the pointer
// is: onto a registered editor window the text comes from the callback
// (code 7) and arrives with code 5; the effect the editor chose is op 3's
// result, and a move not allowed drops nothing.
TEST_F(BvDrag, DragIntoAnEditorWindow) {
  DragAndDrop(DRAG_OP_REGISTER, 5, (LPARAM)WindowB, 0, 0);
  static const struct {
    const char *id;
    DWORD effect;
    int moveAllowed;
    int want;
    const char *codes;
  } cases[] = {
      {"copy", DROPEFFECT_COPY, 1, 1, "1 6 4 7 5"},
      {"move", DROPEFFECT_MOVE, 1, 2, "1 6 4 7 5"},
      {"move not allowed", DROPEFFECT_MOVE, 0, 0, "1 6 3"},
  };
  for (const auto &c : cases) {
    ClearRecord();
    S.enterEffect = c.effect;
    PointAt(WindowB);
    EXPECT_EQ(c.want, DragAndDrop(DRAG_OP_START, 4, (LPARAM)WindowA, 0, c.moveAllowed)) << c.id;
    EXPECT_EQ(c.codes, Codes) << c.id;
    EXPECT_EQ(c.want ? "dragged" : "", DroppedText) << c.id;
    // Code 7 names the source's slot and window; the others the target's.
    for (const DragCallbackArgs &a : Seen) EXPECT_EQ(a.index == 4 ? WindowA : WindowB, a.window);
    EXPECT_TRUE(Traced("[Drop]\r\n") || !c.want) << c.id;
    EXPECT_EQ("CDropS m_cRef = 0\r\n", LastCount("CDropS m_cRef")) << c.id;
    EXPECT_EQ("CDataObject m_cRef = 0\r\n", LastCount("CDataObject m_cRef")) << c.id;
  }
  DragAndDrop(DRAG_OP_REVOKE, 5, (LPARAM)WindowB, 0, 0);
}

// Esc ends the drag with result 0, and the text handle given to op 3 is
// freed with the data object.
TEST_F(BvDrag, EscapeCancels) {
  DragAndDrop(DRAG_OP_REGISTER, 5, (LPARAM)WindowB, 0, 0);
  PointAt(WindowB);
  HGLOBAL h = TextHandle("given");
  PostMessageA(WindowA, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_START, 4, (LPARAM)WindowA, (LPARAM)h, 1));
  EXPECT_EQ("", Codes);
  EXPECT_TRUE(Traced("CDataObject destroyed\r\n"));
  EXPECT_EQ(0u, GlobalSize(h));  // freed
  DragAndDrop(DRAG_OP_REVOKE, 5, (LPARAM)WindowB, 0, 0);
}

// With the left button held the drag asks the editor whether to go on
// (code 8, the key state) and reports feedback (code 6); the editor's
// cancel ends it with result 0.
TEST_F(BvDrag, EditorCancelsWhileButtonHeld) {
  PointAt(WindowA);
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &in, sizeof in);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);  // button now down
  S.cancelAfter = 3;
  EXPECT_EQ(0, DragAndDrop(DRAG_OP_START, 4, (LPARAM)WindowA, 0, 1));
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof in);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ("8 6 8 6 8", Codes);
  ASSERT_FALSE(Values.empty());
  EXPECT_TRUE(Values[0] & MK_LBUTTON);
}

// --- the data object as a receiver sees it ------------------------------------

// The receiver's checks of the data object run in DragEnter, where it first
// has it; the text is fetched in Drop.
STDMETHODIMP Probe::DragEnter(IDataObject *data, DWORD, POINTL, DWORD *effect) {
  FORMATETC text = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  FORMATETC other = text;
  other.cfFormat = CF_UNICODETEXT;
  FORMATETC icon = text;
  icon.dwAspect = DVASPECT_ICON;
  FORMATETC file = text;
  file.tymed = TYMED_FILE;
  auto add = [this](const char *what, bool ok) { log += std::string(what) + (ok ? "+ " : "- "); };
  add("text", data->QueryGetData(&text) == S_OK);
  add("unicode", data->QueryGetData(&other) == S_OK);
  add("icon", data->QueryGetData(&icon) == S_OK);
  add("file", data->QueryGetData(&file) == S_OK);
  STGMEDIUM m = {};
  add("get-unicode", data->GetData(&other, &m) == S_OK);
  add("here", data->GetDataHere(&text, &m) == S_OK);
  add("set", data->SetData(&text, &m, FALSE) == S_OK);
  void *p = nullptr;
  add("qi-source", data->QueryInterface(IID_IDropSource, &p) == S_OK);

  IEnumFORMATETC *e = nullptr;
  if (data->EnumFormatEtc(DATADIR_GET, &e) == S_OK) {
    FORMATETC f[3] = {};
    ULONG got = 9;
    add("next3", e->Next(3, f, &got) == S_OK);
    add(got == 1 && f[0].cfFormat == CF_TEXT && f[0].tymed == TYMED_HGLOBAL ? "one-text" : "bad",
        true);
    add("next-end", e->Next(1, f, &got) == S_OK);
    e->Reset();
    add("skip1", e->Skip(1) == S_OK);
    add("next-after-skip", e->Next(1, f, nullptr) == S_OK);
    e->Reset();
    IEnumFORMATETC *c = nullptr;
    e->Clone(&c);
    add("clone-next", c && c->Next(1, f, nullptr) == S_OK);
    if (c) c->Release();
    e->Release();
  }
  *effect = DROPEFFECT_COPY;
  return S_OK;
}

STDMETHODIMP Probe::Drop(IDataObject *data, DWORD, POINTL, DWORD *effect) {
  FORMATETC fe = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m = {};
  if (data->GetData(&fe, &m) == S_OK) {
    text = (const char *)GlobalLock(m.hGlobal);
    GlobalUnlock(m.hGlobal);
    log += m.pUnkForRelease ? "release-object " : "no-release-object ";
    HGLOBAL h = m.hGlobal;
    ReleaseStgMedium(&m);
    log += GlobalSize(h) ? "kept" : "freed";  // the data object still owns it
  }
  *effect = DROPEFFECT_COPY;
  return S_OK;
}

TEST_F(BvDrag, DataObjectFormats) {
  Probe probe;
  ASSERT_EQ(S_OK, RegisterDragDrop(WindowB, &probe));
  PointAt(WindowB);
  EXPECT_EQ(1, DragAndDrop(DRAG_OP_START, 4, (LPARAM)WindowA, 0, 1));
  RevokeDragDrop(WindowB);
  EXPECT_EQ(
      "text+ unicode- icon- file- get-unicode- here- set- qi-source- next3- one-text+ "
      "next-end- skip1+ next-after-skip- clone-next+ release-object kept",
      probe.log);
  EXPECT_EQ("dragged", probe.text);
  EXPECT_EQ("6 7", Codes);  // the first feedback, then the text from the editor
}
