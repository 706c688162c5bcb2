// fmtpages -- the ten pages of the format settings dialog: their binding
// tables and what each page loads, checks and applies besides the table.
// The first nine edit the format fields of the active document through
// FormatTemplate; the tenth stores them as one of the ten format settings
// (formatset, its dialog in win32/cmddlgs.cpp).  The dialog host is
// win32/settingsdlg.cpp.
#ifndef BV_COMMANDS_FMTPAGES_H
#define BV_COMMANDS_FMTPAGES_H

#include <cstdint>

#include "editor/commands/dlgbind.h"

struct Document;

enum {
  FMT_PAGE_DISPLAY, FMT_PAGE_EDIT, FMT_PAGE_LANGUAGE, FMT_PAGE_HELP, FMT_PAGE_SAVECHANGE,
  FMT_PAGE_IME, FMT_PAGE_CAPTION, FMT_PAGE_KINSOKU, FMT_PAGE_DICTIONARY, FMT_PAGE_SAVE,
  FORMAT_PAGES,  // 10

  // The page handler's private messages.
  PAGE_LOAD = 1524,
  PAGE_STORE = 1525,
  PAGE_HELP_TEXT = 1526,
  PAGE_NOTIFY = 1527,
  CAPTION_EDIT_MAX = 20,  // characters of a heading prefix in its edit
};

// A row of a page table: the label ("letter|title", the letter selects the
// page in the host's list), the page's dialog and its "IDD_" name.
struct SettingsPage {
  const char *label;
  uint16_t dialogId;
  const char *name;
};
extern const SettingsPage FormatPages[FORMAT_PAGES];

// The page of an "IDD_" name (exact comparison), -1 none.
int FormatPageOfName(const char *name);
// The binding table of a page (the save page's has only help texts).
const DialogBinding *FormatPageTable(int page);

// Loads the page's controls from doc's format fields: 1, or 0 without a
// document.
int FormatPageLoad(int page, Document *doc, const DialogControls *c);
// Stores the page into doc and applies it (refolding, repainting, the
// comment state, the outline list as the page's fields need): 1, or 0 when
// a value was refused (*why: the control and the reason) or there is no
// document.
int FormatPageStore(int page, Document *doc, const DialogControls *c, BindingRefusal *why);
// Set by the display page's font button when a font was chosen (the face
// and size then stand in its fields 24025 and 24026); cleared by each load
// and store of that page.
extern int FormatPageFontChanged;

// The line-break page's two lines of characters (after dialog 290).
void FormatPageShowKinsokuChars(const DialogControls *c);

// Enables the controls that depend on others (at load and on every click).
void FormatPageEnable(int page, const DialogControls *c);
// A page's own buttons: the file manager (text and help pages) and, on the
// help page, the help file of the field that had the focus last (focused:
// that control's id; the first field when it was none of them), as typed.
void FormatPageClick(int page, const DialogControls *c, int id, int focused);

#endif
