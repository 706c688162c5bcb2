// ctl3d -- optional three-dimensional dialog controls through CTL3D32.DLL
// (Win32 only).  A missing library or entry point leaves dialogs flat.
#ifndef BV_CTL3D_H
#define BV_CTL3D_H

// instance: the program's module instance (an HINSTANCE).
// 1 when 3-D dialogs are on: the library loaded, registered and set to
// subclass every dialog; 0 otherwise (nothing stays loaded).
int Ctl3dLoad(void *instance);

// Unregisters and frees the library, when Ctl3dLoad loaded it.
void Ctl3dFree(void *instance);

#endif
