// Histogram equalization: every grey value x of the band becomes floor(255 C[x] / N), where C[x]
// counts the samples at or below x and N = 4,194,304. No offset for the darkest value: it maps to
// 0 only when its share is below 1/255, and the brightest value always maps to 255. The band is
// mapped through the table into the result plane. Point operation: no border rule.
#include "kernels/histogram_equalization.h"

#include <cstdint>


namespace zandrel {

LookupTable EqualizationTable(const Histogram256& counts) {
  constexpr double kOneOverSamples = 1.0 / 4194304.0;  // exactly 2^-22
  // Whole numbers up to 2^22 are exact in double, so every step below is exact.
  double cumulative[256];
  cumulative[0] = counts[0];
  for (int x = 1; x < 256; ++x) cumulative[x] = cumulative[x - 1] + counts[x];
  LookupTable table{};
  for (int x = 0; x < 256; ++x) {
    const auto mapped = static_cast<std::int32_t>((cumulative[x] * 255.0) * kOneOverSamples);
    table[x] = static_cast<std::uint8_t>(mapped);
  }
  return table;
}

}  // namespace zandrel
