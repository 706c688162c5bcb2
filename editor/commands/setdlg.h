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
  EDITOR_WIDE_PAGES = 1,       // the pages built so far: the colour page
  WMU_PAGE_STORE = 7502,       // the host asks the shown page to store
};

// The editor-wide dialog's pages (only those built; the others join here).
extern const SettingsPage EditorWidePages[EDITOR_WIDE_PAGES];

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
