// zdib -- the file side of the MDI wallpaper: parses a ".BMP" file (an
// optional 14-byte "BM" header, the 40-byte information header, the colour
// table, the bits) into one block, and works out the palette's colours.
// No state.  The file is outside input: every count and size it gives is
// checked against what was read before a byte is used (a header that
// promises more colours or bits than the file holds is refused).
#include "lib/zdib.h"

#include <cstdlib>
#include <cstring>

#include "lib/modid.h"
#include "lib/wopen.h"

MODULE_ID("zdib", 1);

static const uint32_t BITS_MAX = 64u << 20;  // bigger pictures are refused
static const uint32_t BI_RGB_CODE = 0;

uint32_t DibColorCount(const DibHeader *h) {
  if (h->clrUsed) return h->clrUsed;
  switch (h->bitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

uint32_t DibImageSize(const DibHeader *h) {
  uint64_t row = ((uint64_t)(uint32_t)h->width * h->bitCount + 31) / 32 * 4;
  uint64_t rows = h->height < 0 ? -(int64_t)h->height : h->height;
  uint64_t n = row * rows;
  return n > BITS_MAX ? BITS_MAX + 1 : (uint32_t)n;
}

static uint32_t Get32(const uint8_t *p) {
  return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The header's own figures made whole: 0 when they can be used.
static int SettleHeader(DibHeader *h) {
  if (h->size != sizeof(DibHeader) || h->width <= 0 || h->height == 0 || h->bitCount == 0) return -1;
  uint32_t need = DibImageSize(h);
  if (need > BITS_MAX) return -1;
  // the system reads a whole uncompressed image whatever sizeImage says
  if (h->sizeImage == 0 || (h->compression == BI_RGB_CODE && h->sizeImage < need)) h->sizeImage = need;
  if (h->sizeImage > BITS_MAX) return -1;
  if (h->clrUsed == 0) h->clrUsed = DibColorCount(h);
  return h->clrUsed > DIB_MAX_COLORS ? -1 : 0;
}

static int ReadExactly(FileHandle f, void *buf, uint32_t n) {
  return WRead(f, buf, n) == (int32_t)n ? 0 : -1;
}

int DibReadFile(const char *path, uint8_t **block, uint32_t *size) {
  *block = nullptr;
  *size = 0;
  FileHandle f = WOpen(path, WOPEN_READ);
  if (f == BV_NO_FILE) return -1;
  uint8_t *p = nullptr;
  int rc = -1;
  uint32_t start = WTell(f), offset = 0, table = 0, total = 0;
  uint8_t fh[DIB_FILE_HEADER];
  DibHeader h;
  if (ReadExactly(f, fh, sizeof fh) == 0 && fh[0] == 'B' && fh[1] == 'M')
    offset = Get32(fh + 10);
  else if (WSeek(f, (int32_t)start, 0) != start)
    goto done;
  if (ReadExactly(f, &h, sizeof h) != 0 || SettleHeader(&h) != 0) goto done;
  table = h.clrUsed * 4;
  total = sizeof h + table + h.sizeImage;
  p = (uint8_t *)calloc(1, total);
  if (!p) goto done;
  memcpy(p, &h, sizeof h);
  if (ReadExactly(f, p + sizeof h, table) != 0) goto done;
  if (offset && WSeek(f, (int32_t)(start + offset), 0) != start + offset) goto done;
  if (ReadExactly(f, p + sizeof h + table, h.sizeImage) != 0) goto done;
  rc = 0;
done:
  WClose(f);
  if (rc == 0) {
    *block = p;
    *size = total;
  } else {
    free(p);
  }
  return rc;
}

uint32_t DibBitsOffset(const uint8_t *block) {
  const DibHeader *h = (const DibHeader *)block;
  return h->size + h->clrUsed * 4;
}

int DibPaletteColors(const uint8_t *block, uint8_t *rgb) {
  const DibHeader *h = (const DibHeader *)block;
  uint32_t n = h->clrUsed;
  if (n > DIB_MAX_COLORS) return 0;
  if (n > 0) {
    const uint8_t *t = block + h->size;
    for (uint32_t i = 0; i < n; i++) {
      rgb[3 * i] = t[4 * i + 2];
      rgb[3 * i + 1] = t[4 * i + 1];
      rgb[3 * i + 2] = t[4 * i];
    }
    return (int)n;
  }
  if (h->bitCount != 24) return 0;
  for (int i = 0; i < DIB_MAX_COLORS; i++) {
    rgb[3 * i] = (uint8_t)((i & 7) * 32);
    rgb[3 * i + 1] = (uint8_t)(((i >> 3) & 7) * 32);
    rgb[3 * i + 2] = (uint8_t)(((i >> 6) & 3) * 64);
  }
  return DIB_MAX_COLORS;
}
