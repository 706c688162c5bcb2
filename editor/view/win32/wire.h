// wire -- connects the program's modules through their host records at
// start-up, and reports the entries still at their defaults.
#ifndef BV_VIEW_WIRE_H
#define BV_VIEW_WIRE_H

#include "lib/hostrec.h"

enum { WIRE_MAX_ROWS = 320 };  // room for every entry of every record
inline constexpr const char WireReportName[] = "BVWIRE.LOG";  // the -V report

// Fills every entry whose owner is built, in start-up order (first step of
// EditorInit, before any window exists).
void WireConnect();

// Every entry of every record, in record order: the count (rows beyond max
// are counted, not stored).
int WireRows(WireRow *out, int max);
// The entries at their defaults that wait for a module (not those whose
// default is the service itself): the count, as WireRows.
int WireReport(WireRow *out, int max);
// The number of entries that break the rule of the lists: at the default
// without a reason, or filled while their reason says they wait.  The first
// such entry is described in first (size bytes), "" without one.
int WireCheck(char *first, int size);
// Writes the report to path (the -V start-up, "BVWIRE.LOG" in the program
// directory): "wire <record>.<entry>: <reason>" for each entry of WireReport,
// a "check <n>: <first>" line when WireCheck finds faults, and
// "unbound <command>" for each command whose handler is not built.  1, or 0
// when the file cannot be written.
int WireWriteReport(const char *path);

#endif
