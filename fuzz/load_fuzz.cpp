// Fuzz target for the document loader: random bytes as a file (optionally
// repeated so that lines pass the 4000-byte cut and blocks fill), read in
// Shift-JIS or EUC-JP through a file layer whose reads return a few bytes at
// a time, in lazy parts of random size, sometimes with one failing read that
// the user retries.  Checks after every part: the block invariants, the
// counters, and that the stored lines written back give exactly the file's
// first bytes-read bytes; at the end, the whole file.  A memory-text variant
// reads the bytes as clipboard text bounded by its size.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/saveload.h"
#include "lib/ask.h"
#include "lib/wfault.h"
#include "lib/wjis.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/wsys.h"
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
  std::fprintf(stderr, "load_fuzz: %s\n", what);
  std::abort();
}

// The file bytes of the stored lines: escapes undone (and, for EUC-JP, the
// Shift-JIS pairs and kana turned back), then each line's line end.
std::string WriteBack(Document *doc, bool euc) {
  std::string out;
  for (const StoreTestLine &l : StoreTestLines(doc)) {
    const std::string &t = l.text;
    for (size_t i = 0; i < t.size(); i++) {
      uint8_t c = (uint8_t)t[i];
      if (c == 0xFF && i + 1 < t.size()) {
        out += t[++i];
      } else if (!euc || c < 0x80) {
        out += (char)c;
      } else if (c >= 0xA0 && c <= 0xDF) {
        out += '\x8E';
        out += (char)c;
      } else if (IsSjisLead(c) && i + 1 < t.size()) {
        uint16_t j = SjisToJis(c, (uint8_t)t[++i]);
        out += (char)((j >> 8) | 0x80);
        out += (char)((j & 0xFF) | 0x80);
      } else {
        out += (char)c;
      }
    }
    int kind = l.flags & LINE_END_MASK;
    if (kind == LINE_END_CRLF) out += "\r\n";
    if (kind == LINE_END_LF) out += "\n";
    Check(l.text.size() <= LINE_MAX_LENGTH, "line longer than a record may be");
  }
  return out;
}

uint32_t readSteps[16];
int readStep;
int32_t ShortRead(FileHandle h, void *buf, uint32_t n) {
  uint32_t k = readSteps[readStep++ % 16];
  return PlatformFileSys.read(h, buf, n < k ? n : k);
}

std::string dir;

void CheckPart(Document *doc, const std::string &file, bool euc) {
  Check(BlockTableCheck(doc, __LINE__) == 1, "block invariants");
  Check(doc->bytesRead <= file.size(), "bytes read beyond the file");
  Check(doc->bytesInMemory == doc->bytesRead, "bytes in memory differ from bytes read");
  Check(WriteBack(doc, euc) == file.substr(0, doc->bytesRead), "lines differ from the file");
}

void RunFile(Input &in, const std::string &file) {
  uint8_t mode = in.Byte();
  bool euc = mode & 1;
  bool fileClose = mode & 2;
  bool fault = mode & 4;
  for (uint32_t &s : readSteps) s = 1 + in.Byte() % 64;
  if (mode & 8) readSteps[0] = READ_FILE_BUFFER;
  readStep = 0;
  std::string path = dir + "/f.txt";
  WriteWholeFile(path, file);
  FileClose = fileClose;
  Document *doc = &DocumentTable[0];
  doc->code = euc ? DOC_CODE_EUC : DOC_CODE_SJIS;
  Check(LoadDocFile(path.c_str(), doc) == 1, "open failed");
  FileSys sys = PlatformFileSys;
  sys.read = ShortRead;
  FileSysInstall(&sys);
  if (fault) {
    ScriptAnswers({ANSWER_YES, ANSWER_YES, ANSWER_YES});
    FaultInject(FAULT_READ, 1 + in.Byte() % 32, BVERR_READ_FAULT);
  }
  for (int part = 0; part < 4 && !doc->fullyRead; part++) {
    uint8_t t = in.Byte();
    int32_t target = t < 128 ? 1 : t < 250 ? (t - 120) * 20 : -1;
    Check(EnsureLinesLoaded(doc, target) == 1, "a part failed");
    CheckPart(doc, file, euc);
  }
  Check(EnsureLinesLoaded(doc, LOAD_ALL) == 1, "reading the rest failed");
  FaultReset();
  FileSysInstall(nullptr);
  Check(doc->fullyRead && !DocReadStopped(doc), "not fully read");
  Check(doc->bytesRead == file.size(), "bytes read differ from the size");
  CheckPart(doc, file, euc);
  ClearAskScript();
  if (doc->fileHandle != BV_NO_FILE) WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  BlockTableFree(doc);
  UndoHistoryFree(doc);
}

void RunMemory(Input &in, const std::string &bytes) {
  Document *cut = &DocumentTable[DOC_CUT_SLOT];
  cut->firstWindow = DOC_BUFFER_NO_WINDOW;
  Check(LoadDocFile(nullptr, cut) == 1, "empty buffer failed");
  cut->kind = DOC_KIND_CUT;
  // Only size bytes belong to the text: what lies behind must not be read.
  std::string block = bytes + "TRAILING JUNK\n";
  uint32_t size = (uint32_t)bytes.size();
  LoadMemoryText(block.data(), size);
  (void)in;
  Check(EnsureLinesLoaded(cut, 200) == 1, "memory read failed");
  Check(BlockTableCheck(cut, __LINE__) == 1, "block invariants (memory)");
  std::string text = bytes.substr(0, bytes.find('\0'));
  Check(WriteBack(cut, false) == text, "memory lines differ from the text");
  std::vector<StoreTestLine> lines = StoreTestLines(cut);
  Check(!lines.empty() && lines.back().text.empty(), "no final empty line");
  BlockTableFree(cut);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = false;
  if (!ready) {
    dir = TestTempDir("load_fuzz");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    ready = true;
  }
  StoreTestUp(160);
  LoaderInstallHooks();
  AllocReadBuffers();
  QueryOpenBinary = 0;
  ShareMode = 0;
  OpenReadSize = 0;

  Input in{data, size};
  uint8_t head = in.Byte();
  int repeat = 1 + (head >> 4) % 12;   // lines past the 4000-byte cut, full blocks
  bool memory = (head & 3) == 3;
  size_t bodyLen = in.n / 2;
  std::string body((const char *)in.p, bodyLen);
  in.p += bodyLen;
  in.n -= bodyLen;
  std::string file;
  for (int i = 0; i < repeat; i++) file += body;

  if (memory)
    RunMemory(in, file);
  else
    RunFile(in, file);

  FreeReadBuffers();
  StoreTestDown();
  return 0;
}
