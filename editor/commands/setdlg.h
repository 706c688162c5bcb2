// setdlg -- the two modeless settings dialogs: the editor-wide one (command
// ModeSetAllWindow, dialog 209) and the format one (ModeSetFormat, dialog
// 208), each a host with a list of pages on the left and the current page
// as a child dialog on the right.  The page tables and the lookup of an
// "IDD_" page name are here; the host, the common page procedure and the
// main loop's filter are in win32/settingsdlg.cpp.
#ifndef BV_COMMANDS_SETDLG_H
#define BV_COMMANDS_SETDLG_H

#include <cstdint>

#include "editor/commands/fmtpages.h"
#include "lib/bvcore.h"
#include "lib/hostrec.h"

struct Document;

enum {
  SETTINGS_EDITOR_WIDE = 0,
  SETTINGS_FORMAT = 1,
  EDITOR_WIDE_PAGES = 16,
  WIDE_PAGES_FIRST = 8,        // pages 0..7 are in widepages.cpp, 8..15 in widepages2.cpp
  WMU_PAGE_STORE = 7502,       // the host asks the shown page to store
};

// The editor-wide dialog's pages in list order (the host lists those built).
extern const SettingsPage EditorWidePages[EDITOR_WIDE_PAGES];

// What an editor-wide page does besides its binding table.  A row without a
// table is a page not built yet, unless another module gives its whole
// procedure (SettingsHook.pageProc, the colour page).
struct WidePageOps {
  const DialogBinding *table;  // the controls, variables and help texts
  // After the table is loaded: the controls the page fills itself.
  void (*load)(const DialogControls *c);
  // Stores the table (DlgStoreItems) and the page's own controls, checks
  // and applies what changed: 1, or 0 refused (*why).  Null: the table only.
  int (*store)(const DialogControls *c, BindingRefusal *why);
  // Enables the controls that follow others (after a load and every click).
  void (*enable)(const DialogControls *c);
  // A click on a control the page handles itself (its buttons, the radio
  // buttons it sets).
  void (*click)(const DialogControls *c, int id);
};
// The rows of the two files of pages, in list order.
extern const WidePageOps WidePageRowsFirst[WIDE_PAGES_FIRST];
// The help texts of the colour page, which runs its own procedure.
extern const DialogBinding WideColorHelp[];
extern const WidePageOps WidePageRowsSecond[EDITOR_WIDE_PAGES - WIDE_PAGES_FIRST];

// The operations of page i, null outside the table.
const WidePageOps *WidePageOpsOf(int page);
// 1 when page i has a binding table (the host shows it with the common
// procedure); the pages with their own procedure are asked for separately.
int WidePageHasTable(int page);
// Loads page i: its table (with spin buttons), its own controls, enabling.
void WidePageLoad(int page, const DialogControls *c);
// Stores page i and applies it: 1, or 0 refused (*why: the control and the
// reason); a refused store leaves every variable of the table unchanged.
int WidePageStore(int page, const DialogControls *c, BindingRefusal *why);
// A click on control id of page i, then the enabling again.
void WidePageClick(int page, const DialogControls *c, int id);
// The help text of control id of page i ("" none).
const char *WidePageHelp(int page, int id);
// The control of the shown editor-wide page that had the focus last, 0
// none (the host sets it as the focus moves, and 0 for a new page).
extern int WidePageFocusedId;

// The kind (SETTINGS_*) and page index of an "IDD_" name, compared exactly
// with the format pages' names first: 1, or 0 when no page has the name.
int SettingsPageOfName(const char *name, int *kind, int *page);

// What the hosts need from the windows of other modules; each entry works at
// its default.
struct SettingsDialogHooks {
  // The font dialog over face (64 bytes, in and out) and *height for the
  // document: 1 chosen, 0 cancelled.  Default: nothing chosen.
  int (*fontDialog)(Document *doc, WindowRef owner, char *face, int *height) = DoesNothing;
  // The dialog procedure of a page another module builds (the colour page),
  // null when the page has none yet.
  const void *(*pageProc)(int dialogId) = DoesNothing;
  // The colours of a sample control of a page (the heading samples); leaves
  // both alone for other controls.  Default: the system's colours.
  void (*sampleColors)(int controlId, uint32_t *color, uint32_t *back) = DoesNothing;
};
#define SETTINGS_DIALOG_HOOK_ROWS(X) \
  X(fontDialog, nullptr) \
  X(pageProc, nullptr) \
  X(sampleColors, nullptr)
HOST_RECORD_DECLARE(SettingsDialogHooks, SettingsHook)

// The window side (win32/settingsdlg.cpp).
// Every message of the main loop first: 1 when a settings dialog took it.
int SettingsDialogMessage(void *msg);
// Opens the page of an "IDD_" name (the help hand-over): see the host.
void OpenSettingsPage(const char *name);
// Binds ModeSetAllWindow and ModeSetFormat.
void BindSettingsDialogs();
// The host window open now, null none (tests).
WindowRef SettingsHostWindow();

#endif
