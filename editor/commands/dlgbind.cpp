// dlgbind -- the binding engines of the settings pages.
// Invariants:
//   (1) a store never writes a number outside the row's range into its
//       variable: a value that does not fit is refused, never wrapped into
//       the field's width;
//   (2) a stored text is terminated within its size and ends on a whole
//       character;
//   (3) a number equal to its Mode key's default is stored even where the
//       default lies outside the range (OpenWidth's 0: no size of its own),
//       so a page shown with the defaults can always be stored.
#include "editor/commands/dlgbind.h"

#include <cstdio>
#include <cstring>

#include "editor/commands/formatset.h"
#include "editor/commands/mode.h"
#include "lib/modid.h"
#include "lib/wstr.h"

MODULE_ID("dlgbind", 2);

enum { NUMBER_TEXT_SIZE = 16, TEXT_MAX = 1024 };

static int largestOfDigits(int digits) {
  int max = 9;
  for (int i = 1; i < digits && max < 99999999; i++) max = max * 10 + 9;
  return max;
}

// The Mode key of an editor-wide number row, null none.
static const ProfileIntKey *modeKeyOf(const DialogBinding *row) {
  for (const ProfileIntKey *k = ModeIntKeys; k->key && k->key[0]; k++)
    if (k->var == row->var) return k;
  return nullptr;
}

void BindingRange(const DialogBinding *row, BindingForm form, int *min, int *max) {
  *min = 0;
  *max = largestOfDigits(row->kind);
  if (form == BIND_EDITOR_WIDE) {
    if (const ProfileIntKey *k = modeKeyOf(row)) {
      *min = k->min;
      *max = k->max;
    }
    return;
  }
  for (const FormatIntKey *k = FormatIntKeys; k->var8 || k->var16; k++)
    if ((void *)k->var8 == row->var || (void *)k->var16 == row->var) {
      *min = k->min;
      *max = k->max;
      return;
    }
  if (row->kind < 3 && *max > 255) *max = 255;  // an 8-bit field
}

static bool wideField(const DialogBinding *row, BindingForm form) {
  return form == BIND_FORMAT && BindIsNumber(row->kind) && row->kind >= 3;
}

static int readVar(const DialogBinding *row, BindingForm form) {
  if (form == BIND_EDITOR_WIDE) return *(const int32_t *)row->var;
  if (wideField(row, form)) return *(const uint16_t *)row->var;
  return *(const uint8_t *)row->var;
}

static void writeVar(const DialogBinding *row, BindingForm form, int value) {
  if (form == BIND_EDITOR_WIDE)
    *(int32_t *)row->var = value;
  else if (wideField(row, form))
    *(uint16_t *)row->var = (uint16_t)value;
  else
    *(uint8_t *)row->var = (uint8_t)value;
}

void BindingLoad(const DialogBinding *table, BindingForm form, const DialogControls *c,
                 int withSpin) {
  for (const DialogBinding *r = table; r->id; r++) {
    if (!r->var) continue;
    int id = (int)r->id;
    if (BindIsText(r->kind)) {
      if (form == BIND_FORMAT) continue;  // the format form has no text kind
      int size = r->kind & 0x7FFF;
      c->setText(c->dialog, id, (const char *)r->var, size ? size - 1 : 0);
    } else if (BindIsRadio(r->kind)) {
      c->setChecked(c->dialog, id, readVar(r, form) == (r->kind & 0x3FFF));
    } else if (r->kind == BIND_COMBO) {
      c->setSelection(c->dialog, id, readVar(r, form));
    } else if (BindIsNumber(r->kind)) {
      char text[NUMBER_TEXT_SIZE];
      std::snprintf(text, sizeof text, "%u", (unsigned)readVar(r, form));
      c->setText(c->dialog, id, text, r->kind);
      if (withSpin && form == BIND_EDITOR_WIDE) {
        int min, max;
        BindingRange(r, form, &min, &max);
        c->addSpin(c->dialog, id, min, max);
      }
    } else {
      c->setChecked(c->dialog, id, readVar(r, form) != 0);
    }
  }
}

// The number typed: 1 and *out, 0 when the text is not a number of at most
// `digits` digits (blanks around it allowed).
static int parseNumber(const char *text, int digits, int *out) {
  while (*text == ' ') text++;
  int n = 0, value = 0;
  for (; *text >= '0' && *text <= '9'; text++, n++)
    if (n < 9) value = value * 10 + (*text - '0');
  while (*text == ' ') text++;
  if (n == 0 || n > digits || *text) return 0;
  *out = value;
  return 1;
}

static int refuse(BindingRefusal *why, uint32_t id, int min, int max) {
  if (why) {
    why->id = id;
    std::snprintf(why->text, sizeof why->text, "%d～%d の数値を入力してください", min, max);
  }
  return 0;
}

int BindingStore(const DialogBinding *table, BindingForm form, const DialogControls *c,
                 BindingRefusal *why) {
  for (const DialogBinding *r = table; r->id; r++) {
    if (!r->var) continue;
    int id = (int)r->id;
    if (BindIsText(r->kind)) {
      if (form == BIND_FORMAT) continue;
      int size = r->kind & 0x7FFF;
      if (!size) size = TEXT_MAX;
      char buf[TEXT_MAX + 2];
      c->text(c->dialog, id, buf, (int)sizeof buf);
      SjisTruncate(buf, size - 1);
      std::memcpy(r->var, buf, std::strlen(buf) + 1);
    } else if (BindIsRadio(r->kind)) {
      if (c->checked(c->dialog, id)) writeVar(r, form, r->kind & 0x3FFF);
    } else if (r->kind == BIND_COMBO) {
      int sel = c->selection(c->dialog, id);
      if (sel >= 0 && sel <= (form == BIND_EDITOR_WIDE ? 0x7FFFFFFF : 255)) writeVar(r, form, sel);
    } else if (BindIsNumber(r->kind)) {
      char text[NUMBER_TEXT_SIZE];
      c->text(c->dialog, id, text, (int)sizeof text);
      int min, max, value = 0;
      BindingRange(r, form, &min, &max);
      bool fits = parseNumber(text, r->kind, &value) && value >= min && value <= max;
      if (!fits && form == BIND_EDITOR_WIDE && parseNumber(text, r->kind, &value)) {
        const ProfileIntKey *k = modeKeyOf(r);
        fits = k && value == k->def;
      }
      if (!fits) return refuse(why, r->id, min, max);
      writeVar(r, form, value);
    } else {
      writeVar(r, form, c->checked(c->dialog, id) ? 1 : 0);
    }
  }
  return 1;
}

const char *BindingHelp(const DialogBinding *table, uint32_t id) {
  for (const DialogBinding *r = table; r->id; r++)
    if (r->id == id) return r->help ? r->help : "";
  return "";
}
