// dlgbind -- the binding engines of the settings pages: a page's table of
// DialogBinding rows moves values between its controls and the variables
// (check boxes, radio buttons with a value, texts of a size, combo boxes,
// numbers with a spin button) and gives the help text of a control for the
// dialog status bar.  The engines reach the controls only through a
// DialogControls record, which the window side fills for a dialog and the
// tests fill for a table of values.
#ifndef BV_COMMANDS_DLGBIND_H
#define BV_COMMANDS_DLGBIND_H

#include <cstdint>

enum {
  BIND_CHECK = 0,           // check box
  BIND_TEXT = 0x8000,       // + size: edit with a text of size - 1 bytes at most
  BIND_RADIO = 0x4000,      // + value: radio button
  BIND_COMBO = 0x1000,      // combo box, the selection
  BIND_DIGITS_MAX = 0x0FFF, // 1..n: edit with a number of n digits
  BIND_SPIN_ID = 3000,      // the spin button's control id
  BIND_REFUSAL_SIZE = 96,
};

// One row; a table ends with a row whose control id is 0.  A row without a
// variable only carries the help text of its control.
//   editor-wide form: variables are int32_t, or char buffers (BIND_TEXT);
//   format form: fields of FormatTemplate, uint8_t for numbers of fewer than
//   3 digits and for every other kind, uint16_t for numbers of 3 digits or
//   more; there is no text kind.
struct DialogBinding {
  uint32_t id;
  void *var;
  uint16_t kind;
  const char *help;
};

// What the engines do with one dialog's controls.
struct DialogControls {
  void *dialog;
  int (*checked)(void *dialog, int id);
  void (*setChecked)(void *dialog, int id, int on);
  // The control's text, at most size - 1 bytes and terminated.
  void (*text)(void *dialog, int id, char *out, int size);
  // limit: bytes the user may type, 0 no limit.
  void (*setText)(void *dialog, int id, const char *text, int limit);
  int (*selection)(void *dialog, int id);  // -1 none
  void (*setSelection)(void *dialog, int id, int index);
  void (*addSpin)(void *dialog, int id, int min, int max);
  void (*enable)(void *dialog, int id, int on);
  void (*show)(void *dialog, int id, int on);  // shown (1) or hidden (0)
  // Adds an item to a list or combo box (emptied by the first add after a
  // load of the page).
  void (*addItem)(void *dialog, int id, const char *text);
};

// Why a store was refused: the control to focus and the text for the
// dialog status bar.
struct BindingRefusal {
  uint32_t id;
  char text[BIND_REFUSAL_SIZE];
};

enum BindingForm { BIND_EDITOR_WIDE = 0, BIND_FORMAT = 1 };

// The kind of a row.
inline bool BindIsText(uint16_t kind) { return (kind & 0x8000) != 0; }
inline bool BindIsRadio(uint16_t kind) { return (kind & 0xC000) == 0x4000; }
inline bool BindIsNumber(uint16_t kind) { return kind >= 1 && kind <= BIND_DIGITS_MAX; }

// The range a number row accepts: the row of the Mode table (editor-wide) or
// of the format keys (format form) with the same variable, else 0 to the
// largest number of its digits.
void BindingRange(const DialogBinding *row, BindingForm form, int *min, int *max);

// Loads every row with a variable into the controls; withSpin: number rows
// of the editor-wide form get a spin button over their range (the format
// form never makes one itself).
void BindingLoad(const DialogBinding *table, BindingForm form, const DialogControls *c,
                 int withSpin);
// Stores every row with a variable: 1, or 0 when a number row holds no
// number or one outside its range other than its Mode key's default
// (nothing of that row is stored, the rows after it neither; *why says
// which control and why).  Texts are cut at
// their size without splitting a double-byte character.
int BindingStore(const DialogBinding *table, BindingForm form, const DialogControls *c,
                 BindingRefusal *why);
// The help text of the row of control id, "" when none.
const char *BindingHelp(const DialogBinding *table, uint32_t id);

// The names the settings dialogs know the engines by.
inline void DlgLoadItems(const DialogBinding *t, const DialogControls *c, int withSpin) {
  BindingLoad(t, BIND_EDITOR_WIDE, c, withSpin);
}
inline int DlgStoreItems(const DialogBinding *t, const DialogControls *c, BindingRefusal *why) {
  return BindingStore(t, BIND_EDITOR_WIDE, c, why);
}
inline void FormatLoadItems(const DialogBinding *t, const DialogControls *c) {
  BindingLoad(t, BIND_FORMAT, c, 0);
}
inline int FormatStoreItems(const DialogBinding *t, const DialogControls *c, BindingRefusal *why) {
  return BindingStore(t, BIND_FORMAT, c, why);
}

#endif
