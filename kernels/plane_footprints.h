// Which source pixels a plane sample stands for, along one axis, when a window of a source grid
// (a fractional origin and span, in the grid's pixels) is shown on the plane's 2048 samples:
//   - reducing (span of 2048 pixels or more): sample c holds the pixels whose centres lie in
//     [origin + c x span / 2048, origin + (c + 1) x span / 2048); every pixel whose centre lies
//     in the window belongs to exactly one sample, found as floor((k + 0.5 - origin) x 2048 / span);
//   - enlarging (a span under 2048 pixels): sample c shows the pixel that holds its centre,
//     floor(origin + (c + 0.5) x span / 2048), as the readout finds it.
// A sample's value is then the mean of its pixels' valid values, or that one pixel's value; a
// sample is masked when more than half of its pixels are (MajorityMasked).
#pragma once
#include <vector>

namespace zandrel {

struct PlaneAxis {
  bool reduce = false;
  // Reducing: the pixels first .. end - 1 have their centres in the window; sampleOf[k - first]
  // is the sample pixel k belongs to.
  long long first = 0, end = 0;
  std::vector<int> sampleOf;
  // Reducing: sample c's pixels are first + runStart[c] .. first + runStart[c + 1] - 1.
  std::vector<std::size_t> runStart;
  // Enlarging: the pixel each of the 2048 samples shows (it may lie off the grid).
  std::vector<long long> pixelOf;
};

PlaneAxis MapPlaneAxis(double origin, double span);

// The rule of a masked sample: more than half of the pixels under it are masked.
constexpr bool MajorityMasked(long long masked, long long total) { return 2 * masked > total; }

}  // namespace zandrel
