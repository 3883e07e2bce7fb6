#include "kernels/plane_footprints.h"

#include <algorithm>
#include <cmath>

#include "kernels/plane.h"

namespace zandrel {

PlaneAxis MapPlaneAxis(double origin, double span) {
  PlaneAxis axis;
  axis.reduce = span >= kPlaneSide;
  if (!axis.reduce) {
    axis.pixelOf.resize(kPlaneSide);
    for (int c = 0; c < kPlaneSide; ++c)
      axis.pixelOf[c] = static_cast<long long>(std::floor(origin + (c + 0.5) * span / kPlaneSide));
    return axis;
  }
  // The pixels whose centres k + 0.5 lie in [origin, origin + span).
  axis.first = static_cast<long long>(std::ceil(origin - 0.5));
  axis.end = static_cast<long long>(std::ceil(origin + span - 0.5));
  axis.sampleOf.resize(static_cast<std::size_t>(std::max(axis.end - axis.first, 0LL)));
  for (long long k = axis.first; k < axis.end; ++k) {
    const double sample = std::floor((static_cast<double>(k) + 0.5 - origin) * kPlaneSide / span);
    axis.sampleOf[static_cast<std::size_t>(k - axis.first)] = static_cast<int>(std::clamp(sample, 0.0, kPlaneSide - 1.0));
  }
  // The samples rise with the pixels: each sample's run starts where the one before ends.
  axis.runStart.assign(kPlaneSide + 1, axis.sampleOf.size());
  for (std::size_t k = axis.sampleOf.size(); k-- > 0;) axis.runStart[static_cast<std::size_t>(axis.sampleOf[k])] = k;
  for (int c = kPlaneSide - 1; c >= 0; --c)
    axis.runStart[c] = std::min(axis.runStart[c], axis.runStart[c + 1]);
  return axis;
}

}  // namespace zandrel
