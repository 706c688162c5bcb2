// openfile -- document slots and opening documents into windows.
//
// A slot of DocumentTable is free while its firstWindow is null.  While a
// file is loaded into a slot and its window is made, firstWindow holds the
// no-window mark, so that nothing opened meanwhile (an AutoOpen macro) takes
// the same slot; the window's creation replaces the mark with the window.
// Invariants after OpenDocWindow returns:
//   (1) a file slot is either free with no block table and no open file, or
//       has a window;
//   (2) a document has a second view exactly while its secondView is set,
//       and the record is freed when no second window came of it.
// The window layer (OpenFileHook) makes the window; the recent-file list,
// the go-to-line step and the input-method state join with their modules.
#include "editor/store/openfile.h"

#include <cstdlib>
#include <cstring>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/error.h"
#include "editor/store/hooks.h"
#include "editor/store/saveload.h"
#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wopen.h"
#include "lib/wstr.h"

MODULE_ID("openfile", 1);

OpenFileHooks OpenFileHook;
const char UntitledName[] = "(無題)";

static bool HasWindow(const Document *doc) {
  return doc->firstWindow && doc->firstWindow != DOC_BUFFER_NO_WINDOW;
}

// ---- queries --------------------------------------------------------------------

int CountFreeDocSlots(int *lowest) {
  int n = 0;
  if (lowest) *lowest = -1;
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    if (DocumentTable[slot].firstWindow) continue;
    if (lowest && *lowest < 0) *lowest = slot;
    n++;
  }
  return n;
}

int CountOpenWindows() {
  int n = 0;
  for (int slot = 0; slot < DOC_SLOTS; slot++)
    if (HasWindow(&DocumentTable[slot])) n++;
  return n;
}

int CountOpenViews() {
  int n = 0;
  for (int slot = 0; slot < DOC_SLOTS; slot++) {
    const Document *doc = &DocumentTable[slot];
    if (!HasWindow(doc)) continue;
    n += doc->secondView ? 2 : 1;
  }
  return n;
}

static int FoldCase(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

int ComparePathNames(const char *a, const char *b) {
  const unsigned char *p = (const unsigned char *)a, *q = (const unsigned char *)b;
  while (*p || *q) {
    if (IsSjisLead(*p) && p[1]) {  // a double-byte character matches only itself
      if (p[0] != q[0] || p[1] != q[1]) return p[0] != q[0] ? p[0] - q[0] : p[1] - q[1];
      p += 2;
      q += 2;
      continue;
    }
    int d = FoldCase(*p) - FoldCase(*q);
    if (d) return d;
    p++;
    q++;
  }
  return 0;
}

int FindDocByPath(const char *name) {
  char path[DOC_PATH_SIZE];
  std::strncpy(path, name, sizeof path - 1);
  path[sizeof path - 1] = 0;
  if (StoreHook.canonicalPathCase) StoreHook.canonicalPathCase(path);
  for (int slot = 0; slot < DOC_FILE_SLOTS; slot++) {
    const Document *doc = &DocumentTable[slot];
    if (HasWindow(doc) && doc->path && !ComparePathNames(doc->path, path)) return slot;
  }
  return -1;
}

// ---- opening ----------------------------------------------------------------------

static void Raise(WindowRef w) {
  if (OpenFileHook.raiseWindow) OpenFileHook.raiseWindow(w);
}

// A file slot whose window did not come: back to free, restores (1).
static void ReleaseSlot(Document *doc) {
  BlockTableFree(doc);
  if (doc->fileHandle != BV_NO_FILE && WClose(doc->fileHandle) != 0) TRACE("%d", doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  UndoHistoryFree(doc);
  doc->firstWindow = nullptr;
}

static bool FileReadable(const char *path) {
  FileHandle h = WOpen(path, WOPEN_READ | 0x40);  // others may read and write
  if (h == BV_NO_FILE) return false;
  WClose(h);
  return true;
}

// Types 0, 1, 5 and 6: the slot loaded, or a result to return.
static int LoadIntoSlot(const char *path, int type, int *slotOut) {
  if (std::strcmp(path, UntitledName) != 0) {
    int open = FindDocByPath(path);
    if (open >= 0) {
      Raise(DocumentTable[open].firstWindow);
      return OPENDOC_OK;
    }
  }
  int slot;
  if (!CountFreeDocSlots(&slot)) return OPENDOC_NO_SLOT;
  if (type == OPENDOC_EXISTING && !FileReadable(path)) return OPENDOC_MISSING;
  Document *doc = &DocumentTable[slot];
  doc->firstWindow = DOC_BUFFER_NO_WINDOW;  // taken while it loads
  doc->code = type == OPENDOC_EUC ? DOC_CODE_EUC : type == OPENDOC_SJIS ? DOC_CODE_SJIS
                                                                         : DOC_CODE_DETECT;
  if (!LoadDocFile(path, doc)) {
    ReleaseSlot(doc);
    return OPENDOC_FAILED;
  }
  EnsureLinesLoaded(doc, LOAD_PART);
  *slotOut = slot;
  return -1;
}

// Type 7: the second view's record, or a result to return.
static int PrepareSecondView(int n) {
  Document *doc = DocAt(n);
  if (!doc || !HasWindow(doc) || doc->secondView) {
    TRACE("%d", n);
    return OPENDOC_FAILED;
  }
  Document *view = (Document *)AllocZero(sizeof(Document));
  if (!view) {
    TRACE0();
    return OPENDOC_FAILED;
  }
  std::memcpy(view, doc, sizeof *view);
  doc->secondView = view;
  return -1;
}

int OpenDocWindow(const char *path, int type, int n) {
  if (OpenFileHook.markResidentListStale) OpenFileHook.markResidentListStale();
  int slot = -1;
  switch (type) {
    case OPENDOC_CUT:
    case OPENDOC_BOX_CUT:
    case OPENDOC_LINE_DEL: {
      slot = DOC_CUT_SLOT + type - OPENDOC_CUT;
      Document *buffer = &DocumentTable[slot];
      if (HasWindow(buffer)) {
        Raise(buffer->firstWindow);
        return OPENDOC_OK;
      }
      if (OpenFileHook.recreateFont) OpenFileHook.recreateFont(buffer);
      break;
    }
    case OPENDOC_SECOND_VIEW: {
      int rc = PrepareSecondView(n);
      if (rc >= 0) return rc;
      slot = n;
      break;
    }
    case OPENDOC_FILE:
    case OPENDOC_EXISTING:
    case OPENDOC_EUC:
    case OPENDOC_SJIS: {
      if (!path) return OPENDOC_FAILED;
      int rc = LoadIntoSlot(path, type, &slot);
      if (rc >= 0) return rc;
      break;
    }
    default:
      TRACE("%d", type);
      return OPENDOC_FAILED;
  }

  Document *doc = &DocumentTable[slot];
  WindowRef w = OpenFileHook.createWindow ? OpenFileHook.createWindow(doc, slot, type) : nullptr;
  if (!w) {
    if (type == OPENDOC_SECOND_VIEW) {  // restores (2)
      std::free(doc->secondView);
      doc->secondView = nullptr;
      doc->secondWindow = nullptr;
    } else if (!IsBufferSlot(slot)) {
      ReleaseSlot(doc);
    }
    return OPENDOC_FAILED;
  }
  if (OpenFileHook.windowOpened) OpenFileHook.windowOpened(doc, w, type);
  return OPENDOC_OK;
}
