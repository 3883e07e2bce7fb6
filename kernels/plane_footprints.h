// Which source pixels a plane sample stands for, along one axis, when a window of a source grid
// (an origin and a span, in the grid's pixels) is brought to the plane's 2048 samples: the load's
// rule, GDAL's resampling.
//   - Reducing (a span wider than 2048 pixels): GDAL's average. With r = span / 2048, sample j
//     covers [origin + j r, origin + (j + 1) r); its source pixels are floor(origin + j r) to
//     ceil(origin + (j + 1) r) - 1 (within 1e-8 of a whole pixel counting as on it, as GDAL
//     takes them), the first weighing the part of it covered, 1 - frac(origin + j r), the last
//     1 - (ceil(origin + (j + 1) r) - (origin + (j + 1) r)), the others 1, a single one 1. A
//     pixel shared by two samples weighs, in both together, 1. Along two axes a pixel's weight
//     is its column's weight times its row's.
//   - Enlarging (a span of 2048 pixels or less, where 2048 whole pixels are a copy): GDAL's
//     nearest; sample c takes the pixel that holds its centre, floor(origin + (c + 0.5) span / 2048).
// For a window of whole pixels every weight is a whole number of 2048ths (r is), exact in double.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zandrel {

// The pixels under one plane sample along one axis: [first, end), the first and the last one's
// weight (the others weigh 1; a single pixel weighs 1).
struct AxisFootprint {
  long long first = 0, end = 0;
  double firstWeight = 1, lastWeight = 1;
};

struct PlaneAxis {
  bool reduce = false;
  // Reducing: the 2048 samples' footprints, in the grid's pixels; together [first, end).
  std::vector<AxisFootprint> footprints;
  long long first = 0, end = 0;
  // Enlarging: the pixel each of the 2048 samples shows (it may lie off the grid).
  std::vector<long long> pixelOf;
};

PlaneAxis MapPlaneAxis(double origin, double span);

// A weight of 1, in the 2048ths that the weights of a window of whole pixels are counted in.
inline constexpr std::int32_t kWholeWeight = 2048;

// The average's footprints of a window of whole pixels (size >= 2048; 2048, a copy, gives each
// sample its pixel), counted from the window's start, their weights in 2048ths: the footprints of
// MapPlaneAxis(0, size) in the form in which sums of whole numbers are taken exactly.
struct Footprint {
  int first = 0;
  int end = 0;
  std::int32_t firstWeight = kWholeWeight;
  std::int32_t lastWeight = kWholeWeight;
  // The weight of pixel p of the footprint.
  std::int32_t WeightOf(int p) const {
    return p == first ? firstWeight : p == end - 1 ? lastWeight : kWholeWeight;
  }
};
std::vector<Footprint> PlaneFootprints(int size);

// The rule of a masked sample: more than half of the weight of the pixels under it is masked.
constexpr bool MajorityMasked(double maskedWeight, double weight) { return 2 * maskedWeight > weight; }

}  // namespace zandrel
