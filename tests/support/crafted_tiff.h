// A TIFF written byte by byte, for files that no library would write: sizes and blocks far beyond
// what the bytes hold. One band of 8-bit samples, little-endian, one directory.
#pragma once
#include <cstdint>
#include <string>

namespace zandrel::testing {

struct CraftedTiff {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint32_t tileSide = 0;  // 0: one strip holds the whole image
  std::uint16_t compression = 8;  // 1 none, 8 deflate
  std::string blockBytes = std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);  // an empty deflate stream
};

// The file's bytes: a few hundred of them, whatever the size it claims.
std::string CraftedTiffBytes(const CraftedTiff& tiff);

}  // namespace zandrel::testing
