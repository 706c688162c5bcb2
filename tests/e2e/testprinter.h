// testprinter -- the printer the print tests print on: the Wine PostScript
// driver with a small generic A4/Letter PPD, named "BV Test Printer", on the
// port FILE:.
#ifndef BV_E2E_TESTPRINTER_H
#define BV_E2E_TESTPRINTER_H

#include <string>

// Adds the test printer once (it stays in the prefix) and makes it the
// default printer; false with *why when that failed.
bool EnsureTestPrinter(std::string *why);

#endif
