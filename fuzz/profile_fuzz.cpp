// Fuzz target for the INI engine: a profile text, then a sequence of reads,
// writes, walks and save-and-reopen steps decoded from the rest of the input.
// Checks after every step: the handle's invariants; a write that went through
// reads back at once (as the syntax trims it) and the text stays below the
// open limit; a refused write changes nothing and every value holding CR or LF
// is refused; walks give lines the reader's rules allow; a save writes the text
// byte for byte, and every value written since the model was last cleared
// still reads back after reopening.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "lib/yprofile.h"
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

const char *const sections[] = {"S", "s", "Mode", "漢字", "A B", "", "T\r\n[U]", "[x"};
const char *const keys[] = {"k", "K", "key", "値", "x=y", " k", ";c", "Key"};

const char *const fragments[] = {
    "[S]\r\n", "[mode]\n", "  [Mode] x\r\n", "[漢字]\r\n", "[a b]\n", "[T]\r\n",
    "k=v\r\n", "K = x ; c\r\n", "  key\t=\t y\t;z\n", "値=あ\r\n", "Key\n",
    "; comment\r\n", "\r\n", "\n", "k\x01=1\r\n", "x=y=z\r\n", "\r", "=\r\n",
};

// The value as a read gives it back: cut before " ;" or tab ';', trailing
// blanks and tabs removed.
std::string AsRead(std::string v) {
  size_t cut = v.find(" ;");
  size_t tab = v.find("\t;");
  if (tab < cut) cut = tab;
  if (cut != std::string::npos) v.resize(cut);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.pop_back();
  return v;
}

std::string Fold(const char *s) {
  std::string f = s;
  for (char &c : f)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  return f;
}

void Fail(const char *what) {
  fprintf(stderr, "profile_fuzz: %s\n", what);
  abort();
}

void Check(bool ok, const char *what) {
  if (!ok) Fail(what);
}

std::string ReadKey(ProfileHandle *h, const char *section, const char *key) {
  char out[PROFILE_LINE_MAX];
  ProfileReadString(h, section, key, out, sizeof out);
  return out;
}

void CheckRawLine(const char *line) {
  size_t n = strlen(line);
  Check(n > 0 && n < PROFILE_LINE_MAX, "raw line length");
  Check(line[0] != ' ' && line[0] != '\t' && line[0] != ';', "raw line start");
  for (size_t i = 0; i < n; i++)
    Check((unsigned char)line[i] >= 0x20 || line[i] == '\t', "control byte in raw line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string dir = TestTempDir("profile_fuzz");
  static const std::string path = dir + "/fuzz.ini";
  Input in{data, size};

  // The text: a count of tokens from the first two bytes (an odd first byte
  // means the file does not exist yet), each token a fragment of INI syntax
  // or one raw byte.
  size_t count = (size_t)in.Byte() | (size_t)in.Byte() << 8;
  bool missing = count & 1;
  count %= in.n + 1;
  std::string text;
  for (size_t i = 0; i < count && in.n > 0; i++) {
    uint8_t b = in.Byte();
    if (b < sizeof fragments / sizeof fragments[0])
      text += fragments[b];
    else if (b == 0xFF)
      text += std::string(520, 'L');  // a line longer than the reader takes
    else
      text += (char)in.Byte();
  }
  remove(path.c_str());
  if (!missing) WriteWholeFile(path, text);

  ProfileHandle *h = ProfileOpen(path.c_str());
  if (!h) return 0;  // too large for the reader
  // Values written, by folded section name and key.
  std::map<std::string, std::map<std::string, std::string>> model;
  char line[PROFILE_LINE_MAX];

  while (in.n > 0 && h) {
    uint8_t op = in.Byte();
    const char *section = sections[(op >> 2) & 7];
    const char *key = keys[(op >> 5) & 7];
    switch (op & 3) {
      case 0: {  // read
        std::string v = ReadKey(h, section, key);
        Check(v.find('\n') == std::string::npos, "LF in a value read");
        break;
      }
      case 1: {  // write
        std::string value;
        for (int n = in.Byte() % 24; n > 0; n--) {
          char c = (char)in.Byte();
          value += c ? c : 'z';
        }
        if (in.Byte() & 1) value += std::string(in.Byte() * 2, 'w');  // near the line limit
        std::string before(h->buffer, h->length);
        int rc = ProfileWriteString(h, section, key, value.c_str());
        if (rc != PROFILE_WRITTEN) {
          Check(before == std::string(h->buffer, h->length), "refused write changed the text");
          break;
        }
        Check(value.find_first_of("\r\n") == std::string::npos, "CR or LF written");
        Check(h->length < PROFILE_MAX_FILE, "text grew past the open limit");
        if (h->file != BV_NO_FILE)
          Check(ReadKey(h, section, key) == AsRead(value), "write does not read back");
        if (section[0] == 0)
          model.clear();  // which section "" names is the engine's business
        else
          model[Fold(section)][key] = AsRead(value);
        break;
      }
      case 2: {  // walk a section
        if (ProfileFirstLine(h, section, line)) {
          int n = 0;
          do CheckRawLine(line);
          while (++n < 2000 && ProfileNextLine(h, line));
        }
        break;
      }
      case 3: {  // save and reopen
        std::string saved(h->buffer, h->length);
        int ok = ProfileSave(h, path.c_str());
        h = nullptr;
        if (!ok) {
          Check(saved.size() >= PROFILE_MAX_FILE, "save failed");
          return 0;
        }
        Check(ReadWholeFile(path) == saved, "saved bytes differ");
        h = ProfileOpen(path.c_str());
        Check(h != nullptr, "saved file does not open");
        for (auto &sec : model)
          for (auto &kv : sec.second)
            Check(ReadKey(h, sec.first.c_str(), kv.first.c_str()) == kv.second,
                  "value lost across save");
        break;
      }
    }
    if (h) Check(ProfileCheck(h) == 0, "invariant");
  }
  ProfileClose(h);
  return 0;
}
