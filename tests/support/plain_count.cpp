/*
 * Counts a plane's grey values sample by sample and compares two histograms field by field.
 */
#include "tests/support/plain_count.h"

#include "kernels/plane.h"

namespace zandrel::testing {

Histogram256 PlainCount(const std::uint8_t* plane) {
  Histogram256 histogram;
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    const int grey = plane[i];
    histogram[grey] += 1;
    // Counts only grow, so checking the entry just raised keeps maxCount right.
    if (histogram[grey] > histogram.maxCount) histogram.maxCount = histogram[grey];
  }
  return histogram;
}

bool SameCounts(const Histogram256& a, const Histogram256& b) {
  return a.counts == b.counts && a.maxCount == b.maxCount && a.minCount == b.minCount;
}

}  // namespace zandrel::testing
