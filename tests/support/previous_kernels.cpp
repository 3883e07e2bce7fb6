/*
 * Draws three planes into a picture and sums band statistics, both in plain single-threaded loops.
 * Drawing first works out, for each axis, which sample lands last on each pixel, then copies just
 * those samples. The statistics take two passes over the bands, because the second needs the means
 * that the first yields.
 */
#include "tests/support/previous_kernels.h"

#include <array>

#include "kernels/plane.h"

namespace zandrel::previous {
namespace {

int LastSamples(int side, std::array<int, kMaxPictureSide>& last, std::array<int, kPlaneSide>& pixels,
                std::array<int, kPlaneSide>& samples) {
  for (int p = 0; p < side; ++p) last[p] = -1;
  int sum = 0;
  for (int i = 0; i < kPlaneSide; ++i, sum += side - 4) {
    // With side 1024 the step is 1020: samples 0, 1 and 2 fall on pixel 2, sample 3 on pixel 3.
    // Later samples overwrite earlier ones, so last[2] ends as 2.
    const int p = sum / 2048 + 2;
    if (p >= 0 && p < side) last[p] = i;
  }
  int count = 0;
  for (int p = 0; p < side; ++p) {
    // Pixels that no sample reaches, such as 0 and 1 at side 1024, are left out and keep their old
    // colour.
    if (last[p] < 0) continue;
    pixels[count] = p;
    samples[count] = last[p];
    ++count;
  }
  return count;
}

// Exactly 1 / 4194304, that is 1 / (2048 x 2048); multiplying by a power of two adds no rounding.
constexpr double kInverseSampleCount = 2.384185791015625e-07;

template <int M>
void AccumulateBands(const std::uint8_t* const* bandList, OifSums& sums) {
  const std::uint8_t* bands[M];
  for (int a = 0; a < M; ++a) bands[a] = bandList[a];
  double sum[M] = {};
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    for (int a = 0; a < M; ++a) sum[a] += static_cast<double>(bands[a][i]);
  // A sample has only 256 possible values, so each band's deviations are worked out once and
  // looked up in the second pass.
  double deviation[M][256];
  for (int a = 0; a < M; ++a) {
    const double mean = sum[a] * kInverseSampleCount;
    for (int v = 0; v < 256; ++v) deviation[a][v] = static_cast<double>(v) - mean;
  }
  double sq[M] = {};
  double prod[M][M] = {};
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    double d[M];
    for (int a = 0; a < M; ++a) d[a] = deviation[a][bands[a][i]];
    for (int a = 0; a < M; ++a) sq[a] += d[a] * d[a];
    // Only pairs with a < b are summed; the rest of prod stays zero.
    for (int a = 0; a < M; ++a)
      for (int b = a + 1; b < M; ++b) prod[a][b] += d[a] * d[b];
  }
  sums = OifSums{};
  sums.bandCount = M;
  for (int a = 0; a < M; ++a) {
    sums.sum[a] = sum[a];
    sums.sq[a] = sq[a];
    for (int b = a + 1; b < M; ++b) sums.prod[a][b] = prod[a][b];
  }
}

}  // namespace

void DrawPlanePicture(PicturePixels picture, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue) {
  const int width = picture.width;
  const int height = picture.height;
  if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) return;
  // Static, so calls share these buffers and must not overlap in time.
  static std::array<int, kMaxPictureSide> last;
  static std::array<int, kPlaneSide> xs, columns, ys, rows;
  const int columnCount = LastSamples(width, last, xs, columns);
  const int rowCount = LastSamples(height, last, ys, rows);
  for (int j = 0; j < rowCount; ++j) {
    const std::size_t offset = static_cast<std::size_t>(rows[j]) * kPlaneSide;
    const std::uint8_t* r = red + offset;
    const std::uint8_t* g = green + offset;
    const std::uint8_t* b = blue + offset;
    std::uint32_t* out = picture.pixels + static_cast<std::size_t>(ys[j]) * width;
    // One plane for all three colours gives grey: 0x80 becomes 0x808080, as the general branch
    // would.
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

void AccumulateOifSums(std::span<const std::uint8_t* const> bands, OifSums& sums) {
  switch (bands.size()) {
    case 1: return AccumulateBands<1>(bands.data(), sums);
    case 2: return AccumulateBands<2>(bands.data(), sums);
    case 3: return AccumulateBands<3>(bands.data(), sums);
    case 4: return AccumulateBands<4>(bands.data(), sums);
    case 5: return AccumulateBands<5>(bands.data(), sums);
    case 6: return AccumulateBands<6>(bands.data(), sums);
    case 7: return AccumulateBands<7>(bands.data(), sums);
    // No bands, or more than seven, gives cleared sums.
    default: sums = OifSums{};
  }
}

}  // namespace zandrel::previous
