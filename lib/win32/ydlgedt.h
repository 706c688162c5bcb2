// ydlgedt, the window: class "BVExEdit", the system edit control with the
// input rule of its control id (lib/ydlgedt.h).
#ifndef BV_WIN32_YDLGEDT_H
#define BV_WIN32_YDLGEDT_H

#include <windows.h>

// Copies the system "EDIT" class with extraStyle added: 1, or 0.
int RegisterExEditClass(HINSTANCE instance, UINT extraStyle);

#endif
