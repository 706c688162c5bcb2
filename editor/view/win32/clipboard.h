// clipboard -- the Windows clipboard as the cut buffer's partner, the jump
// list and control-code dialogs, WM_IME_CHAR and the IME's word
// registration.
#ifndef BV_VIEW_WIN32_CLIPBOARD_H
#define BV_VIEW_WIN32_CLIPBOARD_H

#include <cstdint>

#include "lib/bvcore.h"

struct Document;

// Writes the cut buffer (null: slot 40) to the clipboard as CF_TEXT; nothing
// when it holds no text, silent on failures.
void BufferToClipboard(Document *cut);
// The loader's clipboard: the CF_TEXT block locked, with its size (1), or 0
// when there is none; the unlock releases it and closes the clipboard.
int ClipboardLock(const char **text, uint32_t *size);
void ClipboardUnlock();
// 1 while a clipboard command runs.
int ClipboardModeOn();
// WM_IME_CHAR of a document window.
void ImeCharInput(WindowRef window, int code);
// Binds MoveLastJumpList, CharControl and IMERegisterWord.
void ClipboardBindCommands();

#endif
