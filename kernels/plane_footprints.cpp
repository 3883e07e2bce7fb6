/*
 * Works out, along one axis, which source pixels lie under each plane sample and how much the edge
 * pixels weigh. MapPlaneAxis fills either averaging footprints or one nearest pixel per sample,
 * leaving the other fields at their defaults. PlaneFootprints reuses the averaging from origin 0
 * and converts its weights to integers.
 */
#include "kernels/plane_footprints.h"

#include <algorithm>
#include <cmath>

#include "kernels/plane.h"

namespace zandrel {
namespace {

// How near a whole pixel a footprint's edge counts as on it, as GDAL's average takes it.
constexpr double kEdgeTolerance = 1e-8;

AxisFootprint AverageFootprint(double origin, double ratio, int sample) {
  const double start = origin + sample * ratio, stop = origin + (sample + 1) * ratio;
  AxisFootprint f;
  f.first = static_cast<long long>(std::floor(start + kEdgeTolerance));
  f.end = static_cast<long long>(std::ceil(stop - kEdgeTolerance));
  if (f.end <= f.first) f.end = f.first + 1;
  // With origin 0 and ratio 1.5, sample 1 covers 1.5 to 3: pixels 1 and 2, weighing 0.5 and 1. A
  // single pixel keeps the default weight 1.
  if (f.end - f.first > 1) {
    f.firstWeight = 1 - (start - static_cast<double>(f.first));
    f.lastWeight = 1 - (static_cast<double>(f.end) - stop);
  }
  return f;
}

std::vector<AxisFootprint> AverageFootprints(double origin, double span) {
  const double ratio = span / kPlaneSide;
  std::vector<AxisFootprint> footprints(kPlaneSide);
  for (int j = 0; j < kPlaneSide; ++j) footprints[j] = AverageFootprint(origin, ratio, j);
  return footprints;
}

}  // namespace

PlaneAxis MapPlaneAxis(double origin, double span) {
  PlaneAxis axis;
  axis.reduce = span > kPlaneSide;
  if (!axis.reduce) {
    axis.pixelOf.resize(kPlaneSide);
    // Floor, unlike a plain cast, keeps pixels before the grid negative: origin -1 and span 1024
    // put sample 0 at -0.75, hence pixel -1, not 0.
    for (int c = 0; c < kPlaneSide; ++c)
      axis.pixelOf[c] = static_cast<long long>(std::floor(origin + (c + 0.5) * span / kPlaneSide));
    return axis;
  }
  axis.footprints = AverageFootprints(origin, span);
  // Footprints ascend with the sample index, so the outer two bound them all.
  axis.first = axis.footprints.front().first;
  axis.end = axis.footprints.back().end;
  return axis;
}

std::vector<Footprint> PlaneFootprints(int size) {
  const std::vector<AxisFootprint> average = AverageFootprints(0, size);
  std::vector<Footprint> footprints(kPlaneSide);
  for (int j = 0; j < kPlaneSide; ++j) {
    const AxisFootprint& from = average[j];
    Footprint& f = footprints[j];
    f.first = static_cast<int>(from.first);
    f.end = static_cast<int>(std::min<long long>(from.end, size));
    // Whole numbers of 2048ths: r is one, so are the fractions of its multiples.
    f.firstWeight = static_cast<std::int32_t>(from.firstWeight * kWholeWeight);
    f.lastWeight = static_cast<std::int32_t>(from.lastWeight * kWholeWeight);
  }
  return footprints;
}

}  // namespace zandrel
