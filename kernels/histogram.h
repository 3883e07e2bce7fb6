// Histogram256: the count of every grey value of a plane, with the largest count and the
// count on the plot's horizontal axis, which counting always leaves at 0.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zandrel {

struct Histogram256 {
  std::array<std::int32_t, 256> counts{};
  std::int32_t minCount = 0;
  std::int32_t maxCount = 0;

  std::int32_t& operator[](int grey) { return counts[static_cast<std::size_t>(grey)]; }
  std::int32_t operator[](int grey) const { return counts[static_cast<std::size_t>(grey)]; }
};

// The counts of a part of a plane, before they become a Histogram256.
using SampleCounts = std::array<std::uint32_t, 256>;

// Counts `count` samples, a multiple of 8 and at most 4,194,304, in one pass.
void CountSamples(const std::uint8_t* samples, std::size_t count, SampleCounts& counts);

// Counts the 4,194,304 samples of a plane in one pass.
void CountPlane(const std::uint8_t* plane, Histogram256& histogram);

// The counts of the samples that `excluded` does not mark (nonzero: a masked sample).
void CountPlaneExcluding(const std::uint8_t* plane, const std::uint8_t* excluded, Histogram256& histogram);

// The same counts, the plane cut into parts counted on threads of their own and added up:
// integers, so the counts are those of one pass whatever the number of parts.
void CountPlaneOnThreads(const std::uint8_t* plane, Histogram256& histogram);

}  // namespace zandrel
