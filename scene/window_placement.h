// Where the one georeferenced square of a scene load lies on each chosen band. The square is
// given in the pixels of the finest band (the smallest pixel width; the first such band on a
// tie, or the first chosen band when none is georeferenced); by default it is the largest square
// centred in that band, its offset rounded down. Its corners are carried to every other band
// through the geotransforms, which gives a window of fractional pixels there.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "scene/scene_request.h"

namespace zandrel {

// A load reads at most this many samples across (wider than any single satellite scene:
// Landsat 7,800, Sentinel-2 10,980), so that no file can make it read for hours.
inline constexpr long long kLargestWindowSide = 65536;

// What a load knows of a band's grid.
struct BandGrid {
  long long width = 0;
  long long height = 0;
  bool georeferenced = false;
  // x = t[0] + column * t[1] + row * t[2], y = t[3] + column * t[4] + row * t[5]
  std::array<double, 6> geoTransform{};
};

// Whether a grid can be placed: its geotransform finite, north-up and of a pixel size other
// than 0; the reason when not.
std::optional<std::string> GridProblem(const BandGrid& grid);

// The part of a band that the window covers, in its own pixels.
struct SourceWindow {
  double x = 0, y = 0, width = 0, height = 0;
};

struct PlacedWindow {
  std::size_t finest = 0;  // the band whose pixels the square is in
  SceneWindow square;
  std::vector<SourceWindow> windows;  // one per band, in the grids' order
  // The plane's georeferencing: the square's corner and its pixels over the plane's side.
  std::optional<std::array<double, 6>> planeTransform;
};

// Why the window cannot be placed, and the band concerned.
struct PlacementError {
  std::size_t band = 0;
  std::string reason;
};

// The grids are those of the chosen bands, all georeferenced or none, in one coordinate system.
std::variant<PlacedWindow, PlacementError> PlaceSceneWindow(const std::optional<SceneWindow>& requested,
                                                             std::span<const BandGrid> grids);

// The square (in fine's pixels) carried onto another grid of the same coordinate system, as
// PlaceSceneWindow carries it onto each band; nothing where that grid does not cover it.
std::optional<SourceWindow> CarrySceneWindow(const SceneWindow& square, const BandGrid& fine, const BandGrid& other);

}  // namespace zandrel
