// geomsys (POSIX) -- no windows here: every geometry hook stays null.
#include "editor/store/geom.h"
#include "lib/modid.h"

MODULE_ID("geomsys", 1);

void GeomInstallSystem() {}
