/*
 * Places one square on band grids of different pixel sizes by carrying its corners through shared
 * coordinates. GridProblem tests what the other two functions rely on, since they divide by pixel
 * sizes without checking them. PlaceSceneWindow picks the finest grid, fixes the square in its
 * pixels and derives a fractional window on every grid; CarrySceneWindow does the last step for
 * one more grid. Failures come back as values, and no state is kept between calls.
 */
#include "scene/window_placement.h"

#include <algorithm>
#include <cmath>

#include "kernels/plane.h"

namespace zandrel {
namespace {

// Window corners carried between grids land this close to whole pixels when they should.
constexpr double kWholePixelTolerance = 1e-6;

// Removes the rounding left by the divisions: 2.9999999 becomes 3, while 2.9995 stays. A corner at
// -0.0000002 becomes zero and so still counts as inside the grid. Infinity and NaN fail the
// comparison and come back unchanged, so the callers' tests still see them.
double SnapToWhole(double value) {
  const double whole = std::round(value);
  return std::fabs(value - whole) < kWholePixelTolerance ? whole : value;
}

std::string WindowText(const SceneWindow& window) {
  return std::to_string(window.x) + "," + std::to_string(window.y) + "," + std::to_string(window.size);
}

}  // namespace

std::optional<std::string> GridProblem(const BandGrid& grid) {
  if (grid.width < 1 || grid.height < 1) return "it has no samples";
  if (!grid.georeferenced) return std::nullopt;
  const std::array<double, 6>& t = grid.geoTransform;
  // Tested before the rotation terms, because NaN differs from 0 and would otherwise be reported
  // as a rotated grid.
  if (!std::all_of(t.begin(), t.end(), [](double v) { return std::isfinite(v); }))
    return "its geotransform holds a value that is not a finite number";
  if (t[2] != 0 || t[4] != 0) return "its grid is rotated; only north-up grids are read";
  if (t[1] == 0 || t[5] == 0) return "its geotransform has a pixel size of 0";
  return std::nullopt;
}

// Needs at least one grid, and georeferenced grids that GridProblem accepts.
std::variant<PlacedWindow, PlacementError> PlaceSceneWindow(const std::optional<SceneWindow>& requested,
                                                             std::span<const BandGrid> grids) {
  PlacedWindow placed;
  // The strict comparison keeps the first grid on a tie, and also when the pixel widths are all 0
  // for want of georeferencing. Magnitudes are compared because a pixel width may be negative.
  for (std::size_t i = 0; i < grids.size(); ++i)
    if (std::fabs(grids[i].geoTransform[1]) < std::fabs(grids[placed.finest].geoTransform[1])) placed.finest = i;
  const BandGrid& fine = grids[placed.finest];
  SceneWindow& window = placed.square;
  if (requested) {
    window = *requested;
    // Subtracting the offset avoids forming x + size before it is known to fit. A negative offset
    // such as -1 passes here and is refused by the coverage test below.
    if (window.size > fine.width - window.x || window.size > fine.height - window.y)
      return PlacementError{placed.finest, "the window " + WindowText(window) + " lies outside its " +
                                               std::to_string(fine.width) + " x " + std::to_string(fine.height) +
                                               " samples"};
  } else {
    // A 101 x 60 grid gives size 60, x = 41 / 2 = 20 and y = 0.
    window.size = std::min(fine.width, fine.height);
    window.x = (fine.width - window.size) / 2;
    window.y = (fine.height - window.size) / 2;
  }
  // The limit also holds for the default square: a very large grid with no requested window is
  // refused, not cut down.
  if (window.size > kLargestWindowSide)
    return PlacementError{placed.finest, "the window " + WindowText(window) + " is " + std::to_string(window.size) +
                                             " samples across, more than a load reads (" +
                                             std::to_string(kLargestWindowSide) + "): choose a smaller window"};
  const std::array<double, 6>& t = fine.geoTransform;
  const auto x0 = static_cast<double>(window.x), y0 = static_cast<double>(window.y);
  const auto x1 = static_cast<double>(window.x + window.size), y1 = static_cast<double>(window.y + window.size);
  // The window's corners in the source's coordinates (pixels when there is no geotransform).
  const double left = fine.georeferenced ? t[0] + x0 * t[1] : x0;
  const double top = fine.georeferenced ? t[3] + y0 * t[5] : y0;
  const double right = fine.georeferenced ? t[0] + x1 * t[1] : x1;
  const double bottom = fine.georeferenced ? t[3] + y1 * t[5] : y1;
  // Finite geotransform values can still overflow to infinity when multiplied and added.
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
    return PlacementError{placed.finest, "its geotransform places the window beyond any coordinate"};
  for (std::size_t i = 0; i < grids.size(); ++i) {
    const BandGrid& grid = grids[i];
    const std::array<double, 6>& g = grid.geoTransform;
    double a = left, b = right, c = top, d = bottom;
    // Inverts the geotransform of this grid. With a shared origin of 500000, column 100 of a
    // 10-unit grid lies at 501000, which is column 50 of a 20-unit grid; a side of 201 fine pixels
    // becomes 100.5 there.
    if (grid.georeferenced) {
      a = (left - g[0]) / g[1];
      b = (right - g[0]) / g[1];
      c = (top - g[3]) / g[5];
      d = (bottom - g[3]) / g[5];
    }
    // Where two grids have pixel sizes of opposite sign, the carried corners arrive in reverse
    // order, so they are sorted before a width or height is taken.
    const double first = SnapToWhole(std::min(a, b)), last = SnapToWhole(std::max(a, b));
    const double upper = SnapToWhole(std::min(c, d)), lower = SnapToWhole(std::max(c, d));
    if (!std::isfinite(first) || !std::isfinite(last) || !std::isfinite(upper) || !std::isfinite(lower))
      return PlacementError{i, "its geotransform places the window beyond any coordinate"};
    // Written so that a corner that is not a number fails as well.
    const bool covered = first >= 0 && upper >= 0 && last <= static_cast<double>(grid.width) &&
                         lower <= static_cast<double>(grid.height) && last > first && lower > upper;
    if (!covered) return PlacementError{i, "its extent does not cover the window"};
    // One entry is added per grid, the finest included, so that windows[i] belongs to grids[i].
    placed.windows.push_back({first, upper, last - first, lower - upper});
  }
  if (fine.georeferenced) {
    // The plane spans the whole square, so its pixel is the source pixel times this ratio: a
    // square twice kPlaneSide across gives pixels twice as large.
    const double step = static_cast<double>(window.size) / kPlaneSide;
    placed.planeTransform = std::array<double, 6>{left, step * t[1], 0.0, top, 0.0, step * t[5]};
  }
  return placed;
}

// Must use the same arithmetic and snapping as PlaceSceneWindow, or the same square would land
// differently on equal grids.
std::optional<SourceWindow> CarrySceneWindow(const SceneWindow& square, const BandGrid& fine, const BandGrid& other) {
  // The corners as PlaceSceneWindow finds them, whichever grid is the finer.
  const std::array<double, 6>& t = fine.geoTransform;
  const auto x0 = static_cast<double>(square.x), y0 = static_cast<double>(square.y);
  const auto x1 = static_cast<double>(square.x + square.size), y1 = static_cast<double>(square.y + square.size);
  const double left = fine.georeferenced ? t[0] + x0 * t[1] : x0;
  const double top = fine.georeferenced ? t[3] + y0 * t[5] : y0;
  const double right = fine.georeferenced ? t[0] + x1 * t[1] : x1;
  const double bottom = fine.georeferenced ? t[3] + y1 * t[5] : y1;
  const std::array<double, 6>& g = other.geoTransform;
  double a = left, b = right, c = top, d = bottom;
  if (other.georeferenced) {
    a = (left - g[0]) / g[1];
    b = (right - g[0]) / g[1];
    c = (top - g[3]) / g[5];
    d = (bottom - g[3]) / g[5];
  }
  const double first = SnapToWhole(std::min(a, b)), last = SnapToWhole(std::max(a, b));
  const double upper = SnapToWhole(std::min(c, d)), lower = SnapToWhole(std::max(c, d));
  // Touching the far edge is allowed: on a grid 100 wide, a window from 50 to 100 passes and one
  // ending at 100.5 does not. An empty square fails too, as do NaN corners.
  const bool covered = first >= 0 && upper >= 0 && last <= static_cast<double>(other.width) &&
                       lower <= static_cast<double>(other.height) && last > first && lower > upper;
  if (!covered) return std::nullopt;
  return SourceWindow{first, upper, last - first, lower - upper};
}

}  // namespace zandrel
