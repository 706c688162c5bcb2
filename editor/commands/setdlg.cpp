// setdlg -- the page tables of the settings dialogs and the lookup of a page
// by its "IDD_" name.
#include "editor/commands/setdlg.h"

#include <cstring>

#include "editor/resources/dlgids.h"
#include "lib/modid.h"

MODULE_ID("setdlg", 1);

HOST_RECORD_DEFINE(SettingsDialogHooks, SettingsHook, SETTINGS_DIALOG_HOOK_ROWS)

const SettingsPage EditorWidePages[EDITOR_WIDE_PAGES] = {
    {"C|色", DLG_COLOR_PAGE, "IDD_MODEALLCOLOR"},
};

int SettingsPageOfName(const char *name, int *kind, int *page) {
  int p = FormatPageOfName(name);
  if (p >= 0) {
    *kind = SETTINGS_FORMAT;
    *page = p;
    return 1;
  }
  for (int i = 0; name && i < EDITOR_WIDE_PAGES; i++)
    if (!std::strcmp(EditorWidePages[i].name, name)) {
      *kind = SETTINGS_EDITOR_WIDE;
      *page = i;
      return 1;
    }
  return 0;
}
