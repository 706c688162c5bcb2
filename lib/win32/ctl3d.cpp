// ctl3d -- owns the CTL3D32.DLL module handle and its three entry points.
// Invariant: module is null, or the library is loaded, registered, and all
// three entry points are set.
#include <windows.h>

#include "lib/ctl3d.h"
#include "lib/modid.h"

MODULE_ID("ctl3d", 1);

typedef BOOL(WINAPI *Ctl3dCall)(HINSTANCE);

static HMODULE module;           // null while 3-D dialogs are off
static Ctl3dCall unregisterCall;  // Ctl3dUnregister, kept for Ctl3dFree

int Ctl3dLoad(void *instance) {
  if (module) return 1;
  HMODULE lib = LoadLibraryA("CTL3D32.DLL");
  if ((uintptr_t)lib <= 32) return 0;  // old-style failure codes count too
  Ctl3dCall reg = (Ctl3dCall)(void *)GetProcAddress(lib, "Ctl3dRegister");
  Ctl3dCall autoSub = (Ctl3dCall)(void *)GetProcAddress(lib, "Ctl3dAutoSubclass");
  Ctl3dCall unreg = (Ctl3dCall)(void *)GetProcAddress(lib, "Ctl3dUnregister");
  if (reg && autoSub && unreg && reg((HINSTANCE)instance)) {
    autoSub((HINSTANCE)instance);
    module = lib;
    unregisterCall = unreg;
    return 1;
  }
  FreeLibrary(lib);
  return 0;
}

void Ctl3dFree(void *instance) {
  if (!module) return;
  unregisterCall((HINSTANCE)instance);
  FreeLibrary(module);
  module = nullptr;
  unregisterCall = nullptr;
}
