// Pictures of planes: for each client row and column the last sample that maps to it, then the
// rows drawn chunk by chunk (kernels/plane_picture-inl.h).
#include "kernels/plane_picture.h"

#include <cstdint>
#include <vector>

#include "kernels/picture_columns.h"
#include "kernels/plane.h"
#include "kernels/plane_picture_rows.h"

namespace zandrel {
namespace {

// For every client coordinate 0..side-1, the last sample index that maps to it, or -1.
// The per-sample loop paints samples in row-major order, so the last one wins; finding it per
// pixel paints each pixel once instead of 4,194,304 times.
void LastSamples(int side, std::vector<int>& last) {
  last.assign(static_cast<std::size_t>(side), -1);
  for (int i = 0; i < kPlaneSide; ++i) {
    const int p = PicturePixelOf(i, side);
    if (p >= 0 && p < side) last[static_cast<std::size_t>(p)] = i;
  }
}

}  // namespace

void DrawPlanePicture(PicturePixels picture, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue) {
  const int width = picture.width;
  const int height = picture.height;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return;
  std::vector<int> lastColumn;
  std::vector<int> lastRow;
  LastSamples(width, lastColumn);
  LastSamples(height, lastRow);
  // Rows start at one of four places from a 16-byte boundary; each has the chunks of its own.
  PictureColumns plans[kRowPhases];
  for (int phase = 0; phase < kRowPhases; ++phase) plans[phase] = PlanPictureColumns(lastColumn.data(), width, phase);
  for (int y = 0; y < height; ++y) {
    if (lastRow[static_cast<std::size_t>(y)] < 0) continue;
    const std::size_t offset = static_cast<std::size_t>(lastRow[static_cast<std::size_t>(y)]) * kPlaneSide;
    std::uint32_t* pixels = picture.pixels + static_cast<std::size_t>(y) * width;
    const int phase = static_cast<int>((reinterpret_cast<std::uintptr_t>(pixels) / sizeof *pixels) % kRowPhases);
    DrawPictureRow(plans[phase], {red + offset, green + offset, blue + offset, pixels});
  }
  FinishPictureRows();
}

}  // namespace zandrel
