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
  int fileBands = 1;  // the bands of its file
  RasterCost cost;    // what reading it takes beside its samples
};

struct LoadPlan {
  SourceChoice choice;
  std::vector<PlaneJob> jobs;         // one per chosen plane, its window placed
  std::vector<InspectedBand> bands;   // in the jobs' order
  PlacedWindow placed;
};

// The plan, or why the request cannot be loaded. StartGdal() must have run.
std::variant<LoadPlan, SceneLoadError> PlanLoad(const SceneRequest& request);

// The memory of a load beyond the program's own stays under 1 GiB: GDAL's block cache (at most
// 256 MiB, gdal_setup.h), the planes (the load's and the document's), GDAL's opens for the readout,
// and the readers at once, whose share is this; a load reads with fewer readers at once, down to
// one, to stay within it, and refuses a band that one reader alone could not read within it.
inline constexpr std::int64_t kReadersMemoryBytes = std::int64_t{384} << 20;

// What one reader of the plan's band i holds while it reads a part of `rows` plane rows: its
// open of the files, the blocks being decoded, the buffers of a derived band's sources, GDAL's
// working buffers, and the plane's resampled samples (`sampleBytes`).
std::int64_t ReaderBytes(const LoadPlan& plan, std::size_t i, int rows, std::int64_t sampleBytes);

// The block cache that `readersAtOnce` readers of the plan's bands, each band in `parts` parts,
// need so that few blocks are decoded twice: a reader's blocks across its window, a few rows of
// them (a resampling chunk spans more than one, and the nodata mask reads them again), in bytes.
std::int64_t BlockCacheBytes(const LoadPlan& plan, int parts, int readersAtOnce);

}  // namespace zandrel::gdal
