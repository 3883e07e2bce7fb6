/*
 * Recounts a plane from zero and raises maxCount as a count passes it, so no second pass is
 * needed.
 */
#include "display/histogram.h"

#include "scene/band_plane.h"

namespace zandrel {

void CountPlane(const std::uint8_t* plane, Histogram256& histogram) {
  histogram = Histogram256{};
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    const std::int32_t count = ++histogram.counts[plane[i]];
    if (count > histogram.maxCount) histogram.maxCount = count;
  }
}

}  // namespace zandrel
