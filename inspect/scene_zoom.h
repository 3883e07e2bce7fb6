// The view's zoom and pan over a scene's source: each step is a new window (the square of
// --scene-window, in pixels of the finest band) read from the source by the same rules as a load.
// A zoom halves or doubles the window about the place under the pointer, which stays under it; a
// pan moves it by the client pixels the content moves; Home is the whole scene again. A window
// stays inside the band, at least kSmallestZoomWindow pixels across and at most the whole band's
// square.
#pragma once
#include <array>

#include "scene/scene_request.h"

namespace zandrel {

// Past this the planes hold 256 plane samples per source pixel.
inline constexpr long long kSmallestZoomWindow = 8;

// The window about the place of plane sample position (x, y) (0..2048, fractions allowed), in or
// out by 2.
SceneWindow ZoomedWindow(const SceneWindow& window, const std::array<long long, 2>& extent, double planeX,
                         double planeY, bool in);
// The window whose content has moved by (dx, dy) plane samples.
SceneWindow PannedWindow(const SceneWindow& window, const std::array<long long, 2>& extent, double dx, double dy);
// The largest square centred in the band, as a load takes it by default.
SceneWindow HomeWindow(const std::array<long long, 2>& extent);
// The window of this corner and size moved inside the band, its size kept within 1 and the whole
// band's square.
SceneWindow WindowInside(long long x, long long y, long long size, const std::array<long long, 2>& extent);
// How far a zoom out's window may lie from a window read before of its size to show that one
// instead: a zoom in and out about the same place come back to the window they left, whatever
// the rounding of each.
long long ZoomOutSlack(long long size);

}  // namespace zandrel
