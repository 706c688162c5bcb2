// bvmenu -- the shell's context-menu extension: one item, "ＢＶで開く", that
// starts the editor on the files selected in the shell.
//
// Owns the module handle, the count of live COM objects and the two COM
// classes: CMenuClassFactory (IClassFactory) and CContextMenuExt
// (IContextMenu, with IShellExtInit as its second interface).
// Invariants:
//   (1) LiveObjects is the number of objects made and not yet freed, so
//       DllCanUnloadNow answers S_OK exactly when nothing is alive;
//   (2) a used file slot holds a whole name in double quotes whose inside
//       has no double quote, so the editor's command line splits back into
//       exactly the names the shell gave;
//   (3) that name is an absolute path (a drive letter, ':' and a separator,
//       or \\server\share), so it never reads as an editor option
//       ("-P...", "/K...") or as a name relative to the editor's folder.
// The selection arrives as an HDROP block written by another process: the
// block is walked against its GlobalSize before any name is read from it.
// The editor is started by the path of its "App Paths" entry with
// CreateProcess, never through a command interpreter.

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "lib/modid.h"
#include "shell/menu/bvclsid.h"

MODULE_ID("bvmenu", 2);

enum {
  FILE_SLOTS = 20,        // files handed to the editor at most
  SLOT_SIZE = 270,        // a quoted name and its terminator
  NAME_BUFFER = 1024,     // one name as read from the drop block
  EDITOR_PATH_SIZE = 512, // the App Paths value, terminator included
  // The editor's path in quotes, then a blank and a slot per file.
  COMMAND_LINE_SIZE = EDITOR_PATH_SIZE + 2 + FILE_SLOTS * SLOT_SIZE + 1,
};

static const char MenuItemText[] = "ＢＶで開く";
static const char LaunchFailedText[] = "ＢＶを起動できませんでした";
static const char AppPathsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\%s";
static const char EditorExeName[] = "BVW32.EXE";

static HINSTANCE ModuleHandle;  // kept on process attach
static LONG LiveObjects;        // factories and extension objects, see (1)

struct FileSlots {
  char name[FILE_SLOTS][SLOT_SIZE];  // "\"path\"", or empty when unused
};

// --- the selection ------------------------------------------------------

// Reads one character unit (1 or 2 bytes) at `at`; false past the block.
static bool ReadUnit(const BYTE *p, SIZE_T size, SIZE_T at, SIZE_T unit, unsigned *c) {
  if (at > size || size - at < unit) return false;
  if (unit == 1) {
    *c = p[at];
  } else {
    WCHAR w;
    memcpy(&w, p + at, sizeof w);  // the list may start at an odd offset
    *c = w;
  }
  return true;
}

// Whether a CF_HDROP block is whole: the header fits, the name list starts
// after it and inside the block, and every name and the list's closing 0
// lie inside the block.  Only then may DragQueryFile walk it.
static bool DropBlockIsWhole(HGLOBAL h) {
  SIZE_T size = GlobalSize(h);
  if (size < sizeof(DROPFILES)) return false;
  const BYTE *p = (const BYTE *)GlobalLock(h);
  if (!p) return false;
  DROPFILES head;
  memcpy(&head, p, sizeof head);
  SIZE_T unit = head.fWide ? 2 : 1;
  SIZE_T at = head.pFiles;
  bool whole = false;
  if (at >= sizeof(DROPFILES)) {
    unsigned c;
    // Each pass: one name up to its 0, or the empty name that ends the list.
    while (ReadUnit(p, size, at, unit, &c)) {
      at += unit;
      if (c == 0) {
        whole = true;
        break;
      }
      while (ReadUnit(p, size, at, unit, &c) && c != 0) at += unit;
      if (!ReadUnit(p, size, at, unit, &c)) break;  // name runs off the block
      at += unit;
    }
  }
  GlobalUnlock(h);
  return whole;
}

static bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The length of the path part at p up to its next separator (a trail byte
// 0x5C is no separator).
static size_t PartLength(const char *p) {
  size_t n = 0;
  while (p[n] && !IsSeparator(p[n])) n += IsDBCSLeadByte((BYTE)p[n]) && p[n + 1] ? 2 : 1;
  return n;
}

// See (3): X:\... or \\server\share...  The device forms (server "?" or
// ".") are no file names the editor can open.
static bool IsAbsolutePath(const char *name) {
  char c = name[0];
  if (((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && name[1] == ':')
    return IsSeparator(name[2]);
  if (!IsSeparator(name[0]) || !IsSeparator(name[1])) return false;
  const char *server = name + 2;
  size_t n = PartLength(server);
  if (n == 0 || !IsSeparator(server[n])) return false;
  if (n == 1 && (server[0] == '?' || server[0] == '.')) return false;
  return PartLength(server + n + 1) > 0;
}

// Puts `name` into `slot` in double quotes; false when the name cannot be
// handed on safely: not an absolute path (see (3)), too long for a slot (it
// would be cut into another file's name), holding a double quote (it would
// end its quotes early), or holding a wildcard (a wide name the code page
// could not express).
static bool QuoteIntoSlot(const char *name, char *slot) {
  size_t n = strlen(name);
  if (n == 0 || n + 3 > SLOT_SIZE || !IsAbsolutePath(name)) return false;
  if (strpbrk(name, "\"?*")) return false;
  slot[0] = '"';
  memcpy(slot + 1, name, n);
  slot[n + 1] = '"';
  slot[n + 2] = 0;
  return true;
}

// Fills `slots` with the first names of the drop block that can be handed
// on; returns how many.
static int ReadDropNames(HDROP drop, FileSlots *slots) {
  memset(slots, 0, sizeof *slots);
  UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  int used = 0;
  char name[NAME_BUFFER];
  for (UINT i = 0; i < count && used < FILE_SLOTS; i++) {
    UINT len = DragQueryFileA(drop, i, nullptr, 0);
    if (len == 0 || len >= sizeof name) continue;
    if (DragQueryFileA(drop, i, name, sizeof name) != len) continue;
    name[len] = 0;
    if (QuoteIntoSlot(name, slots->name[used])) used++;
  }
  return used;
}

// --- starting the editor ------------------------------------------------

// The editor's path from its App Paths entry; false when the entry is
// missing, not a string, empty or not terminated inside the buffer.
static bool ReadEditorPath(char *path, DWORD size) {
  char keyName[sizeof AppPathsKey + sizeof EditorExeName];
  snprintf(keyName, sizeof keyName, AppPathsKey, EditorExeName);
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, got = size;
  LONG rc = RegQueryValueExA(key, nullptr, nullptr, &type, (BYTE *)path, &got);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ || got == 0) return false;
  if (memchr(path, 0, got) == nullptr) {
    if (got >= size) return false;  // fills the buffer with no terminator
    path[got] = 0;
  }
  return path[0] != 0;
}

// The editor's command line: its path, in quotes unless the value already
// begins with one, then each used slot after a blank.  False when the
// path holds a stray quote or the line would not fit.
static bool BuildCommandLine(const char *path, const FileSlots *slots, char *line, size_t size) {
  size_t n = strlen(path);
  bool quoted = path[0] == '"';
  if (!quoted && strchr(path, '"')) return false;
  if (n + 3 > size) return false;
  size_t at = 0;
  if (!quoted) line[at++] = '"';
  memcpy(line + at, path, n);
  at += n;
  if (!quoted) line[at++] = '"';
  for (int i = 0; i < FILE_SLOTS; i++) {
    const char *s = slots->name[i];
    size_t k = strlen(s);
    if (k == 0) continue;
    if (at + 1 + k + 1 > size) return false;
    line[at++] = ' ';
    memcpy(line + at, s, k);
    at += k;
  }
  line[at] = 0;
  return true;
}

static void LaunchEditor(HWND owner, const FileSlots *slots) {
  char path[EDITOR_PATH_SIZE];
  char line[COMMAND_LINE_SIZE];
  bool started = false;
  if (ReadEditorPath(path, sizeof path) && BuildCommandLine(path, slots, line, sizeof line)) {
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWDEFAULT;
    PROCESS_INFORMATION pi;
    if (CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
      started = true;
    }
  }
  if (!started) MessageBoxA(owner, LaunchFailedText, "", MB_OK);
}

// --- the extension object -----------------------------------------------

class CContextMenuExt final : public IContextMenu, public IShellExtInit {
 public:
  CContextMenuExt() : ref_(1) {
    memset(&slots_, 0, sizeof slots_);
    InterlockedIncrement(&LiveObjects);
  }

  // IUnknown, shared by both interfaces.
  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IContextMenu))
      *ppv = static_cast<IContextMenu *>(this);
    else if (IsEqualIID(riid, IID_IShellExtInit))
      *ppv = static_cast<IShellExtInit *>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&ref_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&ref_);
    if (n == 0) {
      InterlockedDecrement(&LiveObjects);
      delete this;
    }
    return n;
  }

  // IContextMenu
  STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId,
                                UINT flags) override {
    InsertMenuA(menu, index, MF_BYPOSITION | MF_STRING, firstId, MenuItemText);
    return MAKE_HRESULT(SEVERITY_SUCCESS, 0, 1);  // one command id used
  }

  STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO *info) override {
    if (!info) return E_INVALIDARG;
    if (HIWORD((ULONG_PTR)info->lpVerb) != 0) return E_FAIL;  // a verb by name
    UINT offset = LOWORD((ULONG_PTR)info->lpVerb);
    if (offset > 2) return E_INVALIDARG;
    if (offset == 0) LaunchEditor(info->hwnd, &slots_);
    return S_OK;
  }

  STDMETHODIMP GetCommandString(UINT_PTR offset, UINT type, UINT *reserved, CHAR *buffer,
                                UINT size) override {
    if (offset > 2) return E_INVALIDARG;
    if (offset != 0 || !buffer || size == 0) return S_OK;
    if (type == GCS_VALIDATEA || type == GCS_VALIDATEW) return S_OK;  // no buffer to fill
    if (type & GCS_UNICODE) {
      // The shell's wide requests count the buffer in wide characters.
      WCHAR *w = (WCHAR *)buffer;
      if (!MultiByteToWideChar(CP_ACP, 0, MenuItemText, -1, w, (int)size)) w[size - 1] = 0;
    } else {
      lstrcpynA(buffer, MenuItemText, (int)size);
    }
    return S_OK;
  }

  // IShellExtInit
  STDMETHODIMP Initialize(PCIDLIST_ABSOLUTE folder, IDataObject *data, HKEY progId) override {
    if (!data) return E_FAIL;
    FORMATETC fe = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium;
    memset(&medium, 0, sizeof medium);
    if (FAILED(data->GetData(&fe, &medium))) return E_FAIL;
    HRESULT hr = E_FAIL;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal && DropBlockIsWhole(medium.hGlobal)) {
      FileSlots got;
      if (ReadDropNames((HDROP)medium.hGlobal, &got) > 0) {
        slots_ = got;
        hr = S_OK;
      }
    }
    ReleaseStgMedium(&medium);
    return hr;
  }

 private:
  LONG ref_;
  FileSlots slots_;
};

// --- the class factory --------------------------------------------------

class CMenuClassFactory final : public IClassFactory {
 public:
  CMenuClassFactory() : ref_(1) { InterlockedIncrement(&LiveObjects); }

  STDMETHODIMP QueryInterface(REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
      return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory *>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&ref_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&ref_);
    if (n == 0) {
      InterlockedDecrement(&LiveObjects);
      delete this;
    }
    return n;
  }

  STDMETHODIMP CreateInstance(IUnknown *outer, REFIID riid, void **ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    CContextMenuExt *ext = new (std::nothrow) CContextMenuExt;
    if (!ext) return E_OUTOFMEMORY;
    HRESULT hr = ext->QueryInterface(riid, ppv);
    ext->Release();  // the creation reference; a failed ask frees the object
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override { return E_NOTIMPL; }

 private:
  LONG ref_;
};

// --- exports --------------------------------------------------------------

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) ModuleHandle = instance;
  return TRUE;
}

extern "C" STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID *ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualCLSID(clsid, ShellExtClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  CMenuClassFactory *factory = new (std::nothrow) CMenuClassFactory;
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(riid, ppv);
  factory->Release();
  return hr;
}

extern "C" STDAPI DllCanUnloadNow(void) { return LiveObjects == 0 ? S_OK : S_FALSE; }
