// about (POSIX side): no image to scan and no dialog.
#include "editor/view/about.h"

#include "lib/modid.h"

MODULE_ID("aboutposix", 1);

uint32_t BuildNumber() { return 0; }
void PlatformAboutDialog() {}
