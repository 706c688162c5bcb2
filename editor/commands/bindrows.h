// bindrows -- the short forms the settings pages write their binding tables
// in.  A page file defines V(x), the address of the variable x a row binds,
// then includes this; each row is a DialogBinding (dlgbind.h).  After its
// last table it includes bindrows_end.h.
#ifndef BV_COMMANDS_BINDROWS_H
#define BV_COMMANDS_BINDROWS_H

#include "editor/commands/dlgbind.h"

#define CHECK(id, var, help) {id, V(var), BIND_CHECK, help}
#define RADIO(id, var, value, help) {id, V(var), (uint16_t)(BIND_RADIO + (value)), help}
#define NUMBER(id, var, digits, help) {id, V(var), digits, help}
#define TEXT(id, buf, size, help) {id, (void *)(buf), (uint16_t)(BIND_TEXT + (size)), help}
#define PAGE(id, help) {id, nullptr, 0, help}
#define END {0, nullptr, 0, nullptr}

#endif
