// A TIFF written byte by byte, for files that no library would write: sizes and blocks far beyond
// what the bytes hold, samples of many bands interleaved, directories chained by the thousand.
// 8-bit samples, little-endian.
#pragma once
#include <cstdint>
#include <string>

namespace zandrel::testing {

struct CraftedTiff {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t tileSide = 0;  // 0: strips
  std::uint16_t compression = 8;  // 1 none, 8 deflate
  std::string blockBytes = std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);  // an empty deflate stream
  std::uint16_t samplesPerPixel = 1;  // interleaved in each block
  std::uint32_t rowsPerStrip = 0;     // 0: one strip holds the whole image
  // Every block holds blockBytes (all point at the same bytes); else only the first does, and the
  // others are missing (offset and count 0), which GDAL reads as empty.
  bool everyBlockFilled = false;
  // Directories in the chain: the first is the image above, the others images of one sample.
  std::uint32_t directories = 1;
};

// The file's bytes: a few hundred of them, whatever the size it claims (and 114 more for each
// further directory).
std::string CraftedTiffBytes(const CraftedTiff& tiff);

}  // namespace zandrel::testing
