// lang -- the macro language's compiler and interpreter behind the eight
// entry points of bvmac.h, with no system calls but reading a file.  The
// host tests and the fuzz target use these extra doors besides the entry
// points.
#ifndef BV_MACRO_LANG_H
#define BV_MACRO_LANG_H

#include <cstddef>

#include "macro/bvmac.h"

// Compiles a source text as toicmain compiles a file (name is what messages
// call it): 1 compiled, 0 a compile error (reported through the callback).
int MacroCompileSource(const char *name, const char *text, size_t length, const char *proc,
                       MacroContext *context);

// String arguments handed out by MacroCalc and not yet given back.
int MacroStringsOutstanding();
// Strings the editor never gave back, counted when a run ended (and freed).
int MacroStringsLeaked();

#endif
