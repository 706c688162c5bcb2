// Fuzz target for the bitmap reader of the MDI wallpaper: the input is the
// file.  The first bytes are steered towards a plausible header half of the
// time so that the colour table and the bits are reached.  Checks: a read
// that succeeds gives a block of exactly header + colour table + bits, with
// at most 256 colours and, for an uncompressed image, bits enough for every
// row; the palette colours stay within their buffer; a failed read gives no
// block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/wsys.h"
#include "lib/zdib.h"

namespace {

// The file lives in memory, behind the file layer's system table: the reader
// runs unchanged, without a disk write for every input.
std::string memFile;
uint32_t memPos;
const FileHandle MEM_HANDLE = 3;

FileHandle MemOpen(const char *, int, int, int) {
  memPos = 0;
  return MEM_HANDLE;
}
int32_t MemRead(FileHandle, void *buf, uint32_t n) {
  uint32_t left = memPos < memFile.size() ? (uint32_t)memFile.size() - memPos : 0;
  if (n > left) n = left;
  memcpy(buf, memFile.data() + memPos, n);
  memPos += n;
  return (int32_t)n;
}
uint32_t MemSeek(FileHandle, int32_t offset, int origin) {
  int64_t base = origin == 0 ? 0 : origin == 1 ? memPos : (int64_t)memFile.size();
  if (base + offset < 0) return 0xFFFFFFFFu;
  memPos = (uint32_t)(base + offset);
  return memPos;
}
int MemClose(FileHandle) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static FileSys mem;
  if (!mem.open) {
    mem = PlatformFileSys;
    mem.open = MemOpen;
    mem.read = MemRead;
    mem.seek = MemSeek;
    mem.close = MemClose;
    FileSysInstall(&mem);
  }
  std::string file((const char *)data, size);
  if (size > 20 && (data[0] & 1)) {  // a header of the right size, small figures
    std::string info(40, '\0');
    info[0] = 40;
    info[4] = (char)(1 + data[1] % 40);
    info[8] = (char)(1 + data[2] % 40);
    info[12] = 1;
    static const uint8_t bits[] = {1, 4, 8, 16, 24, 32};
    info[14] = (char)bits[data[3] % 6];
    info[32] = (char)(data[4] & 0x80 ? data[4] & 0x7F : 0);  // colours used
    file = ((data[0] & 2) ? std::string("BM") + file.substr(1, 12) : std::string()) + info +
           file.substr(5);
  }
  memFile = file;
  uint8_t *block = reinterpret_cast<uint8_t *>(1);
  uint32_t n = 7;
  if (DibReadFile("/fuzz.bmp", &block, &n) != 0) {
    if (block || n) abort();
    return 0;
  }
  const DibHeader *h = (const DibHeader *)block;
  if (h->size != 40 || h->clrUsed > DIB_MAX_COLORS) abort();
  if (n != 40 + h->clrUsed * 4 + h->sizeImage) abort();
  if (DibBitsOffset(block) + h->sizeImage != n) abort();
  if (h->compression == 0 && h->sizeImage < DibImageSize(h)) abort();
  uint8_t rgb[DIB_MAX_COLORS * 3 + 1];
  rgb[DIB_MAX_COLORS * 3] = 0xA5;
  int colors = DibPaletteColors(block, rgb);
  if (colors < 0 || colors > DIB_MAX_COLORS || rgb[DIB_MAX_COLORS * 3] != 0xA5) abort();
  free(block);
  return 0;
}
