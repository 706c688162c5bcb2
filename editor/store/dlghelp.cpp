// dlghelp -- formatted control texts, combo lists, key names, the copies of
// a control's record and the MDI background's picture, over the window calls
// of win32/dlghelpsys.cpp.
//
// Owns BackgroundHook and the one static buffer that SetDlgItemPrintf and
// SetWindowPrintf format into (good until the next call of either).
// Enabling, the close label, focus and the input-method guard are the
// platform side's alone.
#include "editor/store/dlghelp.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "editor/store/sub.h"
#include "lib/modid.h"
#include "lib/wstr.h"
#include "lib/zlistbox.h"

MODULE_ID("dlghelp", 1);

static char printfBuffer[DLG_PRINTF_SIZE];

// vsnprintf into the shared buffer, cut at a whole character.
static const char *formatShared(const char *format, va_list ap) {
  int n = vsnprintf(printfBuffer, sizeof printfBuffer, format, ap);
  if (n >= (int)sizeof printfBuffer) SjisTruncate(printfBuffer, (int)sizeof printfBuffer - 1);
  return printfBuffer;
}

void SetDlgItemPrintf(WindowRef dialog, int id, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const char *text = formatShared(format, ap);
  va_end(ap);
  PlatformSetDlgItemText(dialog, id, text);
}

void SetWindowPrintf(WindowRef window, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const char *text = formatShared(format, ap);
  va_end(ap);
  PlatformSetWindowText(window, text);
}

void FillComboFromList(WindowRef combo, char *const *list, int count) {
  for (int i = 0; i < count && list[i] && list[i][0]; i++) PlatformComboAddString(combo, list[i]);
}

// Page Up/Down, End, Home, the arrows, Insert and Delete: the keys whose
// extended name is the one on the separate block of the keyboard.
int KeyHasExtendedName(int virtualKey) {
  return (virtualKey >= 33 && virtualKey <= 40) || virtualKey == 45 || virtualKey == 46;
}

char *KeyNameText(int virtualKey, char *out, int size) {
  if (size <= 0) return out;
  out[0] = 0;
  bool named = KeyHasExtendedName(virtualKey) && PlatformKeyName(virtualKey, 1, out, size);
  if (!named) named = PlatformKeyName(virtualKey, 0, out, size);
  if (!named || !out[0]) snprintf(out, (size_t)size, "???");
  return out;
}

int PutControlRecord(WindowRef control, const void *record) {
  void *p = PlatformLockControlRecord(control);
  if (!p) return 0;
  memcpy(p, record, sizeof(ExListRecord));
  PlatformUnlockControlRecord(control);
  return 1;
}

int GetControlRecord(WindowRef control, void *record) {
  void *p = PlatformLockControlRecord(control);
  if (!p) return 0;
  memcpy(record, p, sizeof(ExListRecord));
  PlatformUnlockControlRecord(control);
  return 1;
}

HOST_RECORD_DEFINE(BackgroundHooks, BackgroundHook, BACKGROUND_HOOK_ROWS)

void SetBackgroundBitmap(const char *wallPaper) {
  const char *name = wallPaper ? wallPaper : "";
  WindowRef client = BackgroundHook.mdiClient();
  if (client) PlatformSendBackground(client, name);
  BackgroundHook.setFrameRegionMode(!strcmp(name, "*transparent*"));
}
