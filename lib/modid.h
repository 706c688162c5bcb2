// modid -- the "@(#)<module> version=N" id string every module carries.
//
// Put MODULE_ID("name", N) at the top of a module's data.  The string is what
// the module hands to ErrorTrace with __LINE__, and what a `strings` or `what`
// over the binary finds.  N is the module's revision: raise it when the module
// changes in a way a user could notice.
#ifndef BV_MODID_H
#define BV_MODID_H

#define MODULE_ID(name, version) \
  [[maybe_unused]] __attribute__((used)) static const char ModuleId[] = \
      "@(#)" name " version=" #version

#endif
