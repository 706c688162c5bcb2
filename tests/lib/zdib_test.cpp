// Reading ".BMP" files for the MDI wallpaper: with and without the file
// header, the rules for missing sizes and colour counts, the 24-bit colour
// cube, and files that promise more than they hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "lib/zdib.h"
#include "tests/support/testutil.h"

namespace {

// Builds small BMP images in memory, writes them to a temporary file and checks what DibReadFile
// hands back: a block of header, colour table and bits with its size, or -1 and no block.
// Bmp::Make turns header fields and size tweaks into bytes, the fixture's Read stores and loads
// them, and the tests look into the block through H(), DibBitsOffset and DibPaletteColors. The
// fixture owns the block and frees it before the next read and in TearDown.
void Put16(std::string &s, uint16_t v) { s += (char)(v & 0xFF); s += (char)(v >> 8); }
void Put32(std::string &s, uint32_t v) { for (int i = 0; i < 4; i++) s += (char)(v >> (8 * i)); }

struct Bmp {
  int32_t width = 10, height = 10;
  uint16_t bits = 8;
  // clrUsed is only what the header claims, while colors is the number of table entries written,
  // so the two can be set against each other.
  uint32_t headerSize = 40, sizeImage = 0, clrUsed = 0, colors = 256;
  bool fileHeader = true;
  int gap = 0;          // bytes between the colour table and the bits (offset field)
  int cutBits = 0;      // bytes missing at the end
  std::string Make() const {
    std::string info;
    Put32(info, headerSize);
    Put32(info, (uint32_t)width);
    Put32(info, (uint32_t)height);
    Put16(info, 1);
    Put16(info, bits);
    Put32(info, 0);
    Put32(info, sizeImage);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, clrUsed);
    Put32(info, 0);
    std::string table;
    for (uint32_t i = 0; i < colors; i++) {
      table += (char)i;          // blue
      table += (char)(255 - i);  // green
      table += (char)(i / 2);    // red
      table += '\0';
    }
    // Rows are padded to 32 bits: 10 pixels of 8 bits give (80 + 31) / 32 = 3 words, or 12 bytes.
    uint32_t row = ((uint32_t)width * bits + 31) / 32 * 4;
    std::string px(row * (uint32_t)std::abs(height), '\x01');
    px.resize(px.size() - cutBits);
    std::string out;
    if (fileHeader) {
      // 14 is the length of the file header written below; with the defaults the bits start at 14
      // + 40 + 1024 = 1078.
      uint32_t off = 14 + (uint32_t)info.size() + (uint32_t)table.size() + gap;
      out += "BM";
      Put32(out, off + (uint32_t)px.size());
      Put32(out, 0);
      Put32(out, off);
    }
    return out + info + table + std::string(gap, '\x7F') + px;
  }
};

class DibRead : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestTempDir("zdib"); }
  int Read(const Bmp &b) {
    path_ = dir_ + "/p.bmp";
    WriteWholeFile(path_, b.Make());
    // Dropping the old block first means that a null block_ after a refused read shows that
    // nothing was handed out.
    free(block_);
    block_ = nullptr;
    return DibReadFile(path_.c_str(), &block_, &size_);
  }
  void TearDown() override { free(block_); }
  const DibHeader *H() const { return (const DibHeader *)block_; }
  std::string dir_, path_;
  uint8_t *block_ = nullptr;
  uint32_t size_ = 0;
};

TEST_F(DibRead, WithAndWithoutFileHeader) {
  Bmp b;
  ASSERT_EQ(0, Read(b));
  EXPECT_EQ(256u, H()->clrUsed);
  EXPECT_EQ(12u * 10, H()->sizeImage);  // rows of 10 bytes padded to 12
  EXPECT_EQ(40u + 1024 + 120, size_);
  EXPECT_EQ(40u + 1024, DibBitsOffset(block_));
  EXPECT_EQ(1, block_[DibBitsOffset(block_)]);
  // Copied, because the next Read frees the block.
  std::string withHeader((const char *)block_, size_);

  b.fileHeader = false;
  ASSERT_EQ(0, Read(b));
  EXPECT_EQ(withHeader, std::string((const char *)block_, size_));

  b.fileHeader = true;
  b.gap = 6;  // the offset field says where the bits start
  ASSERT_EQ(0, Read(b));
  EXPECT_EQ(withHeader, std::string((const char *)block_, size_));
}

TEST_F(DibRead, CountsAndSizes) {
  static const struct { uint16_t bits; uint32_t clrUsed, colors, want; } cases[] = {
    {1, 0, 2, 2}, {4, 0, 16, 16}, {8, 0, 256, 256}, {8, 20, 20, 20}, {24, 0, 0, 0}, {16, 0, 0, 0},
  };
  for (const auto &k : cases) {
    Bmp b;
    b.bits = k.bits;
    b.clrUsed = k.clrUsed;
    b.colors = k.colors;
    ASSERT_EQ(0, Read(b)) << k.bits;
    EXPECT_EQ(k.want, H()->clrUsed) << k.bits;
    EXPECT_EQ(DibImageSize(H()), H()->sizeImage) << k.bits;
  }
  DibHeader h = {};
  h.width = 3;
  h.height = -2;  // top-down
  h.bitCount = 24;
  // 3 pixels of 24 bits are 9 bytes, padded to 12; the negative height still counts as two rows.
  EXPECT_EQ(12u * 2, DibImageSize(&h));
}

TEST_F(DibRead, Palettes) {
  uint8_t rgb[DIB_MAX_COLORS * 3];
  Bmp b;
  b.bits = 4;
  b.colors = 16;
  ASSERT_EQ(0, Read(b));
  ASSERT_EQ(16, DibPaletteColors(block_, rgb));
  EXPECT_EQ(5 / 2, rgb[3 * 5]);      // red from the third byte
  EXPECT_EQ(255 - 5, rgb[3 * 5 + 1]);
  EXPECT_EQ(5, rgb[3 * 5 + 2]);      // blue from the first

  b.bits = 24;
  b.colors = 0;
  ASSERT_EQ(0, Read(b));
  ASSERT_EQ(256, DibPaletteColors(block_, rgb));
  // The index splits into bits: the low three are red and the next three green, in steps of 32,
  // the top two blue in steps of 64. So 255 is 7, 7, 3, giving 224, 224, 192.
  static const struct { int i, r, g, b; } cube[] = {
    {0, 0, 0, 0}, {1, 32, 0, 0}, {7, 224, 0, 0}, {8, 0, 32, 0}, {63, 224, 224, 0},
    {64, 0, 0, 64}, {255, 224, 224, 192},
  };
  for (const auto &c : cube) {
    EXPECT_EQ(c.r, rgb[3 * c.i]) << c.i;
    EXPECT_EQ(c.g, rgb[3 * c.i + 1]) << c.i;
    EXPECT_EQ(c.b, rgb[3 * c.i + 2]) << c.i;
  }
  b.bits = 16;  // no table, no cube: no palette, so no wallpaper
  ASSERT_EQ(0, Read(b));
  EXPECT_EQ(0, DibPaletteColors(block_, rgb));
}

TEST_F(DibRead, RefusedFiles) {
  // In "colour table short" clrUsed is 0, so 8 bits call for 256 entries while 100 are written. In
  // "size image too small" the file holds just the 10 bytes its header promises, but ten rows of
  // 12 need 120.
  static const struct { const char *id; Bmp b; } cases[] = {
    {"header of 12 bytes", [] { Bmp b; b.headerSize = 12; return b; }()},
    {"header of 108 bytes", [] { Bmp b; b.headerSize = 108; return b; }()},
    {"bits cut short", [] { Bmp b; b.cutBits = 1; return b; }()},
    {"bits cut, no file header", [] { Bmp b; b.cutBits = 5; b.fileHeader = false; return b; }()},
    {"colour table short", [] { Bmp b; b.colors = 100; b.cutBits = 0; return b; }()},
    {"more than 256 colours", [] { Bmp b; b.clrUsed = 300; b.colors = 300; return b; }()},
    {"size image too small", [] { Bmp b; b.sizeImage = 10; b.cutBits = 110; return b; }()},
    {"zero width", [] { Bmp b; b.width = 0; return b; }()},
    {"huge", [] { Bmp b; b.width = 100000; b.height = 100000; b.cutBits = 0; return b; }()},
  };
  for (const auto &k : cases) {
    if (std::string(k.id) == "huge") {  // only the header: the size alone refuses it
      // Make would wrap 100000 * 100000 to 1410065408 and allocate that many bytes, so a 1 x 1
      // image is built and its header patched.
      Bmp h = k.b;
      h.width = 1;
      h.height = 1;
      std::string s = h.Make();
      std::string head = s.substr(0, 14 + 40);
      uint32_t w = 100000;
      // Width and height lie 4 and 8 bytes into the info header, behind the 14 bytes of file
      // header.
      memcpy(&head[14 + 4], &w, 4);
      memcpy(&head[14 + 8], &w, 4);
      WriteWholeFile(dir_ + "/p.bmp", head);
      uint8_t *p = nullptr;
      uint32_t n = 0;
      EXPECT_EQ(-1, DibReadFile((dir_ + "/p.bmp").c_str(), &p, &n)) << k.id;
      EXPECT_EQ(nullptr, p);
      continue;
    }
    EXPECT_EQ(-1, Read(k.b)) << k.id;
    EXPECT_EQ(nullptr, block_) << k.id;
    EXPECT_EQ(0u, size_) << k.id;
  }
  uint8_t *p = nullptr;
  uint32_t n = 0;
  EXPECT_EQ(-1, DibReadFile((dir_ + "/missing.bmp").c_str(), &p, &n));
  WriteWholeFile(dir_ + "/short.bmp", "BM\x10");
  EXPECT_EQ(-1, DibReadFile((dir_ + "/short.bmp").c_str(), &p, &n));
}

}  // namespace
