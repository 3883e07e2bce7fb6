/*
 * Paints a picture from three planes and gathers the OIF sums, in two functions that share no
 * state. A side out of range leaves the picture untouched, while a band count out of range still
 * resets the sums.
 */
#include "tests/support/plain_kernels.h"

#include "kernels/plane.h"

namespace zandrel::plain {

void PaintPlanePicture(PicturePixels picture, const std::uint8_t* red, const std::uint8_t* green,
                       const std::uint8_t* blue) {
  const int width = picture.width, height = picture.height;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return;
  const int across = width - 4, down = height - 4;
  for (int r = 0; r < kPlaneSide; ++r) {
    const int y = (r * down) / 2048 + 2;
    for (int c = 0; c < kPlaneSide; ++c) {
      const int x = (c * across) / 2048 + 2;
      // Needed below a width or height of 4, where the scale turns negative: at width 1, column 0
      // gives x = 2, outside, and only columns from 1366 on reach x = 0.
      if (x < 0 || x >= width || y < 0 || y >= height) continue;  // clipped
      const std::size_t i = static_cast<std::size_t>(r) * kPlaneSide + static_cast<std::size_t>(c);
      picture.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<std::uint32_t>(red[i]) + 256u * green[i] + 65536u * blue[i];
    }
  }
}

void AccumulateOifSums(std::span<const std::uint8_t* const> bands, OifSums& sums) {
  sums = OifSums{};
  const int m = static_cast<int>(bands.size());
  if (m < 1 || m > kBandCount) return;
  sums.bandCount = m;
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    for (int a = 0; a < m; ++a) sums.sum[a] += static_cast<double>(bands[a][i]);
  double mean[kBandCount];
  // The factor is exactly 2^-22, or 1 / (2048 x 2048), so scaling adds no rounding. It is tied to
  // that sample count: a sum of 4194304 gives mean 1.
  for (int a = 0; a < m; ++a) mean[a] = sums.sum[a] * 2.384185791015625e-07;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    for (int a = 0; a < m; ++a) {
      const double deviation = static_cast<double>(bands[a][i]) - mean[a];
      sums.sq[a] += deviation * deviation;
    }
    for (int a = 0; a < m; ++a)
      for (int b = a + 1; b < m; ++b)
        sums.prod[a][b] += (static_cast<double>(bands[a][i]) - mean[a]) * (static_cast<double>(bands[b][i]) - mean[b]);
  }
}

}  // namespace zandrel::plain
