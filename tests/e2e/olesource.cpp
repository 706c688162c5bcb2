// olesource -- another program that drags a text onto the screen point
// (x, y) through OLE and drops it there: "olesource X Y TEXT" (TEXT may hold
// "\0" for a NUL inside the block).  It keeps the drag over the point for
// a few seconds (the editor takes a drag from elsewhere after one second),
// then drops; the exit code is the drop effect the target chose.
#include <windows.h>
#include <ole2.h>

#include <cstdlib>
#include <cstring>
#include <string>

class Text final : public IDataObject {
 public:
  explicit Text(std::string bytes) : bytes_(std::move(bytes)) {}
  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDataObject)) return E_NOINTERFACE;
    *ppv = this;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP GetData(FORMATETC *fe, STGMEDIUM *m) override {
    if (QueryGetData(fe) != S_OK) return DV_E_FORMATETC;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());  // no terminator of its own
    std::memcpy(GlobalLock(m->hGlobal), bytes_.data(), bytes_.size());
    GlobalUnlock(m->hGlobal);
    m->pUnkForRelease = nullptr;
    return S_OK;
  }
  STDMETHODIMP GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
  STDMETHODIMP QueryGetData(FORMATETC *fe) override {
    return fe && fe->cfFormat == CF_TEXT && (fe->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_FORMATETC;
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

// Holds the drag at the point, nudging the pointer a pixel to and fro so
// that the target hears of it, and drops after `ms`.
class Hold final : public IDropSource {
 public:
  Hold(int x, int y, DWORD ms) : x_(x), y_(y), ms_(ms), start_(GetTickCount()) {}
  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDropSource)) return E_NOINTERFACE;
    *ppv = this;
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP QueryContinueDrag(BOOL, DWORD) override {
    if (GetTickCount() - start_ >= ms_) {
      SetCursorPos(x_, y_);
      return DRAGDROP_S_DROP;
    }
    Sleep(20);
    SetCursorPos(x_ + (flip_ ^= 1), y_);
    return S_OK;
  }
  STDMETHODIMP GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  int x_, y_, flip_ = 0;
  DWORD ms_, start_;
};

int main(int argc, char **argv) {
  if (argc < 4) return 99;
  std::string text;
  for (const char *p = argv[3]; *p; p++) {
    if (p[0] == '\\' && p[1] == '0') {
      text += '\0';
      p++;
    } else {
      text += *p;
    }
  }
  int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  if (OleInitialize(nullptr) != S_OK) return 98;
  SetCursorPos(x, y);
  Text data(text);
  Hold source(x, y, 3000);
  DWORD effect = 0;
  HRESULT hr = DoDragDrop(&data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect);
  OleUninitialize();
  return hr == DRAGDROP_S_DROP ? (int)effect : 90;
}
