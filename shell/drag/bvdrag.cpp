// bvdrag -- OLE drag and drop for the editor: drop targets for its document
// windows, the drag of its selected text, and every step reported to the
// one callback the editor gave at initialisation.
//
// Owns the callback, the window of the current drag, the drop-target table
// and four COM classes: CDropTarget, CDropSource, CDataObject and
// CEnumFormatEtc.  The library holds no text logic: it turns OLE calls into
// callback codes (bvdrag.h) and the callback's answers back into OLE results.
// Invariants:
//   (1) DropTargets[0..DropTargetCount) are the windows registered and not
//       yet revoked, one entry per window; each entry holds one reference
//       and one external lock on its target;
//   (2) a text handle handed to the callback with code 5 is terminated
//       inside its block, whatever the dropping program put in it.
// Apartment-threaded: OLE calls all of this on the editor's thread.

#include <windows.h>
#include <ole2.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "lib/modid.h"
#include "shell/drag/bvdrag.h"

MODULE_ID("bvdrag", 1);

enum {
  DROP_TARGET_MAX = 43 * 2,  // slots 0..42, each with a first and a second view
  TRACE_SIZE = 1024,
};

struct DropTargetEntry {
  int32_t index;         // the document slot
  HWND window;
  IDropTarget *target;   // one reference and one lock, see (1)
};

static DragCallbackFn Callback;  // the editor's, from op 1
static bool OleStarted;          // op 1 succeeded; op 2 undoes it
static HWND DragWindow;          // the window of the drag started by op 3
static DropTargetEntry DropTargets[DROP_TARGET_MAX];
static int DropTargetCount;

static int Call(HWND window, int code, LPARAM data) {
  return Callback ? Callback(window, code, data) : 0;
}

static void Trace(const char *format, ...) {
  if (!Callback) return;
  char text[TRACE_SIZE];
  va_list ap;
  va_start(ap, format);
  vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  Call(DragWindow, DRAG_CB_TRACE, (LPARAM)text);
}

static const FORMATETC TextFormat = {CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};

// The one format this library offers and takes: text in global memory.
static bool IsTextFormat(const FORMATETC *fe) {
  return fe && fe->cfFormat == CF_TEXT && fe->ptd == nullptr &&
         fe->dwAspect == DVASPECT_CONTENT && (fe->tymed & TYMED_HGLOBAL);
}

// A handle whose text is terminated inside its block, see (2): the dropped
// one when it is, else a terminated copy (*copy set; the caller frees it).
// Null when the block cannot be read.
static HGLOBAL TerminatedText(HGLOBAL h, HGLOBAL *copy) {
  *copy = nullptr;
  SIZE_T size = GlobalSize(h);
  const char *p = size ? (const char *)GlobalLock(h) : nullptr;
  if (!p) return nullptr;
  HGLOBAL result = h;
  if (!memchr(p, 0, size)) {
    *copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size + 1);
    char *q = *copy ? (char *)GlobalLock(*copy) : nullptr;
    if (q) {
      memcpy(q, p, size);
      q[size] = 0;
      GlobalUnlock(*copy);
    }
    result = q ? *copy : nullptr;
  }
  GlobalUnlock(h);
  return result;
}

// --- drop target ----------------------------------------------------------

class CDropTarget final : public IDropTarget {
 public:
  // No reference yet: the table's AddRef is the first (see op 4).
  CDropTarget(int32_t index, HWND window) : ref_(0), accepting_(false), window_(window),
                                           index_(index) {}

  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropTarget))
      return E_NOINTERFACE;
    *ppv = static_cast<IDropTarget *>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    Trace("CDropT REF = %d\r\n", (int)(ref_ + 1));
    return ++ref_;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --ref_;
    Trace("CDropT REF = %d\r\n", (int)n);
    if (n == 0) delete this;
    return n;
  }

  STDMETHODIMP DragEnter(IDataObject *data, DWORD keyState, POINTL pt, DWORD *effect) override {
    Trace("[DragEnter]\r\n");
    accepting_ = false;
    DragCallbackArgs a = Args(keyState, pt, effect);
    Call(window_, DRAG_CB_ENTER, (LPARAM)&a);
    if (!a.result) {
      if (effect) *effect = DROPEFFECT_NONE;
      return S_OK;
    }
    FORMATETC fe = TextFormat;
    if (!data || data->QueryGetData(&fe) != S_OK) {
      // No text: tell the editor once more, with no effect to set.
      if (effect) *effect = DROPEFFECT_NONE;
      DragCallbackArgs refused = Args(keyState, pt, nullptr);
      Call(window_, DRAG_CB_ENTER, (LPARAM)&refused);
    } else {
      accepting_ = true;
    }
    return S_OK;
  }

  STDMETHODIMP DragOver(DWORD keyState, POINTL pt, DWORD *effect) override {
    if (accepting_) {
      DragCallbackArgs a = Args(keyState, pt, effect);
      Call(window_, DRAG_CB_OVER, (LPARAM)&a);
    } else if (effect) {
      *effect = DROPEFFECT_NONE;
    }
    return S_OK;
  }

  STDMETHODIMP DragLeave() override {
    Trace("[DragLeave]\r\n");
    if (accepting_) {
      accepting_ = false;
      DragCallbackArgs a = {};
      a.index = index_;
      a.window = window_;
      Call(window_, DRAG_CB_LEAVE, (LPARAM)&a);
    }
    return S_OK;
  }

  STDMETHODIMP Drop(IDataObject *data, DWORD keyState, POINTL pt, DWORD *effect) override {
    Trace("[Drop]\r\n");
    if (effect) *effect = DROPEFFECT_NONE;
    if (!accepting_) return E_FAIL;
    DragCallbackArgs a = Args(keyState, pt, effect);
    Call(window_, DRAG_CB_DROP_QUERY, (LPARAM)&a);
    if (!a.result) return S_OK;
    accepting_ = false;
    FORMATETC fe = TextFormat;
    STGMEDIUM medium;
    memset(&medium, 0, sizeof medium);
    HGLOBAL copy = nullptr, text = nullptr;
    bool got = data && SUCCEEDED(data->GetData(&fe, &medium));
    if (got && medium.tymed == TYMED_HGLOBAL && medium.hGlobal)
      text = TerminatedText(medium.hGlobal, &copy);
    DragCallbackArgs d = Args(keyState, pt, effect);
    if (text) {
      d.memory = text;
    } else {
      d.index = -1;
      d.window = nullptr;
    }
    Call(window_, DRAG_CB_DROP, (LPARAM)&d);
    if (copy) GlobalFree(copy);
    if (got) ReleaseStgMedium(&medium);
    if (text) return S_OK;
    // Nothing arrived: a source told "moved" would delete its text.
    if (effect) *effect = DROPEFFECT_NONE;
    return E_FAIL;
  }

 private:
  DragCallbackArgs Args(DWORD keyState, POINTL pt, DWORD *effect) const {
    DragCallbackArgs a = {};
    a.index = index_;
    a.window = window_;
    a.keyState = keyState;
    a.x = pt.x;
    a.y = pt.y;
    a.effect = effect;
    return a;
  }

  ULONG ref_;
  bool accepting_;  // the drag now over the window was accepted in DragEnter
  HWND window_;
  int32_t index_;
};

// --- drop source ----------------------------------------------------------

class CDropSource final : public IDropSource {
 public:
  CDropSource() : ref_(1) { Trace("CDropSource created\r\n"); }
  ~CDropSource() { Trace("CDropSource destroyed\r\n"); }

  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    Trace("[CDropSource::QueryInterface]\r\n");
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropSource))
      return E_NOINTERFACE;
    *ppv = static_cast<IDropSource *>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    Trace("CDropS m_cRef = %d\r\n", (int)(ref_ + 1));
    return ++ref_;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --ref_;
    Trace("CDropS m_cRef = %d\r\n", (int)n);
    if (n == 0) delete this;
    return n;
  }

  STDMETHODIMP QueryContinueDrag(BOOL escape, DWORD keyState) override {
    Trace("[CDropSource::QueryContinueDrag]\r\n");
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keyState & MK_LBUTTON)) return DRAGDROP_S_DROP;
    return Call(DragWindow, DRAG_CB_QUERY_CONTINUE, (LPARAM)keyState) == DRAGDROP_S_CANCEL
               ? DRAGDROP_S_CANCEL
               : S_OK;
  }
  STDMETHODIMP GiveFeedback(DWORD effect) override {
    Trace("[CDropSource::GiveFeedback]\r\n");
    Call(DragWindow, DRAG_CB_FEEDBACK, (LPARAM)effect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
  }

 private:
  ULONG ref_;
};

// --- format enumerator ------------------------------------------------------

class CEnumFormatEtc final : public IEnumFORMATETC {
 public:
  explicit CEnumFormatEtc(int position) : ref_(1), position_(position) {}

  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IEnumFORMATETC))
      return E_NOINTERFACE;
    *ppv = static_cast<IEnumFORMATETC *>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++ref_; }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --ref_;
    if (n == 0) delete this;
    return n;
  }

  // One format in the list; a request for more than is left gets what is
  // left and S_FALSE, so the caller never counts formats not written.
  STDMETHODIMP Next(ULONG count, FORMATETC *formats, ULONG *fetched) override {
    if (fetched) *fetched = 0;
    if (position_ >= 1) return S_FALSE;
    if (count == 0) return S_OK;
    if (!formats) return E_INVALIDARG;
    formats[0] = TextFormat;
    if (fetched) *fetched = 1;
    position_ = 1;
    return count == 1 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    if (count > (ULONG)(1 - position_)) {
      position_ = 1;
      return S_FALSE;
    }
    position_ += (int)count;
    return S_OK;
  }
  STDMETHODIMP Reset() override {
    position_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumFORMATETC **out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CEnumFormatEtc(position_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ULONG ref_;
  int position_;  // 0 before the one format, 1 after it
};

// --- data object ----------------------------------------------------------

class CDataObject final : public IDataObject {
 public:
  CDataObject(int32_t index, HWND window, HGLOBAL text)
      : ref_(1), text_(text), window_(window), index_(index) {
    Trace("CDataObject created\r\n");
  }
  ~CDataObject() {
    Trace("CDataObject destroyed\r\n");
    if (text_) GlobalFree(text_);
  }

  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    Trace("[CDataObject::QueryInterface]\r\n");
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject))
      return E_NOINTERFACE;
    *ppv = static_cast<IDataObject *>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    Trace("CDataObject m_cRef = %d\r\n", (int)(ref_ + 1));
    return ++ref_;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ULONG n = --ref_;
    Trace("CDataObject m_cRef = %d\r\n", (int)n);
    if (n == 0) delete this;
    return n;
  }

  // The editor supplies the text on the first request; the medium names
  // this object as its release object, so the receiver's ReleaseStgMedium
  // leaves the memory to us.
  STDMETHODIMP GetData(FORMATETC *fe, STGMEDIUM *medium) override {
    Trace("[CDataObject::GetData]\r\n");
    if (!fe || !medium || QueryGetData(fe) != S_OK) return DV_E_FORMATETC;
    DragCallbackArgs a = {};
    a.index = index_;
    a.window = window_;
    a.memory = text_;
    Call(window_, DRAG_CB_GET_DATA, (LPARAM)&a);
    if (a.memory != text_ && text_) GlobalFree(text_);  // replaced: ours no longer
    text_ = a.memory;
    if (!text_) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = text_;
    medium->pUnkForRelease = static_cast<IDataObject *>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override {
    Trace("[CDataObject::GetDataHere]\r\n");
    return E_NOTIMPL;
  }
  STDMETHODIMP QueryGetData(FORMATETC *fe) override {
    Trace("[CDataObject::QueryGetData]\r\n");
    return IsTextFormat(fe) ? S_OK : DV_E_FORMATETC;
  }
  STDMETHODIMP GetCanonicalFormatEtc(FORMATETC *, FORMATETC *) override {
    Trace("[CDataObject::GetCanonicalFormatEtc]\r\n");
    return E_NOTIMPL;
  }
  STDMETHODIMP SetData(FORMATETC *, STGMEDIUM *, BOOL) override {
    Trace("[CDataObject::SetData]\r\n");
    return E_NOTIMPL;
  }
  STDMETHODIMP EnumFormatEtc(DWORD direction, IEnumFORMATETC **out) override {
    Trace("[CDataObject::EnumFormatEtc]\r\n");
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CEnumFormatEtc(0);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  STDMETHODIMP DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override {
    Trace("[CDataObject::DAdvise]\r\n");
    return E_NOTIMPL;
  }
  STDMETHODIMP DUnadvise(DWORD) override {
    Trace("[CDataObject::DUnadvise]\r\n");
    return E_NOTIMPL;
  }
  STDMETHODIMP EnumDAdvise(IEnumSTATDATA **) override {
    Trace("[CDataObject::EnumDAdvise]\r\n");
    return E_NOTIMPL;
  }

 private:
  ULONG ref_;
  HGLOBAL text_;  // owned: freed with the object
  HWND window_;
  int32_t index_;
};

// --- operations -------------------------------------------------------------

static int StartDrag(int32_t index, HWND window, HGLOBAL text, bool moveAllowed) {
  CDropSource *source = new (std::nothrow) CDropSource;
  CDataObject *data = source ? new (std::nothrow) CDataObject(index, window, text) : nullptr;
  if (!data) {
    if (source) source->Release();
    if (text) GlobalFree(text);
    return 0;
  }
  DragWindow = window;
  IDropSource *ids = nullptr;
  source->QueryInterface(IID_IDropSource, (void **)&ids);
  DWORD allowed = moveAllowed ? DROPEFFECT_COPY | DROPEFFECT_MOVE : DROPEFFECT_COPY;
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(data, ids, allowed, &effect);
  ids->Release();
  source->Release();
  data->Release();
  DragWindow = nullptr;
  return hr == DRAGDROP_S_DROP ? (int)effect : 0;
}

static int FindTarget(HWND window) {
  for (int i = 0; i < DropTargetCount; i++)
    if (DropTargets[i].window == window) return i;
  return -1;
}

static void RegisterTarget(int32_t index, HWND window) {
  if (DropTargetCount >= DROP_TARGET_MAX || FindTarget(window) >= 0) return;
  CDropTarget *target = new (std::nothrow) CDropTarget(index, window);
  if (!target) return;
  target->AddRef();
  CoLockObjectExternal(target, TRUE, FALSE);
  if (FAILED(RegisterDragDrop(window, target))) {
    CoLockObjectExternal(target, FALSE, TRUE);
    target->Release();
    return;
  }
  DropTargets[DropTargetCount++] = {index, window, target};
}

static void RevokeTarget(HWND window) {
  int i = FindTarget(window);
  if (i < 0) return;
  IDropTarget *target = DropTargets[i].target;
  RevokeDragDrop(window);
  CoLockObjectExternal(target, FALSE, TRUE);
  target->Release();
  DropTargets[i] = DropTargets[--DropTargetCount];  // restores (1)
}

extern "C" int __cdecl DragAndDrop(int op, LPARAM a1, LPARAM a2, LPARAM a3, LPARAM a4) {
  switch (op) {
    case DRAG_OP_INIT: {
      HRESULT hr = OleInitialize(nullptr);
      if (hr != S_OK) {
        if (SUCCEEDED(hr)) OleUninitialize();  // already on: keep the count even
        return 0;
      }
      OleStarted = true;
      Callback = (DragCallbackFn)a1;
      return 1;
    }
    case DRAG_OP_UNINIT:
      while (DropTargetCount > 0) RevokeTarget(DropTargets[0].window);
      if (OleStarted) OleUninitialize();
      OleStarted = false;
      return 0;
    case DRAG_OP_START:
      return StartDrag((int32_t)a1, (HWND)a2, (HGLOBAL)a3, a4 != 0);
    case DRAG_OP_REGISTER:
      RegisterTarget((int32_t)a1, (HWND)a2);
      return 0;
    case DRAG_OP_REVOKE:
      RevokeTarget((HWND)a2);
      return 0;
  }
  return 0;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return TRUE;
}
