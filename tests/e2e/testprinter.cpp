// testprinter -- the test printer of the print tests, added to the Wine
// prefix once.
#include "tests/e2e/testprinter.h"

#include <windows.h>
#include <winspool.h>

#include <string>

#include "tests/e2e/driver.h"

namespace {

// Serves as both the lookup key and the name given to a new printer, so a later call finds the
// printer an earlier one added.
const char kPrinter[] = "BV Test Printer";
// The driver is registered and the printer created under this one name; AddPrinterA fails if the
// two differ.
const char kDriver[] = "Wine PostScript Driver";

// A generic A4/Letter PostScript printer.
const char kPpd[] =
    "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
    "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"BVTEST.PPD\"\n"
    "*Manufacturer: \"BV\"\n*Product: \"(BV Test Printer)\"\n*ModelName: \"BV Test Printer\"\n"
    "*ShortNickName: \"BV Test Printer\"\n*NickName: \"BV Test Printer\"\n"
    "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
    "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n*TTRasterizer: Type42\n"
    "*DefaultResolution: 300dpi\n"
    "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n"
    "*PageSize A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageSize Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageSize\n"
    "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n"
    "*PageRegion A4/A4: \"<</PageSize[595 842]/ImagingBBox null>>setpagedevice\"\n"
    "*PageRegion Letter/Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
    "*CloseUI: *PageRegion\n"
    "*DefaultImageableArea: A4\n*ImageableArea A4/A4: \"18 36 577 806\"\n"
    "*ImageableArea Letter/Letter: \"18 36 594 756\"\n"
    "*DefaultPaperDimension: A4\n*PaperDimension A4/A4: \"595 842\"\n"
    "*PaperDimension Letter/Letter: \"612 792\"\n";

}  // namespace

// Returns true once the printer exists and is the default. On failure it returns false with the
// reason in *why, which must not be null; on success *why is left untouched.
bool EnsureTestPrinter(std::string *why) {
  HANDLE h = nullptr;
  // A successful open proves the printer is installed, so the driver and printer setup is skipped.
  if (!OpenPrinterA((char *)kPrinter, &h, nullptr)) {
    char dir[MAX_PATH];
    DWORD n = sizeof dir;
    // n goes in as the buffer size and comes back as the number of bytes needed.
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, (BYTE *)dir, n, &n)) {
      *why = "no driver folder";
      return false;
    }
    std::string ppd = std::string(dir) + "\\bvtest.ppd";
    if (!E2eWriteFile(ppd, kPpd)) {
      *why = "cannot write " + ppd;
      return false;
    }
    DRIVER_INFO_3A di{};
    di.cVersion = 3;
    di.pName = (char *)kDriver;
    di.pEnvironment = (char *)"Windows NT x86";
    di.pDriverPath = (char *)"wineps.drv";
    // Points into ppd, which must stay alive and unchanged until AddPrinterDriverA returns.
    di.pDataFile = (char *)ppd.c_str();
    di.pConfigFile = (char *)"wineps.drv";
    // The result is ignored; a driver that is really missing shows up as a failure of AddPrinterA
    // below.
    AddPrinterDriverA(nullptr, 3, (BYTE *)&di);  // already there: fine
    PRINTER_INFO_2A pi{};
    pi.pPrinterName = (char *)kPrinter;
    // The FILE: port sends a job's output to a file instead of a device.
    pi.pPortName = (char *)"FILE:";
    pi.pDriverName = (char *)kDriver;
    pi.pPrintProcessor = (char *)"WinPrint";
    pi.pDatatype = (char *)"RAW";
    pi.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    h = AddPrinterA(nullptr, 2, (BYTE *)&pi);
    if (!h) {
      *why = "AddPrinter failed, error " + std::to_string(GetLastError());
      return false;
    }
  }
  // h comes from either OpenPrinterA or AddPrinterA, and this one close serves both paths.
  ClosePrinter(h);
  // Done on every successful path, so a printer left from an earlier run becomes the default
  // again.
  if (!SetDefaultPrinterA(kPrinter)) {
    *why = "SetDefaultPrinter failed";
    return false;
  }
  return true;
}

