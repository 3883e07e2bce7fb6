/*
 * Builds a grey TIFF in memory, little-endian: header, one directory, offset and count arrays if
 * there are several tiles, then a single block of image bytes. The layout is worked out first,
 * because the directory stores the positions of what follows it. Width, height and block are
 * written as given, with no check that they agree, so a test can describe a picture larger than
 * its data.
 */
#include "tests/support/crafted_tiff.h"

#include <vector>

namespace zandrel::testing {
namespace {

enum : std::uint16_t {
  kImageWidth = 256,
  kImageLength = 257,
  kBitsPerSample = 258,
  kCompression = 259,
  kPhotometric = 262,
  kStripOffsets = 273,
  kSamplesPerPixel = 277,
  kRowsPerStrip = 278,
  kStripByteCounts = 279,
  kTileWidth = 322,
  kTileLength = 323,
  kTileOffsets = 324,
  kTileByteCounts = 325,
};
enum : std::uint16_t { kShort = 3, kLong = 4 };

void Put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t value;
};

}  // namespace

std::string CraftedTiffBytes(const CraftedTiff& tiff) {
  constexpr std::uint32_t kDirectoryAt = 8;
  const bool tiled = tiff.tileSide != 0;
  // TIFF wants the entries in rising tag order, so the insertions by index below depend on the
  // order and number of these five.
  std::vector<Entry> entries = {
      {kImageWidth, kLong, tiff.width},
      {kImageLength, kLong, tiff.height},
      {kBitsPerSample, kShort, 8},
      {kCompression, kShort, tiff.compression},
      {kPhotometric, kShort, 1},
  };
  // The one block's offset is filled in below, once the directory's length is known.
  if (tiled) {
    entries.push_back({kTileWidth, kLong, tiff.tileSide});
    entries.push_back({kTileLength, kLong, tiff.tileSide});
    entries.push_back({kTileOffsets, kLong, 0});
    entries.push_back({kTileByteCounts, kLong, static_cast<std::uint32_t>(tiff.blockBytes.size())});
    entries.insert(entries.begin() + 5, {kSamplesPerPixel, kShort, 1});
  } else {
    entries.insert(entries.begin() + 5, {kStripOffsets, kLong, 0});
    entries.insert(entries.begin() + 6, {kSamplesPerPixel, kShort, 1});
    entries.insert(entries.begin() + 7, {kRowsPerStrip, kLong, tiff.height});
    entries.insert(entries.begin() + 8, {kStripByteCounts, kLong, static_cast<std::uint32_t>(tiff.blockBytes.size())});
  }
  // Tiles past the first are missing (offset and count 0): GDAL reads them as empty.
  const std::uint64_t across = tiled ? (tiff.width + tiff.tileSide - 1) / tiff.tileSide : 1;
  const std::uint64_t down = tiled ? (tiff.height + tiff.tileSide - 1) / tiff.tileSide : 1;
  const auto blocks = static_cast<std::uint32_t>(across * down);
  // A 2-byte count, 12 bytes per entry and a 4-byte link follow the header: nine strip entries
  // give 8 + 2 + 108 + 4 = 122.
  const auto arraysAt = static_cast<std::uint32_t>(kDirectoryAt + 2 + entries.size() * 12 + 4);
  const std::uint32_t blockAt = blocks > 1 ? arraysAt + 8 * blocks : arraysAt;
  std::string out = "II";
  Put16(out, 42);
  Put32(out, kDirectoryAt);
  Put16(out, static_cast<std::uint16_t>(entries.size()));
  for (Entry entry : entries) {
    const bool offsets = entry.tag == kStripOffsets || entry.tag == kTileOffsets;
    const bool counts = entry.tag == kStripByteCounts || entry.tag == kTileByteCounts;
    // A single offset or count fits in the entry itself; several go into arrays behind the
    // directory, and the entry holds the array's position.
    if (offsets) entry.value = blocks > 1 ? arraysAt : blockAt;
    if (counts && blocks > 1) entry.value = arraysAt + 4 * blocks;
    Put16(out, entry.tag);
    Put16(out, entry.type);
    Put32(out, offsets || counts ? blocks : 1);
    if (entry.type == kShort) {
      Put16(out, static_cast<std::uint16_t>(entry.value));
      // A short fills only the first half of the 4-byte value field.
      Put16(out, 0);
    } else {
      Put32(out, entry.value);
    }
  }
  Put32(out, 0);
  if (blocks > 1) {
    // An empty first block gets offset 0 as well and so counts as missing.
    for (std::uint32_t i = 0; i < blocks; ++i) Put32(out, i == 0 && !tiff.blockBytes.empty() ? blockAt : 0);
    for (std::uint32_t i = 0; i < blocks; ++i) Put32(out, i == 0 ? static_cast<std::uint32_t>(tiff.blockBytes.size()) : 0);
  }
  return out + tiff.blockBytes;
}

}  // namespace zandrel::testing
