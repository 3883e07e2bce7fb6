// Counting a plane: one pass over the samples into four sub-histograms, merged at the end.
// Consecutive samples often share a grey value; spreading them over four tables keeps one
// increment from waiting on the store of the one before. maxCount is the largest merged count,
// which is the value the sample-by-sample maximum reaches, since counts only ever grow.
#include "kernels/histogram.h"

#include <algorithm>
#include <cstring>

#include "kernels/plane.h"

namespace zandrel {

void CountSamples(const std::uint8_t* samples, std::size_t count, SampleCounts& counts) {
  // At most 2^22 samples, so no sub-count can exceed 32 bits.
  std::uint32_t tables[4][256] = {};
  for (std::size_t i = 0; i < count; i += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, samples + i, sizeof eight);
    ++tables[0][eight & 0xFF];
    ++tables[1][(eight >> 8) & 0xFF];
    ++tables[2][(eight >> 16) & 0xFF];
    ++tables[3][(eight >> 24) & 0xFF];
    ++tables[0][(eight >> 32) & 0xFF];
    ++tables[1][(eight >> 40) & 0xFF];
    ++tables[2][(eight >> 48) & 0xFF];
    ++tables[3][eight >> 56];
  }
  for (int grey = 0; grey < 256; ++grey)
    counts[grey] = tables[0][grey] + tables[1][grey] + tables[2][grey] + tables[3][grey];
}

void CountPlane(const std::uint8_t* plane, Histogram256& histogram) {
  static_assert(kPlaneSamples % 8 == 0);
  SampleCounts counts;
  CountSamples(plane, kPlaneSamples, counts);
  histogram = Histogram256{};
  for (int grey = 0; grey < 256; ++grey) {
    histogram[grey] = static_cast<std::int32_t>(counts[grey]);
    histogram.maxCount = std::max(histogram.maxCount, histogram[grey]);
  }
}

void CountPlaneExcluding(const std::uint8_t* plane, const std::uint8_t* excluded, Histogram256& histogram) {
  histogram = Histogram256{};
  for (std::size_t i = 0; i < kPlaneSamples; ++i)
    if (excluded[i] == 0) ++histogram[plane[i]];
  for (int grey = 0; grey < 256; ++grey) histogram.maxCount = std::max(histogram.maxCount, histogram[grey]);
}

}  // namespace zandrel
