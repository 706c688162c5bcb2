// color (window side) -- the system colour chooser over the colour table's
// 16 custom colours.  The table itself and the comment state are in
// ../color.cpp.
#include <windows.h>

#include <commdlg.h>

#include "editor/view/color.h"
#include "lib/modid.h"

MODULE_ID("color", 1);

static const char *ChooserTitle;  // the caption for the chooser being opened

// Sets the caption; message 4592 asks for a value through lParam, which the
// chooser answers with 0.
static UINT_PTR CALLBACK chooserHook(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      if (ChooserTitle) SetWindowTextA(dialog, ChooserTitle);
      return TRUE;
    case 4592:
      if (lParam) *(LPARAM *)lParam = 0;
      return TRUE;
  }
  return FALSE;
}

int ChooseColorFor(WindowRef owner, uint32_t *color, const char *title) {
  COLORREF custom[COLOR_CUSTOM_SIZE];
  for (int i = 0; i < COLOR_CUSTOM_SIZE; i++) custom[i] = Colors.custom[i];
  CHOOSECOLORA cc = {};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = (HWND)owner;
  cc.rgbResult = *color;
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK;
  cc.lpfnHook = chooserHook;
  ChooserTitle = title;
  BOOL chosen = ChooseColorA(&cc);
  ChooserTitle = nullptr;
  for (int i = 0; i < COLOR_CUSTOM_SIZE; i++) Colors.custom[i] = custom[i];
  if (!chosen) return 0;
  *color = cc.rgbResult;
  return 1;
}
