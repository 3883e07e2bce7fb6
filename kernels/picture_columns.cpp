// The column plan of a picture: for every chunk of four client pixels of a row, the plane
// columns its pixels show, whether one 16-byte load of the row holds them all (then a byte
// shuffle gathers them), and the shuffle's indices. Pixels that show no sample (-1 in
// lastColumn) keep what they showed; a chunk reaching past either end of the row, or whose
// samples lie too far apart, goes pixel by pixel. A 16-byte load never reaches past the end
// of a plane row. When at most two chunks keep pixels, they too go pixel by pixel and the
// picture's rows may be streamed to memory.
#include "kernels/picture_columns.h"

#include <algorithm>

#include "kernels/plane.h"

namespace zandrel {

PictureColumns PlanPictureColumns(const int* lastColumn, int width, int phase) {
  PictureColumns plan;
  int shown = 0;
  while (shown < width && lastColumn[shown] < 0) ++shown;
  int last = width - 1;
  while (last >= shown && lastColumn[last] < 0) --last;
  if (shown > last) return plan;
  // The first chunk starts at or before the first pixel shown, on a 16-byte boundary.
  const int first = shown - (shown + phase) % kChunkPixels;
  plan.firstPixel = first;
  plan.chunkCount = (last - first) / kChunkPixels + 1;
  const std::size_t chunks = static_cast<std::size_t>(plan.chunkCount);
  plan.kinds.resize(chunks);
  plan.bases.resize(chunks);
  plan.indices.resize(chunks * kChunkBytes);
  plan.written.resize(chunks * kChunkBytes);
  plan.columns.resize(chunks * kChunkPixels);
  int keepingChunks = 0;
  for (std::size_t c = 0; c < chunks; ++c) {
    int low = kPlaneSide, high = -1;
    bool gaps = false;
    for (int k = 0; k < kChunkPixels; ++k) {
      const int p = first + static_cast<int>(c) * kChunkPixels + k;
      const int column = p >= 0 && p <= last ? lastColumn[p] : -1;
      plan.columns[c * kChunkPixels + k] = column;
      if (column < 0) {
        gaps = true;
        continue;
      }
      low = std::min(low, column);
      high = std::max(high, column);
    }
    // 16 bytes from base never reach past the end of the row.
    const int base = std::min(low, kPlaneSide - kChunkBytes);
    plan.bases[c] = base;
    const bool near = high - base < kChunkBytes;
    // A chunk that reaches past either end of the row must not be written whole.
    const int start = first + static_cast<int>(c) * kChunkPixels;
    const bool outside = start < 0 || start + kChunkPixels > width;
    plan.kinds[c] = !near || outside ? ChunkKind::OneByOne : gaps ? ChunkKind::GatherWithGaps : ChunkKind::Gather;
    if (plan.kinds[c] == ChunkKind::GatherWithGaps) ++keepingChunks;
    for (int k = 0; k < kChunkPixels; ++k) {
      const int column = plan.columns[c * kChunkPixels + k];
      const bool gathered = column >= 0 && near;
      const auto index = static_cast<std::uint8_t>(gathered ? column - base : 0x80);
      std::uint8_t* indices = &plan.indices[c * kChunkBytes + 4 * k];
      std::uint8_t* written = &plan.written[c * kChunkBytes + 4 * k];
      indices[0] = indices[1] = indices[2] = index;
      indices[3] = 0x80;
      written[0] = written[1] = written[2] = written[3] = column >= 0 ? 0xFF : 0;
    }
  }
  // A picture no larger than the plane keeps pixels only at the ends of its rows: those chunks
  // go one by one, and the others can be streamed.
  plan.streamed = keepingChunks <= 2;
  if (plan.streamed)
    for (ChunkKind& kind : plan.kinds)
      if (kind == ChunkKind::GatherWithGaps) kind = ChunkKind::OneByOne;
  return plan;
}

}  // namespace zandrel
