// zlistbox, the window: class "BVExListBox" over an ExListRecord
// (lib/zlistbox.h), which the owner writes and reads through messages
// EXLM_LOCK and EXLM_UNLOCK.
#ifndef BV_WIN32_ZLISTBOX_H
#define BV_WIN32_ZLISTBOX_H

#include <windows.h>

#include "lib/zlistbox.h"

// Registers the class: 1, or 0.
int RegisterExListBoxClass(HINSTANCE instance);

#endif
