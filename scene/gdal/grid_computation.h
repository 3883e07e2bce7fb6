// A computation over the pixels of a grid, the grid of one of the bands it reads, over the load's
// square: each grid pixel takes, from every band, the DN of that band's pixel under the grid
// pixel's centre (nothing: not a number, where that is nodata, fill or off the band), and a rule
// makes one value of them (not a number where there is none). The values go to the plane by the
// load's rule (kernels/plane_footprints.h: GDAL's average with its weights, or the nearest pixel
// where the plane enlarges), or row by row to a writer. Rows are read in units of
// whole block rows of the grid band, a thread and a dataset per band each, so that no block is
// decoded twice but where a plane row's pixels straddle two units.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "scene/gdal/band_choice.h"
#include "scene/gdal/gdal_handles.h"
#include "scene/window_placement.h"

namespace zandrel::gdal {

struct GridBand {
  SourceBand source;
  BandGrid grid;
  GDALDataType type = GDT_Unknown;
  std::optional<double> noData;
  bool zeroIsFill = false;  // DN 0 is fill (a Landsat or Sentinel-2 band of any type but Byte)
  int blockHeight = 1;
  SourceWindow window;  // the load's square on its own pixels
};

// Opens and inspects a band for a grid computation: its grid, type, nodata and blocks; the reason
// where it cannot be read. The window is left to the caller.
std::optional<GridBand> InspectGridBand(const SourceBand& source, std::string& reason);

// One grid row's values from the bands' DN along it: dn[j][i] is band j's DN at the row's i-th
// pixel. A rule serves one thread.
class GridRowRule {
 public:
  virtual ~GridRowRule() = default;
  virtual void Compute(const double* const* dn, std::size_t count, double* out) = 0;
};

struct GridComputation {
  std::vector<GridBand> bands;
  std::size_t grid = 0;  // the band whose pixels are the grid
  std::function<std::unique_ptr<GridRowRule>()> makeRule;
  int workers = 1;  // the most threads it runs on: the request's readers
};

// The grid pixels whose centres lie in the square: columns first .. end - 1, rows likewise.
struct GridExtent {
  long long firstColumn = 0, endColumn = 0, firstRow = 0, endRow = 0;
};
GridExtent ExtentOf(const SourceWindow& window);

// Called with the part done (0 to 1); false stops the computation.
using GridProgress = std::function<bool(double)>;

// Each plane row once, from any thread: per sample of the row, the weighted sum of the valid
// values under it and their weight, by the load's footprints (kernels/plane_footprints.h): each
// grid row's part summed along the columns' footprints, then the rows' parts, each times its
// row's weight, added top to bottom (a row shared by two units' work: each unit's part added in
// unit order). Where the plane enlarges, the value under the sample's centre, weighing 1.
using PlaneRowSink = std::function<void(int row, const double* sum, const double* weight)>;

// The plane's rows to sink; false with the reason (a band that cannot be read, or stopped).
bool ReduceOntoPlane(const GridComputation& computation, const PlaneRowSink& sink, const GridProgress& progress,
                     std::string& reason);

// Every row of the extent, each handed once to sink(row offset from the extent's first row,
// values of its columns), from several threads at once; false with the reason. sink may stop it
// by giving false (and a reason).
using GridRowSink = std::function<bool(long long row, const double* values, std::string& reason)>;
bool ComputeGridRows(const GridComputation& computation, const GridRowSink& sink, const GridProgress& progress,
                     std::string& reason);

// Reads the value at single grid pixels, keeping the bands open: the readout's.
class GridPointReader {
 public:
  explicit GridPointReader(GridComputation computation);
  // The value at a grid pixel; nothing where it has none. From any thread, one at a time.
  std::optional<double> ValueAt(long long column, long long row);
  const GridComputation& Computation() const { return computation_; }

 private:
  GridComputation computation_;
  std::mutex mutex_;
  std::vector<Dataset> datasets_;
  std::unique_ptr<GridRowRule> rule_;
  bool opened_ = false, failed_ = false;
};

}  // namespace zandrel::gdal
