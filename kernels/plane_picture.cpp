#include "kernels/plane_picture.h"

#include <array>

#include "kernels/plane.h"

namespace zandrel {
namespace {

// For every client coordinate 0..side-1, the last sample index that maps to it, or -1.
// The per-sample loop paints samples in row-major order, so the last one wins; finding it per
// pixel paints each pixel once instead of 4,194,304 times.
int LastSamples(int side, std::array<int, kMaxPictureSide>& last, std::array<int, kPlaneSide>& pixels,
                std::array<int, kPlaneSide>& samples) {
  for (int p = 0; p < side; ++p) last[p] = -1;
  // The products are formed as running sums, as the per-sample loop does.
  int sum = 0;
  for (int i = 0; i < kPlaneSide; ++i, sum += side - 4) {
    const int p = sum / 2048 + 2;
    if (p >= 0 && p < side) last[p] = i;
  }
  int count = 0;
  for (int p = 0; p < side; ++p) {
    if (last[p] < 0) continue;
    pixels[count] = p;
    samples[count] = last[p];
    ++count;
  }
  return count;
}

}  // namespace

void DrawPlanePicture(PicturePixels picture, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue) {
  const int width = picture.width;
  const int height = picture.height;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return;
  std::array<int, kMaxPictureSide> last;
  std::array<int, kPlaneSide> xs, columns, ys, rows;
  const int columnCount = LastSamples(width, last, xs, columns);
  const int rowCount = LastSamples(height, last, ys, rows);
  for (int j = 0; j < rowCount; ++j) {
    const std::size_t offset = static_cast<std::size_t>(rows[j]) * kPlaneSide;
    const std::uint8_t* r = red + offset;
    const std::uint8_t* g = green + offset;
    const std::uint8_t* b = blue + offset;
    std::uint32_t* out = picture.pixels + static_cast<std::size_t>(ys[j]) * width;
    if (r == g && g == b) {
      for (int i = 0; i < columnCount; ++i) out[xs[i]] = r[columns[i]] * 0x010101u;
    } else {
      for (int i = 0; i < columnCount; ++i) {
        const int c = columns[i];
        out[xs[i]] = static_cast<std::uint32_t>(r[c]) + 256u * g[c] + 65536u * b[c];
      }
    }
  }
}

}  // namespace zandrel
