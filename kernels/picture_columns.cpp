#include "kernels/picture_columns.h"

#include <algorithm>

#include "kernels/plane.h"

namespace zandrel {

PictureColumns PlanPictureColumns(const int* lastColumn, int width) {
  PictureColumns plan;
  int first = 0;
  while (first < width && lastColumn[first] < 0) ++first;
  int last = width - 1;
  while (last >= first && lastColumn[last] < 0) --last;
  if (first > last) return plan;
  plan.firstPixel = first;
  plan.chunkCount = (last - first) / kChunkPixels + 1;
  const std::size_t chunks = static_cast<std::size_t>(plan.chunkCount);
  plan.kinds.resize(chunks);
  plan.bases.resize(chunks);
  plan.indices.resize(chunks * kChunkBytes);
  plan.written.resize(chunks * kChunkBytes);
  plan.columns.resize(chunks * kChunkPixels);
  for (std::size_t c = 0; c < chunks; ++c) {
    int low = kPlaneSide, high = -1;
    bool gaps = false;
    for (int k = 0; k < kChunkPixels; ++k) {
      const int p = first + static_cast<int>(c) * kChunkPixels + k;
      const int column = p <= last ? lastColumn[p] : -1;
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
    // A chunk that runs past the last pixel of the row must not be written whole.
    const bool pastTheEnd = first + static_cast<int>(c + 1) * kChunkPixels > width;
    plan.kinds[c] = !near || pastTheEnd ? ChunkKind::OneByOne : gaps ? ChunkKind::GatherWithGaps : ChunkKind::Gather;
    for (int k = 0; k < kChunkPixels; ++k) {
      const int column = plan.columns[c * kChunkPixels + k];
      const bool shown = column >= 0 && near;
      const auto index = static_cast<std::uint8_t>(shown ? column - base : 0x80);
      std::uint8_t* indices = &plan.indices[c * kChunkBytes + 4 * k];
      std::uint8_t* written = &plan.written[c * kChunkBytes + 4 * k];
      indices[0] = indices[1] = indices[2] = index;
      indices[3] = 0x80;
      written[0] = written[1] = written[2] = written[3] = column >= 0 ? 0xFF : 0;
    }
  }
  return plan;
}

}  // namespace zandrel
