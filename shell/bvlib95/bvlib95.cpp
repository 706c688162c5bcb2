// bvlib95 -- shortcut files through the shell's link object, the recycle bin
// through the shell's file operation, the notification-area icon.
//
// Invariants:
//   (1) every text handed back is terminated within the caller's buffer;
//       a failure leaves the result buffer empty;
//   (2) COM is initialised for the call and left as it was found.
#include "shell/bvlib95/bvlib95.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>

#include "lib/modid.h"

// Exposes shell features as plain C calls that answer 1 or 0 and keep no state between calls. Both
// shortcut functions take the same path: create the link object, ask it for IPersistFile, convert
// the file name to wide characters, then load or save. The folder, recycle bin and icon calls each
// fill a local structure or buffer for the shell.
MODULE_ID("bvlib95", 2);

namespace {
// S_FALSE, COM already initialised on this thread, also counts and needs its CoUninitialize, so
// SUCCEEDED is the test. A refused call, such as for another apartment model, must not be
// balanced. Declared before the interface pointers are used, it runs after their Release.
struct ComScope {
  HRESULT hr = CoInitialize(nullptr);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
};

// The -1 converts the terminator too. A name that does not fit yields 0 instead of a shortened
// path.
int toWide(const char *text, wchar_t *out, int size) {
  return MultiByteToWideChar(CP_ACP, 0, text, -1, out, size) > 0;
}
}  // namespace

extern "C" int WINAPI GetShortCutName(const char *link, char *result, int size) {
  if (!result) return 0;
  if (size <= 0) size = BVLIB95_NAME_SIZE;
  result[0] = 0;
  if (!link || !link[0]) return 0;
  ComScope com;
  IShellLinkA *shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              (void **)&shell)))
    return 0;
  int ok = 0;
  IPersistFile *file = nullptr;
  wchar_t wide[MAX_PATH];
  if (toWide(link, wide, MAX_PATH) &&
      SUCCEEDED(shell->QueryInterface(IID_IPersistFile, (void **)&file))) {
    if (SUCCEEDED(file->Load(wide, STGM_READ))) {
      // One byte more than GetPath is told of, so the zero stored at index MAX_PATH stays inside
      // the array.
      char target[MAX_PATH + 1] = "";
      WIN32_FIND_DATAA found;
      // GetPath can succeed with no path, for a link to a non-file object, hence the test of the
      // first character.
      if (SUCCEEDED(shell->GetPath(target, MAX_PATH, &found, 0)) && target[0]) {
        target[MAX_PATH] = 0;
        // Size 10 accepts 9 characters plus the terminator; a longer target fails uncut.
        if ((int)std::strlen(target) < size) {
          std::memcpy(result, target, std::strlen(target) + 1);
          ok = 1;
        }
      }
    }
    file->Release();
  }
  shell->Release();
  return ok;
}

extern "C" int WINAPI CreateShortCut(const char *link, const char *target, const char *args,
                                     const char *workDir, const char *description) {
  if (!link || !target) return 0;
  ComScope com;
  IShellLinkA *shell = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              (void **)&shell)))
    return 0;
  shell->SetPath(target);
  if (args) shell->SetArguments(args);
  if (workDir) shell->SetWorkingDirectory(workDir);
  if (description) shell->SetDescription(description);
  int ok = 0;
  IPersistFile *file = nullptr;
  wchar_t wide[MAX_PATH];
  if (toWide(link, wide, MAX_PATH) &&
      SUCCEEDED(shell->QueryInterface(IID_IPersistFile, (void **)&file))) {
    ok = SUCCEEDED(file->Save(wide, TRUE));
    file->Release();
  }
  shell->Release();
  return ok;
}

extern "C" int WINAPI GetSpecialDirectory(int folder, char *out) {
  if (!out) return 0;
  char path[MAX_PATH] = "";
  if (FAILED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)) || !path[0]) {
    out[0] = 0;
    return 0;
  }
  lstrcpynA(out, path, MAX_PATH);
  return 1;
}

extern "C" int WINAPI BrowseForFolder(HWND owner, const char *title, char *out) {
  if (!out) return 0;
  ComScope com;
  char name[MAX_PATH] = "";
  BROWSEINFOA bi = {};
  bi.hwndOwner = owner;
  // Receives only the display name; the full path comes from the id list below.
  bi.pszDisplayName = name;
  bi.lpszTitle = title;
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  LPITEMIDLIST id = SHBrowseForFolderA(&bi);
  if (!id) return 0;
  char path[MAX_PATH] = "";
  // Fails for a folder that has no file system path.
  int ok = SHGetPathFromIDListA(id, path) && path[0];
  CoTaskMemFree(id);
  if (ok) lstrcpynA(out, path, MAX_PATH);
  return ok;
}

extern "C" int WINAPI DeleteFileToRecycleBin(const char *name) {
  if (!name || !name[0]) return 0;
  // The longest accepted name, 259 characters, still leaves three zeros.
  char from[MAX_PATH + 2] = {};
  if (std::strlen(name) >= MAX_PATH) return 0;
  std::strcpy(from, name);  // ends with two zeros: a list of one name
  for (char *p = from; *p; p++)
    if (*p == '/') *p = '\\';
  SHFILEOPSTRUCTA op = {};
  op.wFunc = FO_DELETE;
  op.pFrom = from;
  // FOF_ALLOWUNDO selects the bin; without it the file is deleted outright.
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  // An aborted operation may still return 0, so both are checked.
  return SHFileOperationA(&op) == 0 && !op.fAnyOperationsAborted;
}

extern "C" int WINAPI TaskBarAddIcon(HWND owner, UINT id, HICON icon, const char *tip,
                                     UINT callbackMessage) {
  NOTIFYICONDATAA data = {};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = id;
  data.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = callbackMessage;
  data.hIcon = icon;
  // Cuts a long tip to fit, terminator included.
  std::snprintf(data.szTip, sizeof data.szTip, "%s", tip ? tip : "");
  return Shell_NotifyIconA(NIM_ADD, &data) != 0;
}

// The icon is found by owner and id, which must match those given when adding it.
extern "C" int WINAPI TaskBarDeleteIcon(HWND owner, UINT id) {
  NOTIFYICONDATAA data = {};
  data.cbSize = sizeof data;
  data.hWnd = owner;
  data.uID = id;
  return Shell_NotifyIconA(NIM_DELETE, &data) != 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
