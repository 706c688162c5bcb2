// Tests of document loading: the line reader, both decoders, code detection,
// opening a file, lazy reading into blocks, and reading under faults.
// The round trip (stored lines written back give the file's bytes) is the
// check behind most of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/store/block.h"
#include "editor/store/document.h"
#include "editor/store/hooks.h"
#include "editor/store/saveload.h"
#include "lib/ask.h"
#include "lib/wfault.h"
#include "lib/wfile.h"
#include "lib/wjis.h"
#include "lib/wopen.h"
#include "lib/wstr.h"
#include "lib/wsys.h"
#include "tests/support/storetest.h"
#include "tests/support/testutil.h"

namespace {

// The bytes a stored line stands for in the file: escapes undone, then the
// line end of its kind.
std::string fileBytesSjis(const StoreTestLine &l) {
  std::string out;
  for (size_t i = 0; i < l.text.size(); i++) {
    if ((uint8_t)l.text[i] == 0xFF && i + 1 < l.text.size()) i++;
    out += l.text[i];
  }
  return out;
}

// The same for an EUC-JP document: Shift-JIS pairs back to JIS with bit 7,
// half-width kana behind 0x8E.
std::string fileBytesEuc(const StoreTestLine &l) {
  std::string out;
  const std::string &t = l.text;
  for (size_t i = 0; i < t.size(); i++) {
    uint8_t c = (uint8_t)t[i];
    if (c == 0xFF && i + 1 < t.size()) {
      out += t[++i];
    } else if (c < 0x80) {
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
  return out;
}

std::string lineEnd(const StoreTestLine &l) {
  switch (l.flags & LINE_END_MASK) {
    case LINE_END_CRLF: return "\r\n";
    case LINE_END_LF: return "\n";
    default: return "";
  }
}

std::string writeBack(const std::vector<StoreTestLine> &lines, bool euc) {
  std::string out;
  for (const StoreTestLine &l : lines) out += (euc ? fileBytesEuc(l) : fileBytesSjis(l)) + lineEnd(l);
  return out;
}

class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestTempDir("saveload");
    std::snprintf(ProgramDir, sizeof ProgramDir, "%s", dir.c_str());
    StoreTestUp(160);
    LoaderInstallHooks();
    AllocReadBuffers();
    OpenReadSize = 0;
    FileClose = 0;
    QueryOpenNew = 1;
    QueryOpenBinary = 0;
    FileUsedOtherApp = 1;
    AutoKanjiCode = 1;
    EUCDrive[0] = 0;
    ShareMode = 0;
    doc = &DocumentTable[0];
    doc->firstWindow = DOC_BUFFER_NO_WINDOW;
    ScriptAnswers({});
  }
  void TearDown() override {
    FaultReset();
    FileSysInstall(nullptr);
    StoreTestFilesDown();
    ClearAskScript();
    LoadHook = LoadHooks();
  }

  std::string put(const char *name, const std::string &bytes) {
    std::string path = dir + "/" + name;
    WriteWholeFile(path, bytes);
    return path;
  }
  // Opens with the code asked for (255: detect) and reads everything.
  bool loadAll(const std::string &path, int code = DOC_CODE_DETECT) {
    doc->code = (uint8_t)code;
    if (!LoadDocFile(path.c_str(), doc)) return false;
    return EnsureLinesLoaded(doc, LOAD_ALL) == 1;
  }
  // The stored lines give back the first `bytes` of the file.
  std::string stored() { return writeBack(StoreTestLines(doc), doc->code == DOC_CODE_EUC); }
  // Loads the file of `bytes` at path whole in every scan mode: each gives
  // back the bytes and stores the lines, rows and blocks the decoders store.
  void expectSameInEveryMode(const std::string &path, const std::string &bytes, int code) {
    std::vector<StoreTestLine> want;
    std::vector<int> wantBlocks;
    uint32_t wantRows = 0;
    for (int mode : {LOAD_SCAN_DECODERS, LOAD_SCAN_WORDS, LOAD_SCAN_VECTOR}) {
      SCOPED_TRACE(mode);
      // The mode holds for the blocks read back from the file too.
      struct ModeGuard {
        ~ModeGuard() { LoadScanMode = LOAD_SCAN_BEST; }
      } guard;
      LoadScanMode = mode;
      ASSERT_TRUE(loadAll(path, code));
      std::vector<StoreTestLine> got = StoreTestLines(doc);
      std::vector<int> blocks;
      for (int i = 0; i < doc->blocksUsed; i++) blocks.push_back(doc->blocks[i].records);
      ASSERT_EQ(writeBack(got, code == DOC_CODE_EUC), bytes);
      if (mode == LOAD_SCAN_DECODERS) {
        want = got;
        wantBlocks = blocks;
        wantRows = doc->totalRows;
      } else {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); i++) {
          ASSERT_EQ(got[i].text, want[i].text) << "line " << i;
          ASSERT_EQ(got[i].flags, want[i].flags) << "line " << i;
          ASSERT_EQ(got[i].rows, want[i].rows) << "line " << i;
        }
        EXPECT_EQ(blocks, wantBlocks);
        EXPECT_EQ(doc->totalRows, wantRows);
      }
      EXPECT_EQ(1, BlockTableCheck(doc, __LINE__));
      EXPECT_EQ(TextPoolCheckAll(), 1);
      BlockTableFree(doc);
      WClose(doc->fileHandle);
      doc->fileHandle = BV_NO_FILE;
    }
  }

  std::string dir;
  Document *doc = nullptr;
};

std::string rep(const std::string &s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

std::string numberedLines(int n) {
  std::string s;
  char line[64];
  for (int i = 0; i < n; i++) {
    std::snprintf(line, sizeof line, "line %06d \x88\x9f\x89\x40 text\r\n", i);
    s += line;
  }
  return s;
}

// ---- round trip ------------------------------------------------------------------

// Every file of the table loads fully and writes back byte for byte.
TEST_F(LoadTest, RoundTripTable) {
  const std::string kanji = "\x88\x9f\x89\x40";        // 亜 and another kanji
  const std::string eucKanji = "\xb0\xa1\xb0\xa2";     // 亜唖 in EUC-JP
  static const struct {
    const char *id;
    int code;
  } codes[] = {{"sjis", DOC_CODE_SJIS}, {"euc", DOC_CODE_EUC}};
  const struct {
    const char *id;
    int code;
    std::string bytes;
  } cases[] = {
      {"empty", 0, ""},
      {"crlf", 0, "ab\r\n" + kanji + "\r\n"},
      {"lf", 0, "ab\ncd\n"},
      {"cr alone", 0, "ab\rcd\ref\r"},
      {"no final end", 0, "ab\r\ncd"},
      {"blank lines", 0, "\n\n\r\n\r\n"},
      {"long ascii", 0, rep("x", 5000) + "\r\n" + rep("y", 9000) + "\n"},
      {"long kanji", 0, rep(kanji, 3000) + "\r\n"},
      {"nul bytes", 0, std::string("a\0b\n\0\0\n", 7)},
      {"escaped bytes", 0, "\x80\xfd\xfe\xff\n\x81\n"},
      {"escape-heavy long", 0, rep("\x80", 3000) + rep("\xfd", 3000) + "\n"},
      {"lead at the cut", 0, rep("a", 3999) + kanji + "\n" + rep("b", 3999) + "\x82\n"},
      {"lead then lf", 0, "a\x82\nb\x82\r\n"},
      {"lead at eof", 0, "abc\x82"},
      {"cr lf across cut", 0, rep("c", 3999) + "\r\n" + "z"},
      {"euc kana and pairs", 1, "\x8e\xb1\x8e\xdf" + eucKanji + "\n"},
      {"euc three-byte", 1, "\x8f\xb0\xa1x\n"},
      {"euc invalid", 1, "\xa1\x41\x8e\x41\xff\x80\xa0\x8e\n\xfe"},
      {"euc at the cut", 1, rep("a", 3999) + eucKanji + "\n" + rep("b", 3999) + "\x8e\xb1\n"},
      {"euc long", 1, rep(eucKanji, 2500) + "\r\n"},
  };
  for (const auto &c : cases) {
    for (const auto &code : codes) {
      if (c.code == 1 && code.code == 0) continue;  // EUC bytes are read as EUC
      SCOPED_TRACE(std::string(c.id) + " as " + code.id);
      std::string path = put("rt.txt", c.bytes);
      ASSERT_TRUE(loadAll(path, code.code));
      EXPECT_TRUE(doc->fullyRead);
      EXPECT_FALSE(DocReadStopped(doc));
      EXPECT_EQ(1, BlockTableCheck(doc, __LINE__));
      EXPECT_EQ(c.bytes.size(), doc->bytesRead);
      EXPECT_EQ(c.bytes.size(), doc->bytesInMemory);
      EXPECT_EQ(c.bytes, stored());
      for (const StoreTestLine &l : StoreTestLines(doc)) EXPECT_LE(l.text.size(), 4096u);
      BlockTableFree(doc);
      WClose(doc->fileHandle);
      doc->fileHandle = BV_NO_FILE;
    }
  }
}

// The shape of the lines: final empty line, pieces of long lines, escapes.
TEST_F(LoadTest, LineShapes) {
  const struct {
    const char *id;
    std::string bytes;
    std::vector<std::pair<std::string, int>> lines;  // text, end kind
  } cases[] = {
      {"crlf end gets an empty line", "a\r\n", {{"a", 0}, {"", 2}}},
      {"no end, no extra line", "a\nb", {{"a", 1}, {"b", 2}}},
      {"empty file", "", {{"", 2}}},
      {"5000 bytes: 4000 + 1000", rep("x", 5000) + "\r\n",
       {{rep("x", 4000), 2}, {rep("x", 1000), 0}, {"", 2}}},
      {"0xFD escaped", "a\xfd" "b\n", {{"a\xff\xfd" "b", 1}, {"", 2}}},
      {"split kanji stays whole", rep("a", 3999) + "\x88\x9f\n",
       {{rep("a", 3999), 2}, {"\x88\x9f", 1}, {"", 2}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(loadAll(put("shape.txt", c.bytes), DOC_CODE_SJIS));
    std::vector<StoreTestLine> got = StoreTestLines(doc);
    ASSERT_EQ(c.lines.size(), got.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(c.lines[i].first, got[i].text) << i;
      EXPECT_EQ(c.lines[i].second, got[i].flags & LINE_END_MASK) << i;
    }
    BlockTableFree(doc);
    WClose(doc->fileHandle);
    doc->fileHandle = BV_NO_FILE;
  }
}

// Every way of finding lines stores the same records.  The files mix clean
// lines with every shape the decoders must see to (lone and doubled lead
// bytes, a lead before the line end or a CR, 0x80 alone and as a trail,
// 0xFD-0xFF, lines around the 4000-byte cut, tabs, no end at the end) at
// every offset of the scan's words and across the read buffer's fillings;
// the pool is small, so blocks also come back from the file.
TEST_F(LoadTest, ScanModesStoreTheSameLines) {
  struct Case {
    const char *id;
    int code;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"shift-jis", DOC_CODE_SJIS,
       {"word ", "x", "\t", "\x82\xa0", "\x81\x80", "\x83\x5c", "\x88\xfc", "\xb1", "\xa0",
        "\x81\x81\x81", "\x81\x81", "\xe0\x40", "\x82", "\x80", "\xfd", "\xfe", "\xff", "\r",
        std::string(1, '\0'), "\x82\r"}},
      {"euc-jp", DOC_CODE_EUC,
       {"word ", "x", "\t", "\xa4\xa2", "\xb0\xa1", "\x8e\xb1", "\x8e\xa0", "\x8f\xb0\xa1",
        "\xa4", "\x8e\x41", "\x80", "\xff", "\r", "\xfe\xfe"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    uint32_t r = 12345;
    auto next = [&r](uint32_t n) {
      r = r * 1103515245u + 12345u;
      return (r >> 8) % n;
    };
    std::string bytes;
    size_t clean = c.code == DOC_CODE_SJIS ? 9 : 6;  // pieces before these need no escape
    while (bytes.size() < 300000) {
      uint32_t kind = next(100);
      std::string line;
      if (kind < 3) {
        line = rep("y", 3990 + next(20)) + (next(2) ? "\x82\xa0" : "") + "z";
      } else {
        size_t pieces = next(40);
        bool dirty = kind < 25;
        for (size_t k = 0; k < pieces; k++)
          line += c.pieces[dirty ? next((uint32_t)c.pieces.size()) : next((uint32_t)clean)];
      }
      bytes += line + (next(3) ? "\r\n" : "\n");
    }
    bytes += "last \x82";
    expectSameInEveryMode(put("modes.txt", bytes), bytes, c.code);
  }
}

// The awkward shapes where the vector scan's words and the read buffer end:
// each piece is put so that it starts one or two bytes before an offset of
// its table (a word of the scan ends there, 32 or 64 bytes, or the file
// buffer), with plain lines in between, and every mode must store what the
// decoders store byte by byte.  The files pass the pool's size, so most of
// their blocks are left in the file during the load and read back for the
// comparison, as the pool reads them back.
TEST_F(LoadTest, ScanModesAtWordAndBufferEdges) {
  const std::string kanji = "\x88\x9f";  // trail byte 0x9F can also lead
  const struct {
    const char *id;
    int code;
    std::string piece;
  } cases[] = {
      {"cr lf", DOC_CODE_SJIS, "ab\r\n"},
      {"lf alone", DOC_CODE_SJIS, "ab\ncd\n"},
      {"cr alone", DOC_CODE_SJIS, "a\rb\r\n"},
      {"kanji then cr lf", DOC_CODE_SJIS, kanji + kanji + "\r\n"},
      {"lead then lf", DOC_CODE_SJIS, "a\x82\nb\n"},
      {"lead then cr", DOC_CODE_SJIS, "\x82\r\n"},
      {"lead then space", DOC_CODE_SJIS, "\x88 x\n"},
      {"trail 0x80", DOC_CODE_SJIS, "\x83\x80\x83\x80\n"},
      {"0x80 alone", DOC_CODE_SJIS, "a\x80" "b\n"},
      {"0xA0 and kana", DOC_CODE_SJIS, "\xa0\xb1\xdf\n"},
      {"0xFD-0xFF", DOC_CODE_SJIS, "\xfd\xfe\xff\n"},
      {"lead then 0xFD", DOC_CODE_SJIS, "\x81\xfd\n"},
      {"0x7F alone and as trail", DOC_CODE_SJIS, "a\x7f\x81\x7f\n"},
      {"tabs", DOC_CODE_SJIS, "\ta\t" + kanji + "\t\r\n"},
      {"runs of lead bytes", DOC_CODE_SJIS, "\x81\x81\x81\x81\x81x\x81\x81\r\n"},
      {"across the fold width", DOC_CODE_SJIS, rep("a", 79) + kanji + rep(kanji, 40) + "\r\n"},
      {"long line", DOC_CODE_SJIS, rep(kanji, 2600) + "\r\n"},
      {"euc kana and pairs", DOC_CODE_EUC, "\x8e\xb1\xa4\xa2\xb0\xa1\n"},
      {"euc three bytes", DOC_CODE_EUC, "\x8f\xb0\xa1\xa4\xa2\n"},
      {"euc broken pairs", DOC_CODE_EUC, "\x8e\x41\xa4\n\xa4\n"},
  };
  // in each of the first three fillings of the file buffer: starts at the
  // word edges of 32 and 64 bytes, then at the buffer's end
  std::vector<size_t> edges;
  for (size_t fill = 0; fill < 3; fill++) {
    for (size_t k = 0; k < 8; k++) edges.push_back(fill * 65536 + 8192 + 4096 * k + 32 * k);
    edges.push_back((fill + 1) * 65536);
  }
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    std::string bytes;
    for (size_t edge : edges) {
      for (size_t before = 1; before <= 2; before++) {
        size_t want = edge + (before == 2 ? 64 : 0) - before;  // where the piece starts
        if (bytes.size() > want) continue;  // a long piece passed it
        while (bytes.size() + 82 < want) bytes += rep("p", 78) + "\r\n";
        if (bytes.size() + 2 < want) bytes += rep("q", want - bytes.size() - 2) + "\r\n";
        else bytes += rep("r", want - bytes.size());
        bytes += c.piece;
      }
    }
    bytes += rep(rep("s", 70) + "\n", 200);  // past the pool's size
    for (const char *end : {"last line without an end", ""}) {
      std::string file = bytes + end;
      expectSameInEveryMode(put("edges.txt", file), file, c.code);
    }
  }
}

// ---- the line reader -------------------------------------------------------------

TEST_F(LoadTest, ReadLinePieces) {
  std::string path = put("r.txt", rep("0123456789", 2) + "abcd\n" + "end");
  FileHandle h = WOpen(path.c_str(), WOPEN_READ);
  ASSERT_NE(BV_NO_FILE, h);
  ReadLineReset();
  char buf[10];
  std::vector<std::string> pieces;
  while (int n = ReadLine(h, buf, sizeof buf)) {
    EXPECT_EQ(n, (int)std::strlen(buf));
    pieces.push_back(buf);
  }
  EXPECT_EQ((std::vector<std::string>{"012345678", "901234567", "89abcd\n", "end"}), pieces);
  EXPECT_FALSE(ReadLineFailed());
  WClose(h);
}

// A read error ends ReadLine like the end of the file, but says so.
TEST_F(LoadTest, ReadLineErrorIsNotTheEnd) {
  std::string path = put("r.txt", "one\ntwo\n");
  FileHandle h = WOpen(path.c_str(), WOPEN_READ);
  ReadLineReset();
  FaultInject(FAULT_READ, 1, BVERR_READ_FAULT);
  char buf[64];
  EXPECT_EQ(0, ReadLine(h, buf, sizeof buf));
  EXPECT_TRUE(ReadLineFailed());
  FaultReset();
  ReadLineReset();
  EXPECT_FALSE(ReadLineFailed());
  EXPECT_EQ(4, ReadLine(h, buf, sizeof buf));
  WClose(h);
  // A read that fails in the middle of a line: the piece read is dropped.
  path = put("r2.txt", rep("x", READ_FILE_BUFFER + 808) + "\n");
  h = WOpen(path.c_str(), WOPEN_READ);
  ReadLineReset();
  FaultInject(FAULT_READ, 2, BVERR_READ_FAULT);
  char big[4196];
  for (int k = 0; k < READ_FILE_BUFFER / 4195; k++)  // within the first read
    ASSERT_EQ(4195, ReadLine(h, big, sizeof big)) << k;
  EXPECT_EQ(0, ReadLine(h, big, sizeof big));  // needs the second, which fails
  EXPECT_TRUE(ReadLineFailed());
  EXPECT_EQ(0, ReadLine(h, big, sizeof big));
  WClose(h);
}

// ---- code detection ------------------------------------------------------------------

TEST_F(LoadTest, DetectCode) {
  const struct {
    const char *id;
    std::string bytes;
    int want;
  } cases[] = {
      {"euc text with lf", "\xb0\xa1\xa4\xa2\n", 1},
      {"sjis text", "\x88\x9f\x82\xa0\n", 0},
      {"euc with cr is sjis", "\xb0\xa1\r\n", 0},
      {"ascii with lf: both valid", "abc\n", 1},
      {"ascii without lf", "abc", 0},
      {"neither valid", "\x80\x80\n", 0},
      {"euc kana", "\x8e\xb1\x8e\xb2\n", 1},  // also valid Shift-JIS: both, with LF
      {"euc kana, no lf", "\x8e\xb1\x8e\xb2", 0},
      {"euc three-byte", "\x8f\xb0\xa1\xb0\xa1\n", 1},
      {"lone last byte not examined", "\xb0\xa1\n\xb0", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    std::string path = put("d.txt", c.bytes);
    FileHandle h = WOpen(path.c_str(), WOPEN_READ);
    EXPECT_EQ(c.want, DetectCode(path.c_str(), h, DOC_CODE_DETECT));
    EXPECT_EQ(0u, WTell(h));  // seeks back to the start
    EXPECT_EQ(0, DetectCode(path.c_str(), h, 0));
    EXPECT_EQ(1, DetectCode(path.c_str(), h, 1));
    WClose(h);
  }
  std::snprintf(EUCDrive, sizeof EUCDrive, "qE");
  EXPECT_EQ(1, DetectCode("e:/x.txt", BV_NO_FILE, DOC_CODE_DETECT));
  EXPECT_EQ(1, DetectCode("Q:/x.txt", BV_NO_FILE, DOC_CODE_DETECT));
  AutoKanjiCode = 0;
  std::string path = put("d.txt", "\xb0\xa1\n");
  FileHandle h = WOpen(path.c_str(), WOPEN_READ);
  EXPECT_EQ(0, DetectCode(path.c_str(), h, DOC_CODE_DETECT));
  WClose(h);
}

// ---- opening -------------------------------------------------------------------------

TEST_F(LoadTest, OpenMissingFile) {
  std::string path = dir + "/none.txt";
  ScriptAnswers({ANSWER_NO});
  EXPECT_EQ(0, LoadDocFile(path.c_str(), doc));
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("このファイルはディスクにありません"));

  ScriptAnswers({ANSWER_YES});
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_TRUE(doc->newFile);
  EXPECT_TRUE(doc->modified);
  EXPECT_EQ(BV_NO_FILE, doc->fileHandle);
  EXPECT_EQ(1, EnsureLinesLoaded(doc, 100));
  EXPECT_EQ(1u, StoreTestLines(doc).size());
  BlockTableFree(doc);

  QueryOpenNew = 0;
  ScriptAnswers({});
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_TRUE(AskedQuestions().empty());
  BlockTableFree(doc);

  ScriptAnswers({});
  EXPECT_EQ(OPEN_RELOAD_FAILED, OpenDocFile(path.c_str(), doc, OPEN_TYPE_RELOAD));
}

// A reload drops the text and reads the file anew; the settings stay, and
// the code is not detected again.
TEST_F(LoadTest, ReloadKeepsSettings) {
  std::string path = put("re.txt", numberedLines(3000));
  ASSERT_TRUE(loadAll(path, DOC_CODE_SJIS));
  doc->foldWidth = 40;
  doc->topRow = 7;
  doc->modified = 1;
  std::string now = "new text\r\n\xb0\xa1\n";
  WriteWholeFile(path, now);
  ASSERT_EQ(OPEN_OK, OpenDocFile(doc->path, doc, OPEN_TYPE_RELOAD));
  EXPECT_EQ(40, doc->foldWidth);
  EXPECT_EQ(0, doc->topRow);
  EXPECT_FALSE(doc->fullyRead);
  EXPECT_EQ(0u, doc->bytesRead);
  EXPECT_EQ(now.size(), doc->fileSize);
  EXPECT_EQ(DOC_CODE_SJIS, doc->code);
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_EQ(now, stored());
}

TEST_F(LoadTest, OpenUntitledAndEmpty) {
  std::snprintf(doc->name, DOC_PATH_SIZE, "(無題)");
  ASSERT_EQ(OPEN_OK, OpenDocFile("(無題)", doc, OPEN_TYPE_NEW));
  EXPECT_TRUE(doc->newFile);
  EXPECT_EQ(1, EnsureLinesLoaded(doc, 100));
  EXPECT_TRUE(doc->fullyRead);
  EXPECT_EQ(1u, StoreTestLines(doc).size());
  BlockTableFree(doc);

  Document *cut = &DocumentTable[DOC_CUT_SLOT];
  cut->firstWindow = DOC_BUFFER_NO_WINDOW;
  ASSERT_EQ(1, LoadDocFile(nullptr, cut));
  EXPECT_EQ(1, EnsureLinesLoaded(cut, 100));
  EXPECT_EQ(1u, StoreTestLines(cut).size());
  EXPECT_EQ(1, ClearDocText(cut));
  EXPECT_FALSE(cut->fullyRead);
  EXPECT_EQ(0, cut->blocksUsed);
}

TEST_F(LoadTest, OpenBinaryAsks) {
  QueryOpenBinary = 1;
  std::string path = put("b.bin", std::string("ab\0cd", 5));
  ScriptAnswers({ANSWER_NO});
  EXPECT_EQ(0, LoadDocFile(path.c_str(), doc));
  EXPECT_EQ(BV_NO_FILE, doc->fileHandle);
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("バイナリファイルのようです"));
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(1, LoadDocFile(path.c_str(), doc));
  BlockTableFree(doc);
  // 0xFD counts only in a Shift-JIS document; text alone never asks.
  ScriptAnswers({});
  path = put("t.txt", "plain\n");
  EXPECT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_TRUE(AskedQuestions().empty());
}

// The exclusive test open fails (another program holds the file): read-only.
TEST_F(LoadTest, OpenUsedElsewhereIsReadOnly) {
  std::string path = put("u.txt", "x\n");
  ScriptAnswers({ANSWER_OK});
  FaultInject(FAULT_OPEN, 1, BVERR_SHARING_VIOLATION);
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_TRUE(doc->readOnly);
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("編集禁止状態で開きます"));
}

TEST_F(LoadTest, OpenErrorsAreShown) {
  std::string path = put("e.txt", "x\n");
  ScriptAnswers({ANSWER_OK});
  FileUsedOtherApp = 0;
  FaultInject(FAULT_OPEN, 1, BVERR_ACCESS_DENIED);
  EXPECT_EQ(0, LoadDocFile(path.c_str(), doc));
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("[" + std::string(doc->path) + "]"));
}

// 2 GB and more cannot be addressed by the 32-bit offsets: refused.
TEST_F(LoadTest, OpenHugeFileRefused) {
  std::string path = dir + "/huge.txt";
  WriteWholeFile(path, "x");
  std::error_code ec;
  std::filesystem::resize_file(path, 0x80000000ull, ec);
  if (ec) GTEST_SKIP() << "no sparse file here";
  ScriptAnswers({ANSWER_OK});
  EXPECT_EQ(0, LoadDocFile(path.c_str(), doc));
  EXPECT_EQ(BV_NO_FILE, doc->fileHandle);
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("ファイルが大きすぎます"));
  // Past 4 GB a 32-bit position would wrap to a small size.
  std::filesystem::resize_file(path, 0x140000000ull, ec);
  ScriptAnswers({ANSWER_OK});
  EXPECT_EQ(0, LoadDocFile(path.c_str(), doc));
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("ファイルが大きすぎます"));
  std::filesystem::resize_file(path, 0x7FFFFFF0ull, ec);
  ScriptAnswers({});
  EXPECT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_EQ(0x7FFFFFF0u, doc->fileSize);
  std::filesystem::remove(path, ec);
}

// ---- lazy reading ---------------------------------------------------------------------

TEST_F(LoadTest, LazyReadingBringsWhatIsAsked) {
  std::string bytes = numberedLines(40000);  // about 1.1 MB
  std::string path = put("big.txt", bytes);
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_EQ(0u, doc->bytesRead);
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));  // the first part: one block
  EXPECT_EQ(1, doc->blocksUsed);
  EXPECT_FALSE(doc->fullyRead);
  EXPECT_EQ(bytes.substr(0, doc->bytesRead), stored());

  // A target row: read on to the first block that reaches it, no further.
  for (uint32_t target : {2000u, 9000u}) {
    ASSERT_LT(doc->totalRows, target);
    ASSERT_EQ(1, EnsureLinesLoaded(doc, (int32_t)target));
    EXPECT_GE(doc->totalRows, target);
    BlockDescriptor *last = &doc->blocks[doc->blocksUsed - 1];
    EXPECT_LT(doc->totalRows - last->rows, target);
    EXPECT_EQ(bytes.substr(0, doc->bytesRead), stored());
  }
  // A target already in memory still reads one part: one block more.
  int blocks = doc->blocksUsed;
  ASSERT_EQ(1, EnsureLinesLoaded(doc, 10));
  EXPECT_EQ(blocks + 1, doc->blocksUsed);
  // EnsureRowsLoaded of the block module reads through the hook.
  ASSERT_EQ(1, EnsureRowsLoaded(doc, 20000));
  EXPECT_GT(doc->totalRows, 20000u);
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_TRUE(doc->fullyRead);
  EXPECT_EQ(bytes, stored());
  EXPECT_EQ(1, BlockTableCheck(doc, __LINE__));
}

// OpenReadSize: the first part is that many kilobytes, raised to whole blocks.
TEST_F(LoadTest, LazyFirstPartFollowsOpenReadSize) {
  std::string bytes = numberedLines(20000);
  OpenReadSize = 100;
  ASSERT_EQ(1, LoadDocFile(put("big.txt", bytes).c_str(), doc));
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  EXPECT_GE(doc->bytesRead, 100u * 1024);
  EXPECT_LT(doc->bytesRead, 100u * 1024 + 16384);
  // A C source is always read whole.
  BlockTableFree(doc);
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  ASSERT_EQ(1, LoadDocFile((dir + "/big.txt").c_str(), doc));
  doc->language = 1;
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  EXPECT_TRUE(doc->fullyRead);
}

// Closed after each read (FileClose), the file vanishes: the user is asked;
// giving up keeps what was read and stops reading, without calling it whole.
TEST_F(LoadTest, LazyFileVanishes) {
  FileClose = 1;
  std::string bytes = numberedLines(5000);
  std::string path = put("gone.txt", bytes);
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_EQ(BV_NO_FILE, doc->fileHandle);
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  EXPECT_EQ(BV_NO_FILE, doc->fileHandle);
  uint32_t read = doc->bytesRead;
  std::filesystem::remove(path);
  ScriptAnswers({ANSWER_YES, ANSWER_NO});
  EXPECT_EQ(0, EnsureLinesLoaded(doc, LOAD_ALL));
  ASSERT_EQ(2u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("ファイルが無くなっているため"));
  EXPECT_FALSE(doc->fullyRead);
  EXPECT_TRUE(DocReadStopped(doc));
  EXPECT_EQ(read, doc->bytesRead);
  EXPECT_EQ(bytes.substr(0, read), stored());
  // Stopped: no more questions, no more lines.
  ScriptAnswers({});
  EXPECT_EQ(0, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_EQ(0, EnsureRowsLoaded(doc, doc->totalRows + 10));
  EXPECT_TRUE(AskedQuestions().empty());
  // Opening again clears the state.
  put("gone.txt", bytes);
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_FALSE(DocReadStopped(doc));
}

// The file is held elsewhere while closed: the other question; Yes retries.
TEST_F(LoadTest, LazyFileLockedThenFree) {
  FileClose = 1;
  std::string bytes = numberedLines(5000);
  std::string path = put("lock.txt", bytes);
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  ScriptAnswers({ANSWER_YES});
  FaultInject(FAULT_OPEN, 1, BVERR_SHARING_VIOLATION, 4);  // four tries, then the retry opens
  EXPECT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  ASSERT_EQ(1u, AskedQuestions().size());
  EXPECT_NE(std::string::npos, AskedQuestions()[0].find("他のアプリが使用中かもしれません"));
  EXPECT_TRUE(doc->fullyRead);
  EXPECT_EQ(bytes, stored());
}

// The file shrinks between reads: what is there is read, and that is the end.
TEST_F(LoadTest, LazyFileShrinks) {
  std::string bytes = numberedLines(5000);
  std::string path = put("shrink.txt", bytes);
  FileClose = 1;
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  uint32_t read = doc->bytesRead;
  WriteWholeFile(path, bytes.substr(0, read + 100));
  EXPECT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_TRUE(doc->fullyRead);
  EXPECT_EQ(bytes.substr(0, read + 100), stored());
}

// Escape and the disk flags pause reading: 0, but neither stopped nor whole,
// and the next call goes on where this one ended.
int escapeAnswer;
int escapePolls;
int pollEscape() {
  escapePolls++;
  return escapeAnswer;
}

TEST_F(LoadTest, EscapeAndDiskFlagsPause) {
  std::string bytes = numberedLines(20000);
  ASSERT_EQ(1, LoadDocFile(put("esc.txt", bytes).c_str(), doc));
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  LoadHook.escapePressed = pollEscape;
  escapeAnswer = 1;
  escapePolls = 0;
  uint32_t read = doc->bytesRead;
  EXPECT_EQ(0, EnsureLinesLoaded(doc, 5000));
  EXPECT_EQ(1, escapePolls);
  EXPECT_GT(doc->bytesRead, read);  // the first block of the call is read
  EXPECT_FALSE(doc->fullyRead);
  EXPECT_FALSE(DocReadStopped(doc));
  escapeAnswer = 0;
  EXPECT_EQ(1, EnsureLinesLoaded(doc, 500));  // small targets never poll
  DiskFullFlag = true;
  read = doc->bytesRead;
  EXPECT_EQ(0, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_EQ(read, doc->bytesRead);
  DiskFullFlag = false;
  EXPECT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_EQ(bytes, stored());
}

// A progress update paints: painting borrows the line buffers as scratch
// and asks for rows beyond those read.  Neither may disturb the read.
int paints;
void paintDuringRead(Document *d) {
  paints++;
  uint8_t *decoded, *raw;
  GetLineBuffers(&decoded, &raw);
  std::memset(decoded, '#', READ_LINE_BUFFER);
  std::memset(raw, '#', READ_LINE_BUFFER);
  EXPECT_EQ(0, EnsureRowsLoaded(d, (int32_t)d->totalRows + 50));
}

TEST_F(LoadTest, PaintingDuringProgress) {
  std::string bytes = numberedLines(20000);
  ASSERT_EQ(1, LoadDocFile(put("paint.txt", bytes).c_str(), doc));
  paints = 0;
  LoadHook.updateWindow = paintDuringRead;
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_GT(paints, 10);
  EXPECT_EQ(bytes, stored());
  EXPECT_EQ(1, BlockTableCheck(doc, __LINE__));
}

TEST_F(LoadTest, ReadOnlyFileOpensReadOnly) {
  std::string path = put("ro.txt", "x\n");
  ASSERT_EQ(0, SetAttributes(path.c_str(), FATTR_READONLY) < 0);
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  EXPECT_TRUE(doc->readOnly);
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  SetAttributes(path.c_str(), FATTR_NORMAL);
}

// ---- faults ------------------------------------------------------------------------------

// Each read of a load fails once in turn: Yes retries and the text is whole;
// No stops with a prefix of the file that ends where bytes read says.
TEST_F(LoadTest, ReadErrorsRetryOrStop) {
  // Over six reads of the file buffer, with a long line across two.
  std::string bytes = numberedLines(7 * READ_FILE_BUFFER / 25) + rep("\x82\xa0", 3000) + "\n";
  std::string path = put("f.txt", bytes);
  doc->code = DOC_CODE_SJIS;
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  FaultStart();
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_ALL));
  int reads = FaultCount(FAULT_READ);
  FaultReset();
  ASSERT_GT(reads, 5);
  BlockTableFree(doc);
  WClose(doc->fileHandle);
  doc->fileHandle = BV_NO_FILE;
  for (int k = 1; k <= reads; k++) {
    for (int answer : {ANSWER_YES, ANSWER_NO}) {
      SCOPED_TRACE("read " + std::to_string(k) + (answer == ANSWER_YES ? " yes" : " no"));
      ScriptAnswers({answer});
      doc->code = DOC_CODE_SJIS;
      ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
      FaultReset();
      FaultInject(FAULT_READ, k, BVERR_READ_FAULT);
      int rc = EnsureLinesLoaded(doc, LOAD_ALL);
      EXPECT_EQ(1, FaultFired());
      EXPECT_EQ(1, BlockTableCheck(doc, __LINE__));
      // No is followed by the notice that the rest was given up.
      ASSERT_EQ(answer == ANSWER_YES ? 1u : 2u, AskedQuestions().size());
      EXPECT_NE(std::string::npos, AskedQuestions()[0].find("このファイルを読み込めません"));
      if (answer == ANSWER_YES) {
        EXPECT_EQ(1, rc);
        EXPECT_TRUE(doc->fullyRead);
        EXPECT_EQ(bytes, stored());
      } else {
        EXPECT_EQ(0, rc);
        EXPECT_FALSE(doc->fullyRead);
        EXPECT_TRUE(DocReadStopped(doc));
        EXPECT_EQ(bytes.substr(0, doc->bytesRead), stored());
      }
      FaultReset();
      BlockTableFree(doc);
      WClose(doc->fileHandle);
      doc->fileHandle = BV_NO_FILE;
    }
  }
}

// A seek to the bytes-read offset that fails asks; No stops reading.
TEST_F(LoadTest, SeekFailureAsks) {
  std::string bytes = numberedLines(3000);
  std::string path = put("s.txt", bytes);
  ASSERT_EQ(1, LoadDocFile(path.c_str(), doc));
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  FaultInject(FAULT_SEEK, 1, BVERR_GEN_FAILURE);
  ScriptAnswers({ANSWER_YES});
  EXPECT_EQ(1, EnsureLinesLoaded(doc, 2000));
  EXPECT_EQ(1u, AskedQuestions().size());
  FaultReset();
  FaultInject(FAULT_SEEK, 1, BVERR_GEN_FAILURE);
  ScriptAnswers({ANSWER_NO, ANSWER_OK});
  EXPECT_EQ(0, EnsureLinesLoaded(doc, LOAD_ALL));
  EXPECT_FALSE(doc->fullyRead);
  EXPECT_TRUE(DocReadStopped(doc));
  EXPECT_EQ(bytes.substr(0, doc->bytesRead), stored());
  // After No the user is told that the rest was given up.
  ASSERT_EQ(2u, AskedQuestions().size());
  EXPECT_EQ(1, AskedCount("ファイルの読み込めない部分を捨てました"));
}

// A block that cannot be added stops reading without calling the file whole.
TEST_F(LoadTest, BlockInsertFailureStops) {
  std::string bytes = numberedLines(3000);
  ASSERT_EQ(1, LoadDocFile(put("p.txt", bytes).c_str(), doc));
  ASSERT_EQ(1, EnsureLinesLoaded(doc, LOAD_PART));
  int slots = TextPoolState.slotCount;
  TextPoolState.slotCount = 0;  // a pool that can give no buffer
  ScriptAnswers({ANSWER_OK, ANSWER_OK});
  EXPECT_EQ(0, EnsureLinesLoaded(doc, LOAD_ALL));
  TextPoolState.slotCount = slots;
  EXPECT_FALSE(doc->fullyRead);
  EXPECT_TRUE(DocReadStopped(doc));
  EXPECT_EQ(bytes.substr(0, doc->bytesRead), stored());
  EXPECT_EQ(1, BlockTableCheck(doc, __LINE__));
}

// Reads that return a few bytes at a time change nothing.
int32_t shortRead(FileHandle h, void *buf, uint32_t n) {
  static uint32_t step = 0;
  step = step % 7 + 1;
  return PlatformFileSys.read(h, buf, n < step ? n : step);
}

TEST_F(LoadTest, ShortReads) {
  FileSys sys = PlatformFileSys;
  sys.read = shortRead;
  std::string bytes = numberedLines(500) + rep("a", 3999) + "\x88\x9f\n" + rep("\x80", 2500);
  std::string path = put("short.txt", bytes);
  FileSysInstall(&sys);
  ASSERT_TRUE(loadAll(path, DOC_CODE_SJIS));
  FileSysInstall(nullptr);
  EXPECT_EQ(bytes, stored());
}

// ---- memory texts --------------------------------------------------------------------------

// A memory text is read up to its size even without a terminating zero, and
// its last text line gets end kind 3 before the final empty line.
TEST_F(LoadTest, MemoryTextBounded) {
  Document *cut = &DocumentTable[DOC_CUT_SLOT];
  cut->firstWindow = DOC_BUFFER_NO_WINDOW;
  ASSERT_EQ(1, LoadDocFile(nullptr, cut));
  cut->kind = DOC_KIND_CUT;
  const char text[] = {'a', '\r', '\n', 'b', 'X', 'Y'};  // no zero; size 4
  LoadMemoryText(text, 4);
  ASSERT_EQ(1, EnsureLinesLoaded(cut, 200));
  std::vector<StoreTestLine> lines = StoreTestLines(cut);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("a", lines[0].text);
  EXPECT_EQ(LINE_END_CRLF, lines[0].flags & LINE_END_MASK);
  EXPECT_EQ("b", lines[1].text);
  EXPECT_EQ(LINE_END_MEMORY_LAST, lines[1].flags & LINE_END_MASK);
  EXPECT_EQ(LINE_END_NONE, lines[2].flags & LINE_END_MASK);

  // A zero inside the block ends the text there.
  ASSERT_EQ(1, ClearDocText(cut));
  const char zero[] = {'p', '\n', 'q', '\0', 'r', '\n'};
  LoadMemoryText(zero, sizeof zero);
  ASSERT_EQ(1, EnsureLinesLoaded(cut, 200));
  lines = StoreTestLines(cut);
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("q", lines[1].text);

  // Without clipboard mode a small target reads nothing from memory.
  ASSERT_EQ(1, ClearDocText(cut));
  LoadMemoryText(text, 4);
  ASSERT_EQ(1, EnsureLinesLoaded(cut, 100));
  EXPECT_EQ(1u, StoreTestLines(cut).size());
  LoadMemoryText(nullptr, 0);
}

// The clipboard through the hooks: locked for the read and released.
const char *clipText;
uint32_t clipSize;
int clipLocks, clipUnlocks;
int lockClip(const char **text, uint32_t *size) {
  clipLocks++;
  *text = clipText;
  *size = clipSize;
  return 1;
}
void unlockClip() { clipUnlocks++; }

TEST_F(LoadTest, MemoryTextFromClipboard) {
  Document *cut = &DocumentTable[DOC_CUT_SLOT];
  cut->firstWindow = DOC_BUFFER_NO_WINDOW;
  ASSERT_EQ(1, LoadDocFile(nullptr, cut));
  cut->kind = DOC_KIND_CUT;
  std::string big = numberedLines(2000);
  clipText = big.data();
  clipSize = (uint32_t)big.size();
  clipLocks = clipUnlocks = 0;
  LoadHook.clipboardMode = [] { return 1; };
  LoadHook.lockClipboard = lockClip;
  LoadHook.unlockClipboard = unlockClip;
  ASSERT_EQ(1, EnsureLinesLoaded(cut, 200));
  EXPECT_TRUE(cut->fullyRead);
  EXPECT_EQ(1, clipLocks);
  EXPECT_EQ(1, clipUnlocks);
  EXPECT_EQ(big, writeBack(StoreTestLines(cut), false));
  EXPECT_EQ(2001u, StoreTestLines(cut).size());
}

// ---- path case ---------------------------------------------------------------------------------

TEST_F(LoadTest, CanonicalPathCase) {
  // Z: is the root of the host on both sides (Wine's own mapping, and the
  // POSIX file layer's).
  std::filesystem::create_directories(dir + "/SubDir");
  WriteWholeFile(dir + "/SubDir/File.Txt", "x");
  std::string root = "z:" + dir;
  char path[WPATH_BUF];
  std::snprintf(path, sizeof path, "%s\\subdir/FILE.TXT", root.c_str());
  CanonicalPathCase(path);
  EXPECT_EQ("Z:" + dir + "/SubDir/File.Txt", std::string(path));
  std::snprintf(path, sizeof path, "%s/subdir/missing.txt", root.c_str());
  std::string before = path;
  CanonicalPathCase(path);
  EXPECT_EQ(before, path);
  std::snprintf(path, sizeof path, "relative/x.txt");
  CanonicalPathCase(path);
  EXPECT_STREQ("relative/x.txt", path);
}

}  // namespace
