// waits -- the reasons a host entry stays at its default: the module it
// waits for, in plain words.  The wiring report (BVWIRE.LOG) and the README's
// list of what the editor does not do yet are made of these texts.
#ifndef BV_STORE_WAITS_H
#define BV_STORE_WAITS_H

inline constexpr const char WaitsHelp[] = "help not built";
inline constexpr const char WaitsMouse[] = "mouse handling in document windows not built";

#endif
