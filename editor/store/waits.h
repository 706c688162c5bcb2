// waits -- the reasons a host entry stays at its default: the module it
// waits for, in plain words.  The wiring report (BVWIRE.LOG) and the README's
// list of what the editor does not do yet are made of these texts.
#ifndef BV_STORE_WAITS_H
#define BV_STORE_WAITS_H

inline constexpr const char WaitsHelp[] = "help not built";
inline constexpr const char WaitsShellLibrary[] = "shell library (recycle bin, shortcuts) not loaded";
inline constexpr const char WaitsResidentList[] = "resident list window not built";
inline constexpr const char WaitsFormatFonts[] = "format-setting fonts re-made on reload, for cut-buffer windows and from the Font section: not wired";
inline constexpr const char WaitsSettingsDialogs[] = "settings dialogs not built";
inline constexpr const char WaitsCursorUnderline[] = "cursor-line underline not built";
inline constexpr const char WaitsImeWindow[] = "input-method window placement not built";
inline constexpr const char WaitsMouse[] = "mouse handling in document windows not built";

#endif
