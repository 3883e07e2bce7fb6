// The five 3 x 3 neighbourhood filters over a whole band plane. Each writes all 4,194,304
// samples of destination: the border (rows 0 and 2047, columns 0 and 2047) is copied from
// source, and every inner sample is filtered from the unchanged source. source and destination
// must be different planes.
#pragma once
#include <cstdint>
#include <cstring>

#include "kernels/plane.h"

namespace zandrel {

// Entry 4 (the fifth smallest) of the sorted 9-sample window.
void MedianFilter(const std::uint8_t* source, std::uint8_t* destination);
// Entry 7 of the sorted 15-entry window: centre three times, edge neighbours twice, corners once.
void WeightedMedianFilter(const std::uint8_t* source, std::uint8_t* destination);
// Entry 0 (the smallest) of the sorted window.
void MinimumFilter(const std::uint8_t* source, std::uint8_t* destination);
// Entry 8 (the largest) of the sorted window.
void MaximumFilter(const std::uint8_t* source, std::uint8_t* destination);
// The sum of the nine window samples divided by 9, truncated.
void MeanFilter(const std::uint8_t* source, std::uint8_t* destination);

// The inner samples alone (rows 1..2046, columns 1..2046), in the best instruction set this
// machine has; the border of destination is left as it is.
void MedianInnerSamples(const std::uint8_t* source, std::uint8_t* destination);
void WeightedMedianInnerSamples(const std::uint8_t* source, std::uint8_t* destination);
void MinimumInnerSamples(const std::uint8_t* source, std::uint8_t* destination);
void MaximumInnerSamples(const std::uint8_t* source, std::uint8_t* destination);
void MeanInnerSamples(const std::uint8_t* source, std::uint8_t* destination);

// Copies rows 0 and 2047 and columns 0 and 2047 of source into destination.
inline void CopyBorder(const std::uint8_t* source, std::uint8_t* destination) {
  constexpr std::size_t side = kPlaneSide;
  constexpr std::size_t lastRow = (side - 1) * side;
  std::memcpy(destination, source, side);
  std::memcpy(destination + lastRow, source + lastRow, side);
  for (std::size_t row = side; row < lastRow; row += side) {
    destination[row] = source[row];
    destination[row + side - 1] = source[row + side - 1];
  }
}

// The mean's division: (sum * kNinthMultiplier) >> 16 equals sum / 9 for every window sum
// 0..2295, since 9 x 7282 exceeds 65536 by 2 and 2295 x 2 / 589824 stays below 1/9.
inline constexpr std::uint32_t kNinthMultiplier = 7282;
inline constexpr std::uint32_t kLargestWindowSum = 9 * 255;

constexpr std::uint8_t DivideSumByNine(std::uint32_t sum) {
  return static_cast<std::uint8_t>((sum * kNinthMultiplier) >> 16);
}

constexpr bool DivisionByNineIsExact() {
  for (std::uint32_t sum = 0; sum <= kLargestWindowSum; ++sum) {
    if (DivideSumByNine(sum) != sum / 9) return false;
  }
  return true;
}
static_assert(DivisionByNineIsExact());

}  // namespace zandrel
