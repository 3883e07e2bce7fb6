/*
 * Works out zoom, pan and home windows by arithmetic alone, keeping no state between calls. Zoom
 * and pan convert plane samples to source pixels by the window's size over kPlaneSide, round to
 * whole pixels, and pass the result through Inside, which has the last word on size and corner.
 */
#include "inspect/scene_zoom.h"

#include <algorithm>
#include <cmath>

#include "kernels/plane.h"

namespace zandrel {
namespace {

// If the bounds cross, low wins.
long long Clamp(long long value, long long low, long long high) { return std::max(low, std::min(value, high)); }

// The window of this size and corner, moved inside the band.
SceneWindow Inside(long long x, long long y, long long size, const std::array<long long, 2>& extent) {
  // The size is settled first because the corner's range depends on it. In a band of 100 by 80, a
  // window of 50 asked for at x = 70 moves to x = 50.
  SceneWindow window;
  window.size = Clamp(size, 1, std::min(extent[0], extent[1]));
  window.x = Clamp(x, 0, extent[0] - window.size);
  window.y = Clamp(y, 0, extent[1] - window.size);
  return window;
}

}  // namespace

SceneWindow ZoomedWindow(const SceneWindow& window, const std::array<long long, 2>& extent, double planeX,
                         double planeY, bool in) {
  // Zooming in stops at kSmallestZoomWindow: 12 becomes 8, not 6. A window already smaller, say 5,
  // keeps its size instead of growing.
  const long long largest = std::min(extent[0], extent[1]);
  const long long size = in ? std::max(std::min(kSmallestZoomWindow, window.size), window.size / 2)
                            : std::min(largest, window.size * 2);
  // The source place under the pointer, and its fraction of the window: the same in the new one.
  const double scale = static_cast<double>(window.size) / kPlaneSide;
  const double placeX = static_cast<double>(window.x) + planeX * scale;
  const double placeY = static_cast<double>(window.y) + planeY * scale;
  // Taken from the sizes, not assumed to be 2 or 0.5, since a limit may have changed the step.
  // With x = 1000, size 800 and the place at 1200, halving gives 1200 - 200 * 0.5 = 1100, and the
  // place is still a quarter of the way across. Near the band's edge Inside may shift it.
  const double ratio = static_cast<double>(size) / static_cast<double>(window.size);
  const auto x = static_cast<long long>(std::llround(placeX - (placeX - static_cast<double>(window.x)) * ratio));
  const auto y = static_cast<long long>(std::llround(placeY - (placeY - static_cast<double>(window.y)) * ratio));
  return Inside(x, y, size, extent);
}

// The size stays as it was. A move of less than half a source pixel rounds to nothing.
SceneWindow PannedWindow(const SceneWindow& window, const std::array<long long, 2>& extent, double dx, double dy) {
  const double scale = static_cast<double>(window.size) / kPlaneSide;
  // The content moving right shows what lies left of it.
  return Inside(window.x - std::llround(dx * scale), window.y - std::llround(dy * scale), window.size, extent);
}

SceneWindow WindowInside(long long x, long long y, long long size, const std::array<long long, 2>& extent) {
  return Inside(x, y, size, extent);
}

// A window of 1024 allows 16 pixels; below 192 the slack is 2.
long long ZoomOutSlack(long long size) { return std::max<long long>(2, size / 64); }

// Integer division drops an odd pixel: a band of 105 by 100 starts at x = 2.
SceneWindow HomeWindow(const std::array<long long, 2>& extent) {
  SceneWindow window;
  window.size = std::min(extent[0], extent[1]);
  window.x = (extent[0] - window.size) / 2;
  window.y = (extent[1] - window.size) / 2;
  return window;
}

}  // namespace zandrel
