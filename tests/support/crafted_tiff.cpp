/*
 * Builds a small TIFF in one string, front to back: header, first directory, arrays of block
 * offsets and counts, the block bytes, then further directories. The offsets are worked out from
 * the number of entries and blocks before anything is written, so the order and sizes of the
 * appends must match that arithmetic. Only the links between directories are patched afterwards,
 * since each one's position is known only when it is about to be appended.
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
constexpr std::uint16_t kNoCompression = 1;
constexpr std::uint16_t kMinIsBlack = 1;

// Low byte first, as the "II" mark at the start of the file promises.
void Put16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Overwrites four bytes that must already be in the string; it never extends it.
void Put32At(std::string& out, std::size_t at, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out[at + shift / 8] = static_cast<char>((value >> shift) & 0xFF);
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t value;
};

// Writes 12 bytes, the entry size that the offset arithmetic counts on. With a count above 1 the
// value is the file offset of an array, so such an entry has to be kLong.
void PutEntry(std::string& out, const Entry& entry, std::uint32_t count = 1) {
  Put16(out, entry.tag);
  Put16(out, entry.type);
  Put32(out, count);
  // A short fills the first two bytes of the four-byte value field, and zeros pad the rest.
  if (entry.type == kShort) {
    Put16(out, static_cast<std::uint16_t>(entry.value));
    Put16(out, 0);
  } else {
    Put32(out, entry.value);
  }
}

// A directory of a 1 x 1 image whose one sample is the byte at `sampleAt`, and the offset of its
// next-directory field.
std::size_t PutOneSampleDirectory(std::string& out, std::uint32_t sampleAt) {
  // TIFF wants the entries of a directory in ascending order of tag.
  const std::vector<Entry> entries = {
      {kImageWidth, kLong, 1},           {kImageLength, kLong, 1},     {kBitsPerSample, kShort, 8},
      {kCompression, kShort, kNoCompression}, {kPhotometric, kShort, kMinIsBlack}, {kStripOffsets, kLong, sampleAt},
      {kSamplesPerPixel, kShort, 1},     {kRowsPerStrip, kLong, 1},    {kStripByteCounts, kLong, 1},
  };
  Put16(out, static_cast<std::uint16_t>(entries.size()));
  for (const Entry& entry : entries) PutEntry(out, entry);
  const std::size_t next = out.size();
  Put32(out, 0);
  return next;
}

}  // namespace

std::string CraftedTiffBytes(const CraftedTiff& tiff) {
  constexpr std::uint32_t kDirectoryAt = 8;
  const bool tiled = tiff.tileSide != 0;
  const std::uint32_t rows = tiff.rowsPerStrip != 0 ? tiff.rowsPerStrip : tiff.height;
  std::vector<Entry> entries = {
      {kImageWidth, kLong, tiff.width},
      {kImageLength, kLong, tiff.height},
      {kBitsPerSample, kShort, 8},
      {kCompression, kShort, tiff.compression},
      {kPhotometric, kShort, kMinIsBlack},
  };
  // The blocks' offsets are filled in below, once the directory's length is known.
  if (tiled) {
    entries.push_back({kSamplesPerPixel, kShort, tiff.samplesPerPixel});
    entries.push_back({kTileWidth, kLong, tiff.tileSide});
    entries.push_back({kTileLength, kLong, tiff.tileSide});
    entries.push_back({kTileOffsets, kLong, 0});
    entries.push_back({kTileByteCounts, kLong, static_cast<std::uint32_t>(tiff.blockBytes.size())});
  } else {
    entries.push_back({kStripOffsets, kLong, 0});
    entries.push_back({kSamplesPerPixel, kShort, tiff.samplesPerPixel});
    entries.push_back({kRowsPerStrip, kLong, rows});
    entries.push_back({kStripByteCounts, kLong, static_cast<std::uint32_t>(tiff.blockBytes.size())});
  }
  const std::uint64_t across = tiled ? (tiff.width + tiff.tileSide - 1) / tiff.tileSide : 1;
  // The height is widened first: with one strip rows equals the height, and their sum can pass 32
  // bits.
  const std::uint64_t down = tiled ? (tiff.height + tiff.tileSide - 1) / tiff.tileSide
                                   : (std::uint64_t{tiff.height} + rows - 1) / rows;
  const auto blocks = static_cast<std::uint32_t>(across * down);
  const auto arraysAt = static_cast<std::uint32_t>(kDirectoryAt + 2 + entries.size() * 12 + 4);
  // A single block's offset and count fit in their entries, so no arrays are written. A 100 x 100
  // image in tiles of 64 has 4 blocks: with 10 entries the offsets start at 134, the counts at 150
  // and the block bytes at 166.
  const std::uint32_t blockAt = blocks > 1 ? arraysAt + 8 * blocks : arraysAt;
  const auto blockLength = static_cast<std::uint32_t>(tiff.blockBytes.size());
  std::string out = "II";
  Put16(out, 42);
  Put32(out, kDirectoryAt);
  Put16(out, static_cast<std::uint16_t>(entries.size()));
  for (Entry entry : entries) {
    const bool offsets = entry.tag == kStripOffsets || entry.tag == kTileOffsets;
    const bool counts = entry.tag == kStripByteCounts || entry.tag == kTileByteCounts;
    if (offsets) entry.value = blocks > 1 ? arraysAt : blockAt;
    if (counts && blocks > 1) entry.value = arraysAt + 4 * blocks;
    PutEntry(out, entry, offsets || counts ? blocks : 1);
  }
  std::size_t next = out.size();
  Put32(out, 0);
  if (blocks > 1) {
    // Asked only when there are several blocks; a single block keeps its offset and length
    // whatever everyBlockFilled says.
    const auto filled = [&](std::uint32_t i) { return (i == 0 || tiff.everyBlockFilled) && !tiff.blockBytes.empty(); };
    for (std::uint32_t i = 0; i < blocks; ++i) Put32(out, filled(i) ? blockAt : 0);
    for (std::uint32_t i = 0; i < blocks; ++i) Put32(out, filled(i) ? blockLength : 0);
  }
  out += tiff.blockBytes;
  for (std::uint32_t directory = 1; directory < tiff.directories; ++directory) {
    // The link is set before the append, while the string's size is still the new directory's
    // start.
    Put32At(out, next, static_cast<std::uint32_t>(out.size()));
    // The sample is the first directory's own first byte, so no pixel data is added.
    next = PutOneSampleDirectory(out, kDirectoryAt);
  }
  return out;
}

}  // namespace zandrel::testing
