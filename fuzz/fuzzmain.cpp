// fuzzmain -- the g++ driver for LLVMFuzzerTestOneInput targets.
//
// clang's libFuzzer does the coverage-guided search (the BV_FUZZ build); this
// driver runs the targets as the product's compiler builds them: it replays
// the files and folders (every file inside) named on the command line, then,
// for -seconds=N above 0, random inputs and mutations of the inputs seen so
// far until the time is up (for a machine without clang).  A crash or
// sanitizer report names the input, which is also written to
// fuzz-crash-<name>.bin.
//
//   <target> [-seconds=N] [-random=N] [-max_len=N] [file or folder...]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

static std::string currentInputPath;
static std::vector<uint8_t> currentInput;

static void SaveCurrentInput() {
  std::FILE *f = std::fopen(currentInputPath.c_str(), "wb");
  if (!f) return;
  std::fwrite(currentInput.data(), 1, currentInput.size(), f);
  std::fclose(f);
}

static std::vector<uint8_t> ReadInput(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static void RunOne(const std::vector<uint8_t> &in) {
  currentInput = in;
  LLVMFuzzerTestOneInput(in.data(), in.size());
}

// Byte strings that matter to a Shift-JIS text store.
static const uint8_t interesting[] = {0x00, 0x0A, 0x0D, 0x09, 0x1A, 0x5C, 0x7F, 0x80,
                                      0x81, 0x82, 0x9F, 0xA0, 0xE0, 0xFC, 0xFD, 0xFF,
                                      '[', ']', '=', ';', '"', ' ', '{', '}', '(', ')'};

static std::vector<uint8_t> Mutate(std::vector<uint8_t> v, std::mt19937 &rng, size_t maxLen) {
  int steps = 1 + rng() % 8;
  for (int s = 0; s < steps; s++) {
    switch (rng() % 6) {
      case 0:  // flip a byte
        if (!v.empty()) v[rng() % v.size()] = (uint8_t)rng();
        break;
      case 1:  // insert an interesting byte
        if (v.size() < maxLen)
          v.insert(v.begin() + (v.empty() ? 0 : rng() % (v.size() + 1)),
                   interesting[rng() % sizeof interesting]);
        break;
      case 2:  // erase a run
        if (!v.empty()) {
          size_t at = rng() % v.size(), n = 1 + rng() % 16;
          v.erase(v.begin() + at, v.begin() + std::min(v.size(), at + n));
        }
        break;
      case 3:  // duplicate a run
        if (!v.empty() && v.size() < maxLen) {
          size_t at = rng() % v.size(), n = 1 + rng() % 64;
          std::vector<uint8_t> run(v.begin() + at, v.begin() + std::min(v.size(), at + n));
          v.insert(v.begin() + rng() % (v.size() + 1), run.begin(), run.end());
        }
        break;
      case 4:  // a random tail
        for (int i = rng() % 32; i > 0 && v.size() < maxLen; i--) v.push_back((uint8_t)rng());
        break;
      default:  // overwrite with an interesting byte
        if (!v.empty()) v[rng() % v.size()] = interesting[rng() % sizeof interesting];
        break;
    }
  }
  if (v.size() > maxLen) v.resize(maxLen);
  return v;
}

int main(int argc, char **argv) {
  double seconds = 20;
  unsigned randomStart = 12345;
  size_t maxLen = 4096;
  std::vector<std::vector<uint8_t>> pool;
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "-seconds=", 9) == 0) seconds = std::atof(argv[i] + 9);
    else if (std::strncmp(argv[i], "-random=", 8) == 0) randomStart = (unsigned)std::strtoul(argv[i] + 8, nullptr, 10);
    else if (std::strncmp(argv[i], "-max_len=", 9) == 0) maxLen = std::strtoul(argv[i] + 9, nullptr, 10);
    else if (std::filesystem::is_directory(argv[i])) {
      std::vector<std::filesystem::path> files;  // in name order: a finding repeats
      for (auto &e : std::filesystem::directory_iterator(argv[i]))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (auto &f : files) pool.push_back(ReadInput(f.string()));
    } else {
      pool.push_back(ReadInput(argv[i]));
    }
  }
  const char *name = std::strrchr(argv[0], '/');
  currentInputPath = std::string("fuzz-crash-") + (name ? name + 1 : argv[0]) + ".bin";
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveCurrentInput);

  for (auto &in : pool) RunOne(in);
  size_t replayed = pool.size();
  if (pool.empty()) pool.push_back({});
  std::mt19937 rng(randomStart);
  std::clock_t end = std::clock() + (std::clock_t)(seconds * CLOCKS_PER_SEC);
  unsigned long runs = 0;
  while (std::clock() < end) {
    std::vector<uint8_t> in = (rng() % 4 == 0) ? Mutate({}, rng, maxLen)
                                               : Mutate(pool[rng() % pool.size()], rng, maxLen);
    RunOne(in);
    if (pool.size() < 256 && rng() % 8 == 0) pool.push_back(in);
    runs++;
  }
  currentInput.clear();
  std::remove(currentInputPath.c_str());
  std::printf("fuzz: %zu inputs replayed, %lu random runs, no finding\n", replayed, runs);
  return 0;
}
