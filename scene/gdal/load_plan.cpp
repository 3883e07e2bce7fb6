// The first pass of a load; see load_plan.h.
#include "scene/gdal/load_plan.h"

#include <ogr_srs_api.h>

#include <algorithm>

namespace zandrel::gdal {
namespace {

// `bandCount` is the number of bands in the file, so a message gives the band's number only where
// the file holds more than one to tell apart.
std::string BandLabel(const SourceBand& source, int bandCount) {
  return bandCount > 1 ? "its band " + std::to_string(source.band) : "its band";
}

std::optional<SceneLoadError> InspectBand(const SourceBand& source, InspectedBand& inspected) {
  std::string reason;
  const SceneFileScope scope(source.chosen);
  const Dataset dataset = OpenSceneRaster(source.chosen, source.named, reason, &inspected.cost);
  if (!dataset) return SceneLoadError{source.File(), reason};
  if (GDALGetRasterCount(dataset.get()) < 1) return SceneLoadError{source.File(), "it holds no raster band"};
  if (source.band > GDALGetRasterCount(dataset.get()))
    return SceneLoadError{source.File(), "it has no band " + std::to_string(source.band)};
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), source.band);
  BandGrid& grid = inspected.grid;
  grid.width = GDALGetRasterXSize(dataset.get());
  grid.height = GDALGetRasterYSize(dataset.get());
  inspected.type = GDALGetRasterDataType(band);
  inspected.fileBands = GDALGetRasterCount(dataset.get());
  GDALGetBlockSize(band, &inspected.blockWidth, &inspected.blockHeight);
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  if (hasNoData) inspected.noData = noData;
  grid.georeferenced = GDALGetGeoTransform(dataset.get(), grid.geoTransform.data()) == CE_None;
  const char* wkt = GDALGetProjectionRef(dataset.get());
  inspected.coordinateSystem = wkt != nullptr ? wkt : "";
  if (GDALDataTypeIsComplex(inspected.type))
    return SceneLoadError{source.File(), BandLabel(source, GDALGetRasterCount(dataset.get())) +
                                             " holds complex samples, which have no grey value"};
  if (std::optional<std::string> problem = GridProblem(grid)) return SceneLoadError{source.File(), *problem};
  return std::nullopt;
}

// Equal texts, two empty ones included, need no parsing. Otherwise OGR compares the systems, since
// one system can be written as different WKT; a text that it cannot parse counts as different.
bool SameCoordinateSystem(const std::string& a, const std::string& b) {
  if (a == b) return true;
  if (a.empty() || b.empty()) return false;
  OGRSpatialReferenceH first = OSRNewSpatialReference(a.c_str());
  OGRSpatialReferenceH second = OSRNewSpatialReference(b.c_str());
  const bool same = first != nullptr && second != nullptr && OSRIsSame(first, second);
  OSRDestroySpatialReference(first);
  OSRDestroySpatialReference(second);
  return same;
}

// All bands georeferenced or none, and in one coordinate system.
std::optional<SceneLoadError> CheckGridsAgree(const std::vector<PlaneJob>& chosen,
                                              const std::vector<InspectedBand>& bands) {
  // Each band is compared with the first, which passes against itself.
  for (std::size_t i = 0; i < bands.size(); ++i) {
    const bool georeferenced = bands[i].grid.georeferenced;
    if (georeferenced != bands[0].grid.georeferenced) {
      // The error must name the file that lacks the geotransform: if band 0 has one and band 2 has
      // none, `without` is 2 and `with` is 0; the other way round, 0 and 2.
      const std::size_t without = georeferenced ? 0 : i;
      const std::size_t with = georeferenced ? i : 0;
      return SceneLoadError{chosen[without].source.File(),
                            "it has no geotransform, while " + chosen[with].source.File() + " has one"};
    }
    if (georeferenced && !SameCoordinateSystem(bands[i].coordinateSystem, bands[0].coordinateSystem))
      return SceneLoadError{chosen[i].source.File(),
                            "its coordinate system differs from that of " + chosen[0].source.File()};
  }
  return std::nullopt;
}

// What GDAL's reading of a window takes beside the blocks: its resampling's rows of samples and
// masks, a few megabytes at the widest window.
constexpr std::int64_t kResamplingBytes = std::int64_t{8} << 20;

}  // namespace

std::int64_t ReaderBytes(const LoadPlan& plan, std::size_t i, int rows, std::int64_t sampleBytes) {
  const InspectedBand& band = plan.bands[i];
  return band.cost.openBytes + band.cost.blockBytes + band.cost.derivedBytesPerSample * kPlaneSide * rows +
         sampleBytes + kResamplingBytes;
}

// Chooses the bands, inspects each, checks that they agree and only then places the window; the
// first failure ends the plan with its reason.
std::variant<LoadPlan, SceneLoadError> PlanLoad(const SceneRequest& request) {
  LoadPlan plan;
  if (std::optional<SceneLoadError> error = ChooseSceneBands(request, plan.choice)) return *error;
  for (int k = 0; k < kBandCount; ++k) {
    // Planes without a source are skipped, so a job's index is not its plane: with planes 0 and 2
    // chosen, jobs[1].plane is 2.
    if (!plan.choice.planes[k]) continue;
    PlaneJob job;
    job.plane = k;
    job.source = *plan.choice.planes[k];
    InspectedBand band;
    if (std::optional<SceneLoadError> error = InspectBand(job.source, band)) return *error;
    job.type = band.type;
    job.noData = band.noData;
    // `jobs` and `bands` grow together, and `grids` below follows the same order; the file names
    // in errors and the windows are matched by that index.
    plan.jobs.push_back(std::move(job));
    plan.bands.push_back(std::move(band));
  }
  if (plan.jobs.empty()) return SceneLoadError{request.files.front(), "no band is chosen"};
  if (std::optional<SceneLoadError> error = CheckGridsAgree(plan.jobs, plan.bands)) return *error;
  std::vector<BandGrid> grids;
  for (const InspectedBand& band : plan.bands) grids.push_back(band.grid);
  std::variant<PlacedWindow, PlacementError> placement = PlaceSceneWindow(request.window, grids);
  if (const PlacementError* error = std::get_if<PlacementError>(&placement))
    return SceneLoadError{plan.jobs[error->band].source.File(), error->reason};
  plan.placed = std::move(std::get<PlacedWindow>(placement));
  for (std::size_t i = 0; i < plan.jobs.size(); ++i) plan.jobs[i].window = plan.placed.windows[i];
  return plan;
}

// Takes the need of the most demanding band for every reader. With one part, a 7680-wide UInt16
// band in tiles of 256 x 256, read whole, gives 6 x 31 x 256 x 256 x 2 = 24,379,392 bytes per
// reader.
std::int64_t BlockCacheBytes(const LoadPlan& plan, int parts, int readersAtOnce) {
  // Measured on the benchmark's Landsat scene (tiles of 256 x 256, counting the files' reads): a
  // reader of a whole band with two rows of tiles decoded a fifth of them twice (the nodata mask
  // reads them again after the samples), with six none. Fourteen readers in parts need as many
  // rows each, some 300 MB; with two rows each a fifth of the tiles is decoded twice, which costs
  // less than the memory.
  const std::int64_t rows = parts == 1 ? 6 : 2;
  std::int64_t largest = 0;  // the most that one reader holds
  for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
    const InspectedBand& band = plan.bands[i];
    const SourceWindow& window = plan.jobs[i].window;
    // A block size below 1 counts as 1, which keeps the divisions below defined.
    const std::int64_t blockWidth = std::max(band.blockWidth, 1);
    // A window seldom starts on a block's edge: 258 samples from column 255 touch three blocks of
    // 256, which is 258 / 256 + 2. The second term caps this at the blocks that a row of the band
    // can have.
    const std::int64_t across = std::min<std::int64_t>(static_cast<std::int64_t>(window.width) / blockWidth + 2,
                                                       band.grid.width / blockWidth + 1);
    largest = std::max(largest, rows * across * blockWidth * std::max(band.blockHeight, 1) *
                                    GDALGetDataTypeSizeBytes(band.type));
  }
  // Zero for a plan without jobs; SizeBlockCache clamps whatever it is given to its own bounds.
  return largest * readersAtOnce;
}

}  // namespace zandrel::gdal
