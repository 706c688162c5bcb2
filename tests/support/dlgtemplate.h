// dlgtemplate -- in-memory dialog templates for Windows tests of dialog
// procedures whose resources are not part of the test program.
// Header-only, Windows only.
#ifndef BV_TESTS_DLGTEMPLATE_H
#define BV_TESTS_DLGTEMPLATE_H

#include <windows.h>

#include <vector>

// Builds a DLGTEMPLATE item by item: begin() once, then item() per control.
struct TemplateBuilder {
  enum : WORD { BUTTON = 0x80, EDIT = 0x81, STATIC = 0x82, LISTBOX = 0x83, COMBOBOX = 0x85 };
  std::vector<WORD> w;
  void align() {
    if (w.size() % 2) w.push_back(0);  // each item starts on a DWORD
  }
  void dword(DWORD v) {
    w.push_back(LOWORD(v));
    w.push_back(HIWORD(v));
  }
  void text(const wchar_t *s) {
    for (; *s; s++) w.push_back((WORD)*s);
    w.push_back(0);
  }
  void begin(int items, short cx = 300, short cy = 200) {
    dword(WS_POPUP | WS_CAPTION | DS_SETFONT);
    dword(0);
    w.push_back((WORD)items);
    w.push_back(0), w.push_back(0), w.push_back((WORD)cx), w.push_back((WORD)cy);
    w.push_back(0);  // no menu
    w.push_back(0);  // the dialog class
    text(L"test");
    w.push_back(9);
    text(L"MS Shell Dlg");
  }
  void item(WORD atom, DWORD style, int id, short x, short y, short cx, short cy) {
    align();
    dword(style | WS_CHILD | WS_VISIBLE);
    dword(0);
    w.push_back((WORD)x), w.push_back((WORD)y), w.push_back((WORD)cx), w.push_back((WORD)cy);
    w.push_back((WORD)id);
    w.push_back(0xFFFF);
    w.push_back(atom);
    w.push_back(0);  // no title
    w.push_back(0);  // no creation data
  }
  // A modeless dialog of the template with the procedure and its lParam.
  HWND create(DLGPROC proc, LPARAM param = 0) {
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), (LPCDLGTEMPLATEA)w.data(),
                                      nullptr, proc, param);
  }
};

#endif
