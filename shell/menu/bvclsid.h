// bvclsid -- the class identifier of the shell context-menu extension.
//
// One fixed value, shared by the extension (bvmenu answers for it in
// DllGetClassObject) and the installer (which registers the extension's
// keys under its text form).  Never change it: installed systems carry it
// in their registry.
#ifndef BV_BVCLSID_H
#define BV_BVCLSID_H

#include <windows.h>

// The registry's text form: hexadecimal groups in braces.
#define SHELL_EXT_CLSID_TEXT "{2AECC91B-5EC5-4616-A42C-2F2F8EF3819E}"

static const GUID ShellExtClsid = {
    0x2aecc91b, 0x5ec5, 0x4616, {0xa4, 0x2c, 0x2f, 0x2f, 0x8e, 0xf3, 0x81, 0x9e}};

#endif
