// The rows of a computation are shared out in units of whole block rows of the grid band (at
// least 64 rows): each unit is computed by one thread, which keeps a dataset of each band open
// for all its units (a GDAL dataset serves one thread), so that blocks decoded for a unit stay in
// that dataset's cache while the unit reads on. A band other than the grid's gives each grid
// pixel k its pixel floor(origin + ((k + 0.5) - gridOrigin) x span / gridSpan), the pixel under
// the grid pixel's centre, along each axis.
#include "scene/gdal/grid_computation.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "kernels/parallel_tasks.h"
#include "kernels/plane.h"
#include "kernels/plane_footprints.h"
#include "kernels/vector_clones.h"
#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/safe_open.h"

namespace zandrel::gdal {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A unit is at least this many rows, and rows are read this many at a time within it (fewer
// reads through GDAL's block cache, whose lock the threads share).
constexpr long long kLeastUnitRows = 64;
constexpr long long kRowsAtOnce = 128;

long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Grid pixel k to band pixel along one axis.
struct AxisCarry {
  bool same = true;
  double origin = 0, gridOrigin = 0, span = 1, gridSpan = 1;
  long long operator()(long long k) const {
    if (same) return k;
    return static_cast<long long>(std::floor(origin + ((static_cast<double>(k) + 0.5) - gridOrigin) * span / gridSpan));
  }
};

struct BandCarry {
  AxisCarry columns, rows;
};

std::vector<BandCarry> CarriesOf(const GridComputation& computation) {
  const SourceWindow& g = computation.bands[computation.grid].window;
  std::vector<BandCarry> carries;
  for (const GridBand& band : computation.bands) {
    const SourceWindow& w = band.window;
    BandCarry carry;
    carry.columns = {w.x == g.x && w.width == g.width, w.x, g.x, w.width, g.width};
    carry.rows = {w.y == g.y && w.height == g.height, w.y, g.y, w.height, g.height};
    carries.push_back(carry);
  }
  return carries;
}

// What one run computes: which grid rows (sorted), over which grid columns.
struct RowPlan {
  std::vector<long long> rows;
  long long firstColumn = 0, endColumn = 0;
};

// The runs of rows that make the units, as index ranges into plan.rows.
std::vector<std::pair<std::size_t, std::size_t>> UnitsOf(const RowPlan& plan, int blockHeight) {
  const long long height = std::max<long long>(blockHeight, 1);
  const long long unitRows = height * ((kLeastUnitRows + height - 1) / height);
  std::vector<std::pair<std::size_t, std::size_t>> units;
  for (std::size_t i = 0; i < plan.rows.size();) {
    const long long unit = FloorDiv(plan.rows[i], unitRows);
    std::size_t j = i + 1;
    while (j < plan.rows.size() && FloorDiv(plan.rows[j], unitRows) == unit) ++j;
    units.emplace_back(i, j);
    i = j;
  }
  return units;
}

bool IsValidDn(double dn, const GridBand& band) {
  return std::isfinite(dn) && !(band.noData && dn == *band.noData) && !(band.zeroIsFill && dn == 0);
}

// The band's DN with the invalid ones not a number, a row at once: written without branches, so
// that it is vector code.
template <typename Sample>
inline void MarkInvalidLoop(const Sample* samples, std::size_t count, bool hasNoData, double noData, bool zeroIsFill,
                            double* dn) {
  const Sample* __restrict in = samples;
  double* __restrict out = dn;
  for (std::size_t i = 0; i < count; ++i) {
    const double v = static_cast<double>(in[i]);
    // v - v is 0 for every finite v, and not a number for the infinities and not-a-numbers.
    const bool valid = v - v == 0.0 && !(hasNoData && v == noData) && !(zeroIsFill && v == 0.0);
    out[i] = valid ? v : kNaN;
  }
}

// Samples of a whole-number type: always finite, and invalid only as the nodata value (where the
// type holds it) or as fill 0. A loop for each case, each a compare and a select.
template <typename Sample>
inline void MarkWholeNumbers(const Sample* samples, std::size_t count, bool hasNoData, double noData, bool zeroIsFill,
                             double* dn) {
  const Sample* __restrict in = samples;
  double* __restrict out = dn;
  const bool holdsNoData = hasNoData && noData >= std::numeric_limits<Sample>::min() &&
                           noData <= std::numeric_limits<Sample>::max() && std::floor(noData) == noData;
  // Compared once converted, which is exact, so that each loop is a compare and a blend of doubles.
  if (holdsNoData && zeroIsFill) {
    for (std::size_t i = 0; i < count; ++i) {
      const double v = static_cast<double>(in[i]);
      out[i] = v == noData || v == 0.0 ? kNaN : v;
    }
  } else if (holdsNoData) {
    for (std::size_t i = 0; i < count; ++i) {
      const double v = static_cast<double>(in[i]);
      out[i] = v == noData ? kNaN : v;
    }
  } else if (zeroIsFill) {
    // Written as a sum (v + 0 is v, v + not a number is not a number), which GCC makes vector code
    // of where it keeps the plain select a branch.
    for (std::size_t i = 0; i < count; ++i) {
      const double v = static_cast<double>(in[i]);
      out[i] = v + (v == 0.0 ? kNaN : 0.0);
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<double>(in[i]);
  }
}

ZANDREL_VECTOR_CLONES void MarkInvalidBytes(const std::uint8_t* samples, std::size_t count, bool hasNoData,
                                            double noData, bool zeroIsFill, double* dn) {
  MarkWholeNumbers(samples, count, hasNoData, noData, zeroIsFill, dn);
}
ZANDREL_VECTOR_CLONES void MarkInvalidUInt16(const std::uint16_t* samples, std::size_t count, bool hasNoData,
                                             double noData, bool zeroIsFill, double* dn) {
  MarkWholeNumbers(samples, count, hasNoData, noData, zeroIsFill, dn);
}
ZANDREL_VECTOR_CLONES void MarkInvalidInt16(const std::int16_t* samples, std::size_t count, bool hasNoData,
                                            double noData, bool zeroIsFill, double* dn) {
  MarkWholeNumbers(samples, count, hasNoData, noData, zeroIsFill, dn);
}
ZANDREL_VECTOR_CLONES void MarkInvalidDoubles(const double* samples, std::size_t count, bool hasNoData, double noData,
                                              bool zeroIsFill, double* dn) {
  MarkInvalidLoop(samples, count, hasNoData, noData, zeroIsFill, dn);
}

// One thread's reading: its datasets, its rule, its buffers.
class RowWorker {
 public:
  RowWorker(const GridComputation& computation, const std::vector<BandCarry>& carries, const RowPlan& plan)
      : computation_(computation), carries_(carries), plan_(plan), datasets_(computation.bands.size()),
        rule_(computation.makeRule()), reads_(computation.bands.size()) {
    const std::size_t columns = static_cast<std::size_t>(plan.endColumn - plan.firstColumn);
    dn_.assign(computation.bands.size(), std::vector<double>(columns));
    out_.resize(columns);
    for (std::size_t j = 0; j < computation.bands.size(); ++j) {
      std::vector<long long>& map = columnOf_.emplace_back(columns);
      for (std::size_t i = 0; i < columns; ++i) map[i] = carries[j].columns(plan.firstColumn + static_cast<long long>(i));
    }
  }

  // Computes rows[first .. end) in order, handing each to use(row, values).
  bool Run(std::size_t first, std::size_t end, const std::function<void(long long, const double*)>& use,
           std::string& reason) {
    for (std::size_t at = first; at < end; at += static_cast<std::size_t>(kRowsAtOnce)) {
      const std::size_t stop = std::min(end, at + static_cast<std::size_t>(kRowsAtOnce));
      for (std::size_t j = 0; j < computation_.bands.size(); ++j)
        if (!ReadBand(j, plan_.rows[at], plan_.rows[stop - 1], reason)) return false;
      for (std::size_t i = at; i < stop; ++i) {
        const long long row = plan_.rows[i];
        std::vector<const double*> rows;
        for (std::size_t j = 0; j < computation_.bands.size(); ++j) {
          Gather(j, row);
          rows.push_back(dn_[j].data());
        }
        rule_->Compute(rows.data(), out_.size(), out_.data());
        use(row, out_.data());
      }
    }
    return true;
  }

 private:
  // The part of band j under grid rows first .. last, all of the run's columns.
  // Read in the band's own type where it is of 8 or 16 bits (a quarter of the memory of double
  // precision to pass through), else in double precision.
  struct Read {
    long long firstRow = 0, rows = 0, firstColumn = 0, columns = 0;
    GDALDataType type = GDT_Float64;
    std::vector<std::uint8_t> samples;
    double At(std::size_t i) const {
      switch (type) {
        case GDT_Byte: return samples[i];
        case GDT_UInt16: return reinterpret_cast<const std::uint16_t*>(samples.data())[i];
        case GDT_Int16: return reinterpret_cast<const std::int16_t*>(samples.data())[i];
        default: return reinterpret_cast<const double*>(samples.data())[i];
      }
    }
  };

  static GDALDataType BufferType(GDALDataType type) {
    return type == GDT_Byte || type == GDT_UInt16 || type == GDT_Int16 ? type : GDT_Float64;
  }

  bool ReadBand(std::size_t j, long long firstGridRow, long long lastGridRow, std::string& reason) {
    const GridBand& band = computation_.bands[j];
    Read& read = reads_[j];
    const long long top = std::max(carries_[j].rows(firstGridRow), 0LL);
    const long long bottom = std::min(carries_[j].rows(lastGridRow), band.grid.height - 1);
    const auto [left, right] = std::minmax_element(columnOf_[j].begin(), columnOf_[j].end());
    read.firstRow = top;
    read.rows = bottom - top + 1;
    read.firstColumn = std::max(*left, 0LL);
    read.columns = std::min(*right, band.grid.width - 1) - read.firstColumn + 1;
    if (read.rows <= 0 || read.columns <= 0) {
      read.rows = read.columns = 0;
      return true;
    }
    if (!datasets_[j]) {
      datasets_[j] = OpenSceneRaster(band.source.chosen, band.source.named, reason);
      if (!datasets_[j]) return false;
    }
    read.type = BufferType(band.type);
    read.samples.resize(static_cast<std::size_t>(read.rows * read.columns) * GDALGetDataTypeSizeBytes(read.type));
    GDALRasterBandH raster = GDALGetRasterBand(datasets_[j].get(), band.source.band);
    if (raster == nullptr ||
        GDALRasterIO(raster, GF_Read, static_cast<int>(read.firstColumn), static_cast<int>(read.firstRow),
                     static_cast<int>(read.columns), static_cast<int>(read.rows), read.samples.data(),
                     static_cast<int>(read.columns), static_cast<int>(read.rows), read.type, 0, 0) != CE_None) {
      reason = QuietGdalErrors::Reason("reading " + band.source.File() + " failed");
      return false;
    }
    return true;
  }

  // Band j's DN along grid row `row`, each valid or not a number.
  void Gather(std::size_t j, long long row) {
    const GridBand& band = computation_.bands[j];
    const Read& read = reads_[j];
    std::vector<double>& dn = dn_[j];
    const long long bandRow = carries_[j].rows(row);
    if (bandRow < read.firstRow || bandRow >= read.firstRow + read.rows) {
      std::fill(dn.begin(), dn.end(), kNaN);
      return;
    }
    const std::size_t rowStart = static_cast<std::size_t>((bandRow - read.firstRow) * read.columns);
    const std::vector<long long>& columnOf = columnOf_[j];
    // The grid's own band, or one on the same grid, read across every column of the row.
    if (carries_[j].columns.same && !columnOf.empty() && columnOf.front() == read.firstColumn &&
        static_cast<long long>(dn.size()) == read.columns) {
      const std::uint8_t* bytes = read.samples.data();
      const bool hasNoData = band.noData.has_value();
      const double noData = hasNoData ? *band.noData : 0.0;
      const std::size_t n = dn.size();
      switch (read.type) {
        case GDT_Byte: MarkInvalidBytes(bytes + rowStart, n, hasNoData, noData, band.zeroIsFill, dn.data()); return;
        case GDT_UInt16:
          MarkInvalidUInt16(reinterpret_cast<const std::uint16_t*>(bytes) + rowStart, n, hasNoData, noData,
                            band.zeroIsFill, dn.data());
          return;
        case GDT_Int16:
          MarkInvalidInt16(reinterpret_cast<const std::int16_t*>(bytes) + rowStart, n, hasNoData, noData, band.zeroIsFill,
                           dn.data());
          return;
        default:
          MarkInvalidDoubles(reinterpret_cast<const double*>(bytes) + rowStart, n, hasNoData, noData, band.zeroIsFill,
                             dn.data());
          return;
      }
    }
    for (std::size_t i = 0; i < dn.size(); ++i) {
      const long long column = columnOf[i] - read.firstColumn;
      const double value = column >= 0 && column < read.columns ? read.At(rowStart + static_cast<std::size_t>(column)) : kNaN;
      dn[i] = IsValidDn(value, band) ? value : kNaN;
    }
  }

  const GridComputation& computation_;
  const std::vector<BandCarry>& carries_;
  const RowPlan& plan_;
  std::vector<Dataset> datasets_;
  std::unique_ptr<GridRowRule> rule_;
  std::vector<Read> reads_;
  std::vector<std::vector<long long>> columnOf_;
  std::vector<std::vector<double>> dn_;
  std::vector<double> out_;
};

// The block cache that the workers need: a row of blocks across the run of each band, two
// rows each (a unit's rows may start inside one).
void SizeCacheFor(const GridComputation& computation, const RowPlan& plan, int workers) {
  std::int64_t bytes = 0;
  for (const GridBand& band : computation.bands) {
    const double across = band.window.width * static_cast<double>(plan.endColumn - plan.firstColumn) /
                          std::max(computation.bands[computation.grid].window.width, 1.0);
    bytes += 2 * static_cast<std::int64_t>(std::min(across + 1024, static_cast<double>(band.grid.width))) *
             std::max(band.blockHeight, 1) * GDALGetDataTypeSizeBytes(band.type);
  }
  SizeBlockCache(bytes * workers);
}

// Runs the plan's units on the workers; use(unit, row, values) is called by the unit's thread.
bool RunUnits(const GridComputation& computation, const RowPlan& plan,
              const std::vector<std::pair<std::size_t, std::size_t>>& units,
              const std::function<void(std::size_t unit, long long row, const double* values)>& use,
              const GridProgress& progress, std::string& reason) {
  if (units.empty()) return true;
  const std::vector<BandCarry> carries = CarriesOf(computation);
  const int workers = std::clamp(static_cast<int>(units.size()), 1, std::max(1, computation.workers));
  SizeCacheFor(computation, plan, workers);
  std::atomic<std::size_t> next{0}, done{0};
  std::atomic<bool> stopped{false};
  std::mutex failure;
  std::string failedBecause;
  // Workers kept from call to call, the calling thread one of them (kernels/parallel_tasks.h):
  // starting and ending a dozen threads a call cost the calling thread as much as a tenth of the
  // computation, in giving their stacks back.
  RunTasksInParallel(workers, [&](int) {
        const QuietGdalErrors quiet;
        RowWorker worker(computation, carries, plan);
        for (std::size_t u = next++; u < units.size() && !stopped; u = next++) {
          std::string why;
          const bool ran = worker.Run(units[u].first, units[u].second,
                                      [&](long long row, const double* values) { use(u, row, values); }, why);
          if (!ran) {
            const std::lock_guard lock(failure);
            if (failedBecause.empty()) failedBecause = why.empty() ? "reading it failed" : why;
            stopped = true;
          }
          const double fraction = static_cast<double>(++done) / static_cast<double>(units.size());
          if (progress && !progress(fraction)) stopped = true;
        }
      });
  if (!failedBecause.empty()) {
    reason = failedBecause;
    return false;
  }
  if (stopped) {
    reason = "the computation was cancelled";
    return false;
  }
  return true;
}

// A grid row's part of each plane sample of a row: the weighted sum of its valid values and their
// weight, by the columns' footprints (their first and last pixel weighted, the others weighing 1),
// each footprint left to right. Where the plane enlarges the columns, the value under each
// sample's centre, weighing 1.
void RowParts(const PlaneAxis& columns, long long firstColumn, long long endColumn, const double* values, double* sum,
              double* weight) {
  if (columns.reduce) {
    // A pixel without a value (not a number) adds 0 to both.
    for (int c = 0; c < kPlaneSide; ++c) {
      const AxisFootprint& f = columns.footprints[static_cast<std::size_t>(c)];
      const double* v = values + (f.first - firstColumn);
      const long long n = f.end - f.first;
      const bool firstValid = v[0] == v[0];
      double total = firstValid ? f.firstWeight * v[0] : 0.0;
      double weighed = firstValid ? f.firstWeight : 0.0;
      if (n > 1) {
        for (long long k = 1; k < n - 1; ++k) {
          const bool valid = v[k] == v[k];
          total += valid ? v[k] : 0.0;
          weighed += valid ? 1.0 : 0.0;
        }
        const bool lastValid = v[n - 1] == v[n - 1];
        total += lastValid ? f.lastWeight * v[n - 1] : 0.0;
        weighed += lastValid ? f.lastWeight : 0.0;
      }
      sum[c] = total;
      weight[c] = weighed;
    }
    return;
  }
  std::fill(sum, sum + kPlaneSide, 0.0);
  std::fill(weight, weight + kPlaneSide, 0.0);
  for (int c = 0; c < kPlaneSide; ++c) {
    const long long k = columns.pixelOf[static_cast<std::size_t>(c)];
    if (k < firstColumn || k >= endColumn) continue;
    const double v = values[k - firstColumn];
    if (std::isnan(v)) continue;
    sum[c] = v;
    weight[c] = 1;
  }
}

// A plane row's sums over some of its grid rows.
struct PlaneRowSums {
  int row = -1;
  std::vector<double> sum = std::vector<double>(kPlaneSide), weight = std::vector<double>(kPlaneSide);
  void Open(int planeRow) {
    row = planeRow;
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(weight.begin(), weight.end(), 0.0);
  }
  // Adds a grid row's parts, weighing `rowWeight`.
  void Add(double rowWeight, const double* partSum, const double* partWeight) {
    for (int c = 0; c < kPlaneSide; ++c) {
      sum[c] += rowWeight * partSum[c];
      weight[c] += rowWeight * partWeight[c];
    }
  }
};

// The plane rows a grid row lies under when the plane reduces the rows: one, or two where it
// is the last of one footprint and the first of the next, each with its weight there.
struct GridRowUse {
  int count = 0;
  int planeRow[2] = {0, 0};
  double weight[2] = {0, 0};
};

std::vector<GridRowUse> UsesOf(const PlaneAxis& rows) {
  std::vector<GridRowUse> uses(static_cast<std::size_t>(rows.end - rows.first));
  for (int p = 0; p < kPlaneSide; ++p) {
    const AxisFootprint& f = rows.footprints[static_cast<std::size_t>(p)];
    for (long long k = f.first; k < f.end; ++k) {
      GridRowUse& use = uses[static_cast<std::size_t>(k - rows.first)];
      if (use.count == 2) continue;  // a footprint is at least a pixel long: never
      use.planeRow[use.count] = p;
      use.weight[use.count] = k == f.first ? f.firstWeight : k == f.end - 1 ? f.lastWeight : 1.0;
      ++use.count;
    }
  }
  return uses;
}

}  // namespace

std::optional<GridBand> InspectGridBand(const SourceBand& source, std::string& reason) {
  const Dataset dataset = OpenSceneRaster(source.chosen, source.named, reason);
  if (!dataset) return std::nullopt;
  if (source.band < 1 || source.band > GDALGetRasterCount(dataset.get())) {
    reason = "it has no band " + std::to_string(source.band);
    return std::nullopt;
  }
  GDALRasterBandH raster = GDALGetRasterBand(dataset.get(), source.band);
  GridBand band;
  band.source = source;
  band.grid.width = GDALGetRasterXSize(dataset.get());
  band.grid.height = GDALGetRasterYSize(dataset.get());
  band.grid.georeferenced = GDALGetGeoTransform(dataset.get(), band.grid.geoTransform.data()) == CE_None;
  band.type = GDALGetRasterDataType(raster);
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(raster, &hasNoData);
  if (hasNoData) band.noData = noData;
  band.zeroIsFill = source.zeroIsFill && band.type != GDT_Byte;
  int blockWidth = 1;
  GDALGetBlockSize(raster, &blockWidth, &band.blockHeight);
  if (GDALDataTypeIsComplex(band.type)) {
    reason = "it holds complex samples";
    return std::nullopt;
  }
  if (std::optional<std::string> problem = GridProblem(band.grid)) {
    reason = *problem;
    return std::nullopt;
  }
  return band;
}

GridExtent ExtentOf(const SourceWindow& window) {
  GridExtent extent;
  extent.firstColumn = static_cast<long long>(std::ceil(window.x - 0.5));
  extent.endColumn = static_cast<long long>(std::ceil(window.x + window.width - 0.5));
  extent.firstRow = static_cast<long long>(std::ceil(window.y - 0.5));
  extent.endRow = static_cast<long long>(std::ceil(window.y + window.height - 0.5));
  return extent;
}

bool ReduceOntoPlane(const GridComputation& computation, const PlaneRowSink& sink, const GridProgress& progress,
                     std::string& reason) {
  const GridBand& grid = computation.bands[computation.grid];
  const PlaneAxis columns = MapPlaneAxis(grid.window.x, grid.window.width);
  const PlaneAxis rows = MapPlaneAxis(grid.window.y, grid.window.height);
  RowPlan plan;
  if (columns.reduce) {
    plan.firstColumn = columns.first;
    plan.endColumn = columns.end;
  } else {
    const auto [low, high] = std::minmax_element(columns.pixelOf.begin(), columns.pixelOf.end());
    plan.firstColumn = *low;
    plan.endColumn = *high + 1;
  }
  // The plane rows each grid row serves when enlarging.
  std::map<long long, std::vector<int>> planeRowsOf;
  if (rows.reduce) {
    for (long long k = rows.first; k < rows.end; ++k) plan.rows.push_back(k);
  } else {
    for (int p = 0; p < kPlaneSide; ++p) planeRowsOf[rows.pixelOf[static_cast<std::size_t>(p)]].push_back(p);
    for (const auto& [row, planeRows] : planeRowsOf) plan.rows.push_back(row);
  }
  const std::vector<std::pair<std::size_t, std::size_t>> units = UnitsOf(plan, grid.blockHeight);
  // Reducing rows: a plane row whose grid rows all lie in one unit is summed there, row after row;
  // the other plane rows' sums over each unit's part of their rows are kept and added up in unit
  // order once every unit is done, so that the sums do not depend on which thread ends first.
  const std::vector<GridRowUse> uses = rows.reduce ? UsesOf(rows) : std::vector<GridRowUse>{};
  std::vector<int> unitOfFirst(kPlaneSide, -1), unitOfLast(kPlaneSide, -1);
  std::vector<long long> lastRowOfUnit(units.size());
  for (std::size_t u = 0; u < units.size(); ++u) {
    lastRowOfUnit[u] = plan.rows[units[u].second - 1];
    if (!rows.reduce) continue;
    for (std::size_t i = units[u].first; i < units[u].second; ++i) {
      const GridRowUse& use = uses[static_cast<std::size_t>(plan.rows[i] - rows.first)];
      for (int n = 0; n < use.count; ++n) {
        const int p = use.planeRow[n];
        if (unitOfFirst[p] < 0) unitOfFirst[p] = static_cast<int>(u);
        unitOfLast[p] = static_cast<int>(u);
      }
    }
  }
  // Each unit's plane rows being summed (at most two at once: a grid row under two plane rows
  // adds to both), and its parts of the rows it shares with another unit.
  struct UnitSums {
    PlaneRowSums open[2];
    std::vector<PlaneRowSums> shared;
  };
  std::vector<UnitSums> unitSums(units.size());
  const auto use = [&](std::size_t unit, long long row, const double* values) {
    thread_local std::vector<double> sum(kPlaneSide), weight(kPlaneSide);
    RowParts(columns, plan.firstColumn, plan.endColumn, values, sum.data(), weight.data());
    if (!rows.reduce) {
      for (int p : planeRowsOf.at(row)) sink(p, sum.data(), weight.data());
      return;
    }
    UnitSums& mine = unitSums[unit];
    const GridRowUse& serves = uses[static_cast<std::size_t>(row - rows.first)];
    for (int n = 0; n < serves.count; ++n) {
      const int p = serves.planeRow[n];
      PlaneRowSums* sums = mine.open[0].row == p ? &mine.open[0] : mine.open[1].row == p ? &mine.open[1] : nullptr;
      if (sums == nullptr) {
        sums = mine.open[0].row < 0 ? &mine.open[0] : &mine.open[1];
        sums->Open(p);
      }
      sums->Add(serves.weight[n], sum.data(), weight.data());
    }
    // A plane row ends at its last grid row, or at the unit's last one.
    const bool unitEnds = row == lastRowOfUnit[unit];
    for (PlaneRowSums& sums : mine.open) {
      if (sums.row < 0) continue;
      const int p = sums.row;
      if (!unitEnds && row != rows.footprints[static_cast<std::size_t>(p)].end - 1) continue;
      if (unitOfFirst[p] == unitOfLast[p]) sink(p, sums.sum.data(), sums.weight.data());
      else mine.shared.push_back(sums);
      sums.row = -1;
    }
  };
  if (!RunUnits(computation, plan, units, use, progress, reason)) return false;
  // The rows shared by units: their parts in unit order.
  std::map<int, PlaneRowSums> shared;
  for (const UnitSums& unit : unitSums)
    for (const PlaneRowSums& part : unit.shared) {
      auto [at, added] = shared.try_emplace(part.row);
      if (added) at->second.Open(part.row);
      at->second.Add(1.0, part.sum.data(), part.weight.data());
    }
  for (const auto& [p, sums] : shared) sink(p, sums.sum.data(), sums.weight.data());
  return true;
}

bool ComputeGridRows(const GridComputation& computation, const GridRowSink& sink, const GridProgress& progress,
                     std::string& reason) {
  const GridBand& grid = computation.bands[computation.grid];
  const GridExtent extent = ExtentOf(grid.window);
  RowPlan plan;
  plan.firstColumn = extent.firstColumn;
  plan.endColumn = extent.endColumn;
  for (long long row = extent.firstRow; row < extent.endRow; ++row) plan.rows.push_back(row);
  const std::vector<std::pair<std::size_t, std::size_t>> units = UnitsOf(plan, grid.blockHeight);
  std::mutex failure;
  std::string sinkFailed;
  std::atomic<bool> failed{false};
  const auto use = [&](std::size_t, long long row, const double* values) {
    if (failed) return;
    std::string why;
    if (!sink(row - extent.firstRow, values, why)) {
      const std::lock_guard lock(failure);
      if (sinkFailed.empty()) sinkFailed = why;
      failed = true;
    }
  };
  const GridProgress stopOnFailure = [&](double fraction) { return !failed && (!progress || progress(fraction)); };
  const bool ran = RunUnits(computation, plan, units, use, stopOnFailure, reason);
  if (failed) {
    reason = sinkFailed;
    return false;
  }
  return ran;
}

GridPointReader::GridPointReader(GridComputation computation) : computation_(std::move(computation)) {}

std::optional<double> GridPointReader::ValueAt(long long column, long long row) {
  const std::lock_guard lock(mutex_);
  const QuietGdalErrors quiet;
  if (failed_) return std::nullopt;
  if (!opened_) {
    for (const GridBand& band : computation_.bands) {
      std::string reason;
      datasets_.push_back(OpenSceneRaster(band.source.chosen, band.source.named, reason));
      if (!datasets_.back()) failed_ = true;
    }
    rule_ = computation_.makeRule();
    opened_ = true;
    if (failed_) return std::nullopt;
  }
  const std::vector<BandCarry> carries = CarriesOf(computation_);
  std::vector<double> dn(computation_.bands.size(), kNaN);
  std::vector<const double*> rows;
  for (std::size_t j = 0; j < computation_.bands.size(); ++j) {
    const GridBand& band = computation_.bands[j];
    const long long x = carries[j].columns(column), y = carries[j].rows(row);
    double sample = kNaN;
    if (x >= 0 && y >= 0 && x < band.grid.width && y < band.grid.height &&
        GDALRasterIO(GDALGetRasterBand(datasets_[j].get(), band.source.band), GF_Read, static_cast<int>(x),
                     static_cast<int>(y), 1, 1, &sample, 1, 1, GDT_Float64, 0, 0) == CE_None &&
        IsValidDn(sample, band))
      dn[j] = sample;
    rows.push_back(&dn[j]);
  }
  double value = kNaN;
  rule_->Compute(rows.data(), 1, &value);
  if (std::isnan(value)) return std::nullopt;
  return value;
}

}  // namespace zandrel::gdal
