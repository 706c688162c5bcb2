// Fuzz target for saving: random bytes as a file (repeated so that lines
// pass the 4000-byte cut and several blocks fill), read in Shift-JIS or
// EUC-JP up to a random part, optionally edited at its start, then saved
// with a random number of backup generations while one random step of the
// file layer fails (a write, a read of the rest, the flush, a rename, a
// delete).  Checks: a save that succeeds leaves exactly the edit of the
// file; one that fails leaves the file exactly as it was; no temporary file
// is left either way; reading the saved file in full and saving it again
// changes no byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "editor/store/block.h"
#include "editor/store/change.h"
#include "editor/store/document.h"
#include "editor/store/save.h"
#include "editor/store/saveload.h"
#include "lib/ask.h"
#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/wopen.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

struct Input {
  const uint8_t *p;
  size_t n;
  uint8_t Byte() {
    if (!n) return 0;
    n--;
    return *p++;
  }
};

void Check(bool ok, const char *what) {
  if (ok) return;
  std::fprintf(stderr, "save_fuzz: %s\n", what);
  std::abort();
}

std::string dir;

void CloseDoc(Document *doc) {
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  BlockTableFree(doc);
  UndoHistoryFree(doc);
}

bool TempLeft() {
  for (const auto &e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("~~BVW", 0) == 0) return true;
  return false;
}

void Run(Input &in, const std::string &file) {
  uint8_t mode = in.Byte();
  bool euc = mode & 1;
  bool edit = mode & 2;
  Backupn = (mode >> 2) % 4;
  for (const auto &e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
  std::string path = dir + "/f.txt";
  WriteWholeFile(path, file);
  Document *doc = &DocumentTable[0];
  doc->fileHandle = BV_NO_FILE;
  doc->code = euc ? DOC_CODE_EUC : DOC_CODE_SJIS;
  Check(LoadDocFile(path.c_str(), doc) == 1, "open failed");
  uint8_t t = in.Byte();
  Check(EnsureLinesLoaded(doc, t < 128 ? 1 : t < 250 ? (t - 120) * 20 : -1) == 1, "a part failed");
  std::string want = file;
  if (edit && ReplaceInLine(doc, 0, 0, 0, (const uint8_t *)"X", 1, LINE_FLAGS_KEEP)) want = "X" + file;

  static const int kinds[] = {FAULT_WRITE, FAULT_READ, FAULT_FLUSH, FAULT_RENAME, FAULT_DELETE};
  uint8_t f = in.Byte();
  bool fault = f & 1;
  if (fault) {
    int kind = kinds[(f >> 1) % 5];
    FaultInject(kind, 1 + (f >> 4) % 8, BVERR_WRITE_FAULT, kind == FAULT_DELETE ? 2 : 1);
  }
  ScriptAnswers({});
  int rc = SaveDocument(doc, nullptr);
  bool fired = FaultFired() > 0;
  FaultReset();
  Check(!TempLeft(), "a temporary file was left");
  std::string now = ReadWholeFile(path);
  if (rc == SAVE_OK) {
    Check(now == want, "the saved file is not the edit of the old one");
  } else {
    Check(fired, "a save failed with no fault");
    Check(now == file, "a failed save changed the file");
    ClearAskScript();
    return;
  }
  // The saved file reads back in full and saves unchanged.
  CloseDoc(doc);
  doc->code = euc ? DOC_CODE_EUC : DOC_CODE_SJIS;
  Check(LoadDocFile(path.c_str(), doc) == 1, "reopen failed");
  Check(EnsureLinesLoaded(doc, LOAD_ALL) == 1, "reading the saved file failed");
  Check(SaveDocument(doc, nullptr) == SAVE_OK, "the second save failed");
  Check(ReadWholeFile(path) == want, "the second save changed bytes");
  Check(!TempLeft(), "a temporary file was left (second save)");
  ClearAskScript();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = false;
  if (!ready) {
    dir = TestTempDir("save_fuzz");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", TestTempDir("save_fuzz_log").c_str());
    ready = true;
  }
  StoreTestUp(160);
  LoaderInstallHooks();
  AllocReadBuffers();
  QueryOpenBinary = 0;
  QueryOpenNew = 0;
  FileUsedOtherApp = 0;
  ShareMode = 0;
  OpenReadSize = 0;
  UpdateVersion = UpdateTime = 0;

  Input in{data, size};
  uint8_t head = in.Byte();
  int repeat = 1 + (head >> 2) % 24;
  size_t bodyLen = in.n > 3 ? in.n - 3 : 0;
  std::string body((const char *)in.p, bodyLen);
  in.p += bodyLen;
  in.n -= bodyLen;
  std::string file;
  for (int i = 0; i < repeat; i++) file += body;
  Run(in, file);

  CloseDoc(&DocumentTable[0]);
  FreeReadBuffers();
  StoreTestDown();
  return 0;
}
