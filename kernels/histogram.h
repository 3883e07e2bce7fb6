// Histogram256: the count of every grey value of a plane, with the largest count and the
// count on the plot's horizontal axis, which counting always leaves at 0.
#pragma once
#include <array>
#include <cstdint>

namespace zandrel {

struct Histogram256 {
  std::array<std::int32_t, 256> counts{};
  std::int32_t minCount = 0;
  std::int32_t maxCount = 0;

  std::int32_t& operator[](int grey) { return counts[static_cast<std::size_t>(grey)]; }
  std::int32_t operator[](int grey) const { return counts[static_cast<std::size_t>(grey)]; }
};

// Counts the 4,194,304 samples of a plane in one pass.
void CountPlane(const std::uint8_t* plane, Histogram256& histogram);

}  // namespace zandrel
