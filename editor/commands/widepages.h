// widepages -- the editor-wide settings pages of widepages.cpp (display,
// tool bar, edit, mouse, open, backup, help) and what they need from the
// windows of other modules.  The pages' common load, store and click are in
// setdlg; the dialog host is win32/settingsdlg.cpp.
#ifndef BV_COMMANDS_WIDEPAGES_H
#define BV_COMMANDS_WIDEPAGES_H

#include "lib/bvcore.h"
#include "lib/hostrec.h"

enum {
  WIDE_PAGE_DISPLAY, WIDE_PAGE_TOOLBAR, WIDE_PAGE_EDIT, WIDE_PAGE_MOUSE, WIDE_PAGE_OPEN,
  WIDE_PAGE_BACKUP, WIDE_PAGE_HELP, WIDE_PAGE_COLOR,

  // The font dialog's kinds for the two fonts of the tool-bar page.
  WIDE_FONT_TOOLBAR = 296,
  WIDE_FONT_LIST = 297,
  WIDE_FACE_SIZE = 32,  // a face name with its zero

  // What the tool-bar page asks the frame to redo, in this order.
  BARS_FONT = 0x1,      // the tool-bar font chosen on the page becomes the bars' font
  BARS_REBUILD = 0x2,   // both bars made again (icon size, one line, font)
  BARS_SWAP = 0x4,      // the status panes to the order StatusPosNormal asks
  BARS_PANES = 0x8,     // the status panes laid out over the frame's width
  BARS_STYLE = 0x10,    // the bars' crossed-out style after ToolBarCheck
  BARS_FRAME = 0x20,    // the frame's client area laid out (bars and list shown or hidden)
  BARS_RESIDENT = 0x40, // the resident list shown or hidden and filled again
  BARS_LIST_FONT = 0x80 // the list font chosen on the page, given to the resident list
};

// What the pages need from other modules; each entry works at its default.
struct WidePageHooks {
  // Starts the file manager (the button of several pages).  Default: nothing.
  void (*fileManager)() = DoesNothing;
  // Sets the titles of every document window again.  Default: the titles
  // change at the next retitle.
  void (*retitleAll)() = DoesNothing;
  // Repaints every document window; withStatus: their status lines too.
  // Default: they repaint when next touched.
  void (*repaintAll)(int withStatus) = DoesNothing;
  // The frame's background picture from the file (or none).  Default: the
  // background stays.
  void (*wallPaper)(const char *file) = DoesNothing;
  // The maximised frame laid out again (its caption rule).  Default: at the
  // next maximising.
  void (*relayoutMaximised)() = DoesNothing;
  // The face (WIDE_FACE_SIZE bytes out) and *height of a font of the
  // tool-bar page (WIDE_FONT_*).  Default: none, "" and 0.
  void (*fontSetting)(int kind, char *face, int *height) = DoesNothing;
  // The font dialog of that kind over face (in and out) and *height: 1
  // chosen, 0 cancelled.  Default: nothing chosen.
  int (*fontDialog)(int kind, WindowRef owner, char *face, int *height) = DoesNothing;
  // Redoes the BARS_* parts of the frame; face and height go with
  // BARS_FONT and listFace, listHeight with BARS_LIST_FONT.  Default: the
  // bars keep their look until the next start.
  void (*bars)(int what, const char *face, int height, const char *listFace,
               int listHeight) = DoesNothing;
  // Opens a help file at its contents.  Default: nothing.
  void (*openHelp)(WindowRef owner, const char *file) = DoesNothing;
};
#define WIDE_PAGE_HOOK_ROWS(X) \
  X(fileManager, nullptr) \
  X(retitleAll, nullptr) \
  X(repaintAll, nullptr) \
  X(wallPaper, nullptr) \
  X(relayoutMaximised, nullptr) \
  X(fontSetting, nullptr) \
  X(fontDialog, nullptr) \
  X(bars, nullptr) \
  X(openHelp, nullptr)
HOST_RECORD_DECLARE(WidePageHooks, WidePageHook)

#endif
