// filesys, Win32 side of the file commands: the names of a shell drop
// (DragQueryFileA on the HDROP of WM_DROPFILES) and WM_CLOSE to a window.
#include <windows.h>
#include <shellapi.h>

#include "editor/store/file.h"

static uint32_t dropCount(void *drop) { return DragQueryFileA((HDROP)drop, 0xFFFFFFFF, nullptr, 0); }

// The length the name needs, so that a name too long for the buffer is
// seen as such instead of being taken cut short.
static uint32_t dropName(void *drop, uint32_t i, char *name, uint32_t size) {
  uint32_t need = DragQueryFileA((HDROP)drop, i, nullptr, 0);
  if (need == 0 || need >= size) return need;
  return DragQueryFileA((HDROP)drop, i, name, size);
}

static void dropFinish(void *drop) { DragFinish((HDROP)drop); }

static void closeWindow(WindowRef w) { SendMessageA((HWND)w, WM_CLOSE, 0, 0); }

void FileHooksInstallSystem() {
  FileHook.dropCount = dropCount;
  FileHook.dropName = dropName;
  FileHook.dropFinish = dropFinish;
  FileHook.closeWindow = closeWindow;
}
