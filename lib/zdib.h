// zdib -- reading a Windows bitmap file (".BMP") into one block of header,
// colour table and pixel bits, and the colours of the palette it is shown
// through.  The device bitmap and palette are made in lib/win32/zdib.h.
#ifndef BV_ZDIB_H
#define BV_ZDIB_H

#include <cstdint>

// The 40-byte information header, as stored in the file (little-endian).
struct DibHeader {
  uint32_t size;  // 40; any other size is refused
  int32_t width, height;
  uint16_t planes, bitCount;
  uint32_t compression, sizeImage;
  int32_t xPelsPerMeter, yPelsPerMeter;
  uint32_t clrUsed, clrImportant;
};
static_assert(sizeof(DibHeader) == 40, "the file's information header");

enum { DIB_FILE_HEADER = 14, DIB_MAX_COLORS = 256 };

// Colours of the header's table: clrUsed when nonzero, else 2, 16 or 256 for
// 1, 4 or 8 bits per pixel, else 0.
uint32_t DibColorCount(const DibHeader *h);

// Bytes of the pixel bits of an uncompressed image: rows of whole 32-bit
// words, ((width * bits + 31) / 32) * 4 * |height|.
uint32_t DibImageSize(const DibHeader *h);

// Reads path into a malloc'ed block: the header (sizeImage and clrUsed
// filled in when 0), the colour table (DibColorCount entries of blue, green,
// red, reserved) and the bits.  0 with *block and *size set, or -1 (the
// file cannot be read, is short or not a bitmap of this form).
int DibReadFile(const char *path, uint8_t **block, uint32_t *size);

// The palette's colours for a block as DibReadFile gives it: the colour
// table, or for 24 bits per pixel without one a cube of 8 reds (fastest) x 8
// greens x 4 blues.  rgb receives DIB_MAX_COLORS * 3 bytes (red, green,
// blue); returns the number of entries, 0 when there is no palette.
int DibPaletteColors(const uint8_t *block, uint8_t *rgb);

// Where the bits start in the block.
uint32_t DibBitsOffset(const uint8_t *block);

#endif
