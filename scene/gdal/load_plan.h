// The first pass of a scene load, on the calling thread: the bands chosen, each opened to learn
// its grid (size, geotransform, coordinate system, type), and the one georeferenced window
// placed on them all. What remains is reading, one plane per thread.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "scene/gdal/band_choice.h"
#include "scene/gdal/band_reader.h"
#include "scene/scene_import.h"
#include "scene/window_placement.h"

namespace zandrel::gdal {

// What the first pass learns of a band.
struct InspectedBand {
  BandGrid grid;
  std::string coordinateSystem;
  GDALDataType type = GDT_Unknown;
  int blockWidth = 1, blockHeight = 1;  // the band's blocks (tiles or strips)
  std::optional<double> noData;
};

struct LoadPlan {
  SourceChoice choice;
  std::vector<PlaneJob> jobs;         // one per chosen plane, its window placed
  std::vector<InspectedBand> bands;   // in the jobs' order
  PlacedWindow placed;
};

// The plan, or why the request cannot be loaded. StartGdal() must have run.
std::variant<LoadPlan, SceneLoadError> PlanLoad(const SceneRequest& request);

// The block cache that reading the plan's bands at once, each in `parts` parts, needs so that no
// block is decoded twice: every band's blocks across its window, two rows of them for each part
// (a resampling chunk may span a block boundary), in bytes.
std::int64_t BlockCacheBytes(const LoadPlan& plan, int parts);

}  // namespace zandrel::gdal
