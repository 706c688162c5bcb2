// settings, host side: there is no registry here.  Every key fails to open,
// so registry reads give "" and writes are dropped, as on a system whose
// registry refuses them.
#include "editor/view/settings.h"

uintptr_t RegistryOpenSection(int n, const char *section, int create) { return 0; }

void RegistryCloseKey(uintptr_t key) {}

int RegistryQueryString(uintptr_t key, const char *name, char *out, int size) { return -1; }

int RegistrySetString(uintptr_t key, const char *name, const char *value) { return -1; }
