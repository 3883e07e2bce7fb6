// Which sample of a plane row each client pixel of a picture row shows, prepared once per
// picture and laid out for the vector gathers of kernels/plane_picture-inl.h.
#pragma once
#include <cstdint>
#include <vector>

namespace zandrel {

// Pixels are taken four at a time: the four pixels of a picture row from firstPixel + 4 c on.
// A chunk is 16 bytes of picture, which the gathers store on a 16-byte boundary.
inline constexpr int kChunkPixels = 4;
inline constexpr int kChunkBytes = 16;
// Where pixel 0 of a row lies from a 16-byte boundary, in pixels: 0 to 3.
inline constexpr int kRowPhases = 4;

enum class ChunkKind : std::uint8_t {
  Gather,          // all four pixels show a sample, all within the 16 bytes from base
  GatherWithGaps,  // some pixels show no sample and keep what they showed; the rest as Gather
  OneByOne,        // the samples lie too far apart for one 16-byte load, or the chunk reaches
                   // past an end of the row
};

struct PictureColumns {
  int firstPixel = 0;  // of the first chunk; below 0 when that chunk starts before the row
  int chunkCount = 0;
  // Whether the gathered chunks go to memory past the caches. Only when no chunk keeps pixels:
  // reading back a line that is still on its way to memory stalls for as long as the trip.
  bool streamed = false;
  std::vector<ChunkKind> kinds;
  std::vector<std::int32_t> bases;  // the first column of the 16 bytes a chunk gathers from
  // Per chunk, 16 shuffle indices: bytes 0..2 of pixel k take byte index[4k] of the 16 from base
  // (the grey value three times), byte 3 is 0x80 (zero); 0x80 throughout for a pixel with no
  // sample.
  std::vector<std::uint8_t> indices;
  // Per chunk, 16 bytes: 0xFF where a pixel is written, 0 where it keeps its colour.
  std::vector<std::uint8_t> written;
  // Per chunk, the column that each of its four pixels shows, or -1.
  std::vector<std::int32_t> columns;
};

// lastColumn[p] is the column shown by pixel p of a row of `width` pixels, or -1. The chunks
// start where pixel 0 of a row at phase `phase` (0..3) puts them on 16-byte boundaries.
PictureColumns PlanPictureColumns(const int* lastColumn, int width, int phase);

}  // namespace zandrel
