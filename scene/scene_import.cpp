// Scene loading through GDAL. Two passes: first every chosen band is opened on this thread to
// learn its grid (size, geotransform, coordinate system, type, nodata) and to place the one
// georeferenced window on it; then each plane is read and stretched on a thread of its own,
// with a dataset of its own, since a GDAL dataset handle serves one thread at a time. (A
// pixel-interleaved multi-band file is thus decoded once per plane, on as many threads; the
// usual layouts, a file per band or band-interleaved, decode each sample once.)
//
// Geometry: the window is a square in the pixels of the finest band (the smallest pixel width;
// the first such band on a tie, or the first chosen band when none is georeferenced). Its
// corners are carried to every other band through the geotransforms, which gives a window of
// fractional pixels there; GDAL reads it with RasterIOEx, averaging when that window is wider
// than 2048 pixels and interpolating bilinearly when narrower (a window of exactly 2048 is
// copied sample for sample). This is the resampling of `gdal_translate -srcwin ... -outsize
// 2048 2048 -r average|bilinear`; GDAL rounds what it resamples from an integer band to whole
// numbers, halves away from zero. Overviews are never used: every sample of the window counts.
//
// Only regular files are opened: no devices, pipes or GDAL's virtual file systems (/vsicurl/
// and the like), so that a session script cannot make the program wait on a pipe or go out to
// the network.
#include "scene/scene_import.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "scene/gdal_setup.h"
#include "scene/landsat_metadata.h"
#include "scene/percentile_stretch.h"

namespace zandrel {
namespace {

constexpr int kSide = kPlaneSide;
// Window corners carried between grids land this close to whole pixels when they should.
constexpr double kWholePixelTolerance = 1e-6;

// GDAL's errors on this thread are kept for the message, not printed.
class QuietGdalErrors {
 public:
  QuietGdalErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietGdalErrors() { CPLPopErrorHandler(); }
  QuietGdalErrors(const QuietGdalErrors&) = delete;
  QuietGdalErrors& operator=(const QuietGdalErrors&) = delete;

  // GDAL's last message, or the fallback when it gave none.
  static std::string Reason(const std::string& fallback) {
    const char* message = CPLGetLastErrorMsg();
    return message != nullptr && *message != '\0' ? fallback + ": " + message : fallback;
  }
};

struct DatasetCloser {
  void operator()(void* dataset) const {
    if (dataset != nullptr) GDALClose(dataset);
  }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct StringListFreer {
  void operator()(char** list) const { CSLDestroy(list); }
};
using StringList = std::unique_ptr<char*, StringListFreer>;

StringList MakeStringList(const std::vector<std::string>& items) {
  char** list = nullptr;
  for (const std::string& item : items) list = CSLAddString(list, item.c_str());
  return StringList(list);
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// Opens a regular file as a raster, at full resolution; nothing with the reason otherwise.
Dataset OpenRaster(const std::string& path, std::string& reason) {
  std::error_code status;
  const std::filesystem::file_status file = std::filesystem::status(path, status);
  if (!std::filesystem::exists(file)) {
    reason = std::strerror(ENOENT);
    return nullptr;
  }
  if (std::filesystem::is_directory(file)) {
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  if (!std::filesystem::is_regular_file(file)) {
    reason = "it is not a regular file";
    return nullptr;
  }
  const StringList options = MakeStringList({"OVERVIEW_LEVEL=NONE"});
  Dataset dataset(GDALOpenEx(path.c_str(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, options.get(), nullptr));
  if (!dataset) {
    reason = "GDAL does not read it as a raster";
    return nullptr;
  }
  if (GDALGetRasterCount(dataset.get()) < 1) {
    reason = "it holds no raster band";
    return nullptr;
  }
  return dataset;
}

// One plane's source: a band of a file.
struct SourceBand {
  std::string file;
  int band = 1;  // 1-based in the file
  bool zeroIsFill = false;
};

// What the first pass learns of a band.
struct BandGrid {
  int width = 0;
  int height = 0;
  bool georeferenced = false;
  std::array<double, 6> geoTransform{};
  std::string coordinateSystem;
  GDALDataType type = GDT_Unknown;
};

// The part of a band that the window covers, in its own pixels.
struct SourceWindow {
  double x = 0, y = 0, width = 0, height = 0;
};

// One plane's work for its thread.
struct PlaneJob {
  int plane = 0;  // 0-based
  SourceBand source;
  GDALDataType type = GDT_Unknown;
  SourceWindow window;
};

std::string BandLabel(const SourceBand& source, int bandCount) {
  return bandCount > 1 ? "its band " + std::to_string(source.band) : "its band";
}

// The chosen sources, plane by plane (nothing for a black plane), and the first file's name.
struct SourceChoice {
  std::array<std::optional<SourceBand>, kBandCount> planes;
  std::string fileName;
};

std::optional<SceneLoadError> ChooseLandsatBands(const SceneRequest& request, SourceChoice& choice) {
  const std::string& path = request.files.front();
  LandsatMetadata metadata;
  std::string reason;
  if (!ReadLandsatMetadata(path, metadata, reason)) return SceneLoadError{path, reason};
  std::vector<std::string> bands = request.bands;
  if (bands.empty() && !DefaultLandsatBands(metadata, bands, reason)) return SceneLoadError{path, reason};
  for (int k = 0; k < kBandCount; ++k) {
    const std::string& entry = bands[k];
    if (entry == kNoSourceBand) continue;
    const LandsatBandFile* found = nullptr;
    unsigned long position = 0;
    if (std::from_chars(entry.data(), entry.data() + entry.size(), position).ec == std::errc()) {
      // A number counts the band files in the order the metadata lists them.
      if (position >= 1 && position <= metadata.bands.size()) found = &metadata.bands[position - 1];
      else
        return SceneLoadError{path, "band " + entry + " is beyond the " + std::to_string(metadata.bands.size()) +
                                        " band files it names"};
    } else {
      for (const LandsatBandFile& band : metadata.bands)
        if (band.name == entry) found = &band;
      if (found == nullptr) return SceneLoadError{path, "it names no band " + entry};
    }
    choice.planes[k] = SourceBand{found->path, 1, true};
  }
  choice.fileName = FileName(path);
  return std::nullopt;
}

std::optional<SceneLoadError> ChooseRasterBands(const SceneRequest& request, SourceChoice& choice) {
  // Source band numbers run over the files' bands in order.
  std::vector<SourceBand> all;
  for (const std::string& file : request.files) {
    std::string reason;
    const Dataset dataset = OpenRaster(file, reason);
    if (!dataset) return SceneLoadError{file, reason};
    for (int band = 1; band <= GDALGetRasterCount(dataset.get()); ++band) all.push_back({file, band, false});
  }
  const std::string& first = request.files.front();
  const std::string counted = request.files.size() == 1 ? "it has " : "the files have ";
  std::vector<std::string> bands = request.bands;
  if (bands.empty()) {
    if (all.size() != static_cast<std::size_t>(kBandCount))
      return SceneLoadError{first, counted + std::to_string(all.size()) +
                                       (all.size() == 1 ? " band" : " bands") +
                                       ", not seven: say which band fills which plane (--scene-bands, or bands= "
                                       "in a script)"};
    for (int k = 1; k <= kBandCount; ++k) bands.push_back(std::to_string(k));
  }
  for (int k = 0; k < kBandCount; ++k) {
    const std::string& entry = bands[k];
    if (entry == kNoSourceBand) continue;
    unsigned long number = 0;
    if (std::from_chars(entry.data(), entry.data() + entry.size(), number).ec != std::errc())
      return SceneLoadError{first, "a band name such as " + entry + " needs a Landsat metadata file (*_MTL.txt)"};
    if (number < 1 || number > all.size())
      return SceneLoadError{first, "band " + entry + " is beyond the " + std::to_string(all.size()) +
                                       (all.size() == 1 ? " band " : " bands ") +
                                       (request.files.size() == 1 ? "it has" : "the files have")};
    choice.planes[k] = all[number - 1];
  }
  choice.fileName = FileName(first);
  return std::nullopt;
}

std::optional<SceneLoadError> InspectBand(const SourceBand& source, BandGrid& grid) {
  std::string reason;
  const Dataset dataset = OpenRaster(source.file, reason);
  if (!dataset) return SceneLoadError{source.file, reason};
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), source.band);
  grid.width = GDALGetRasterXSize(dataset.get());
  grid.height = GDALGetRasterYSize(dataset.get());
  grid.type = GDALGetRasterDataType(band);
  grid.georeferenced = GDALGetGeoTransform(dataset.get(), grid.geoTransform.data()) == CE_None;
  const char* wkt = GDALGetProjectionRef(dataset.get());
  grid.coordinateSystem = wkt != nullptr ? wkt : "";
  if (GDALDataTypeIsComplex(grid.type))
    return SceneLoadError{source.file, BandLabel(source, GDALGetRasterCount(dataset.get())) +
                                           " holds complex samples, which have no grey value"};
  if (grid.georeferenced && (grid.geoTransform[2] != 0 || grid.geoTransform[4] != 0))
    return SceneLoadError{source.file, "its grid is rotated; only north-up grids are read"};
  if (grid.georeferenced && (grid.geoTransform[1] == 0 || grid.geoTransform[5] == 0))
    return SceneLoadError{source.file, "its geotransform has a pixel size of 0"};
  return std::nullopt;
}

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

double SnapToWhole(double value) {
  const double whole = std::round(value);
  return std::fabs(value - whole) < kWholePixelTolerance ? whole : value;
}

GDALRIOResampleAlg ResamplingFor(const SourceWindow& window) {
  if (window.width > kSide) return GRIORA_Average;
  if (window.width < kSide) return GRIORA_Bilinear;
  return GRIORA_NearestNeighbour;
}

// Landsat bands give 0 as fill; a band that does not say so itself is read through a virtual
// copy that does, so that fill takes no part in averages and interpolations.
Dataset FillMarkedCopy(void* dataset, int band, std::string& reason) {
  const StringList arguments = MakeStringList({"-of", "VRT", "-b", std::to_string(band), "-a_nodata", "0"});
  GDALTranslateOptions* options = GDALTranslateOptionsNew(arguments.get(), nullptr);
  Dataset copy(options != nullptr ? GDALTranslate("", dataset, options, nullptr) : nullptr);
  GDALTranslateOptionsFree(options);
  if (!copy) reason = QuietGdalErrors::Reason("it cannot be read with 0 as its fill value");
  return copy;
}

template <typename Sample>
bool ReadSamples(GDALRasterBandH band, const SourceWindow& window, GDALDataType bufferType, Sample* samples,
                 std::string& reason) {
  GDALRasterIOExtraArg extra;
  INIT_RASTERIO_EXTRA_ARG(extra);
  extra.eResampleAlg = ResamplingFor(window);
  extra.bFloatingPointWindowValidity = TRUE;
  extra.dfXOff = window.x;
  extra.dfYOff = window.y;
  extra.dfXSize = window.width;
  extra.dfYSize = window.height;
  // The whole pixels that hold the fractional window, within the raster.
  const int x = static_cast<int>(std::floor(window.x));
  const int y = static_cast<int>(std::floor(window.y));
  const int width = std::min(static_cast<int>(std::ceil(window.x + window.width)), GDALGetRasterBandXSize(band)) - x;
  const int height = std::min(static_cast<int>(std::ceil(window.y + window.height)), GDALGetRasterBandYSize(band)) - y;
  if (GDALRasterIOEx(band, GF_Read, x, y, width, height, samples, kSide, kSide, bufferType, 0, 0, &extra) != CE_None) {
    reason = QuietGdalErrors::Reason("reading it failed");
    return false;
  }
  return true;
}

template <typename Sample>
bool ReadAndStretch(GDALRasterBandH band, const PlaneJob& job, GDALDataType bufferType, const SceneStretch& stretch,
                    std::uint8_t* plane, std::string& reason) {
  std::vector<Sample> samples(kPlaneSamples);
  if (!ReadSamples(band, job.window, bufferType, samples.data(), reason)) return false;
  SampleValidity validity;
  int hasNoData = 0;
  const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
  if (hasNoData) validity.noData = noData;
  validity.zeroIsFill = job.source.zeroIsFill;
  StretchToGrey(samples.data(), samples.size(), validity, stretch, plane);
  return true;
}

// Reads one plane on the calling thread; false with the reason.
bool ReadPlane(const PlaneJob& job, const SceneStretch& stretch, std::uint8_t* plane, std::string& reason) {
  const QuietGdalErrors quiet;
  Dataset dataset = OpenRaster(job.source.file, reason);
  if (!dataset) return false;
  int bandNumber = job.source.band;
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), bandNumber);
  int hasNoData = 0;
  GDALGetRasterNoDataValue(band, &hasNoData);
  Dataset fillMarked;
  if (job.type != GDT_Byte && job.source.zeroIsFill && !hasNoData) {
    fillMarked = FillMarkedCopy(dataset.get(), bandNumber, reason);
    if (!fillMarked) return false;
    band = GDALGetRasterBand(fillMarked.get(), 1);
  }
  switch (job.type) {
    case GDT_Byte: return ReadSamples(band, job.window, GDT_Byte, plane, reason);
    // Single precision holds every value of these types exactly.
    case GDT_UInt16:
    case GDT_Int16:
    case GDT_Float32: return ReadAndStretch<float>(band, job, GDT_Float32, stretch, plane, reason);
    default: return ReadAndStretch<double>(band, job, GDT_Float64, stretch, plane, reason);
  }
}

// Places the window on every chosen band; fills the jobs and the plane's georeference.
std::optional<SceneLoadError> PlaceWindow(const SceneRequest& request, const std::vector<PlaneJob>& chosen,
                                          const std::vector<BandGrid>& grids, std::vector<PlaneJob>& jobs,
                                          std::optional<SceneGeoreference>& georeference) {
  // A band without a geotransform among bands with one cannot be placed.
  std::size_t finest = 0;
  for (std::size_t i = 0; i < grids.size(); ++i) {
    if (grids[i].georeferenced != grids[0].georeferenced) {
      const std::size_t without = grids[i].georeferenced ? 0 : i;
      const std::size_t with = grids[i].georeferenced ? i : 0;
      return SceneLoadError{chosen[without].source.file, "it has no geotransform, while " +
                                                              chosen[with].source.file + " has one"};
    }
    if (grids[i].georeferenced && !SameCoordinateSystem(grids[i].coordinateSystem, grids[0].coordinateSystem))
      return SceneLoadError{chosen[i].source.file,
                            "its coordinate system differs from that of " + chosen[0].source.file};
    if (std::fabs(grids[i].geoTransform[1]) < std::fabs(grids[finest].geoTransform[1])) finest = i;
  }
  const BandGrid& fine = grids[finest];
  SceneWindow window;
  if (request.window) {
    window = *request.window;
    if (window.size > fine.width - window.x || window.size > fine.height - window.y)
      return SceneLoadError{chosen[finest].source.file,
                            "the window " + std::to_string(window.x) + "," + std::to_string(window.y) + "," +
                                std::to_string(window.size) + " lies outside its " + std::to_string(fine.width) +
                                " x " + std::to_string(fine.height) + " samples"};
  } else {
    window.size = std::min(fine.width, fine.height);
    window.x = (fine.width - window.size) / 2;
    window.y = (fine.height - window.size) / 2;
  }
  const std::array<double, 6>& t = fine.geoTransform;
  // The window's corners in the source's coordinates (pixels when there is no geotransform).
  const double left = fine.georeferenced ? t[0] + static_cast<double>(window.x) * t[1] : window.x;
  const double top = fine.georeferenced ? t[3] + static_cast<double>(window.y) * t[5] : window.y;
  const double right = fine.georeferenced ? t[0] + static_cast<double>(window.x + window.size) * t[1]
                                          : static_cast<double>(window.x + window.size);
  const double bottom = fine.georeferenced ? t[3] + static_cast<double>(window.y + window.size) * t[5]
                                           : static_cast<double>(window.y + window.size);
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const BandGrid& grid = grids[i];
    const std::array<double, 6>& g = grid.geoTransform;
    double x0 = left, x1 = right, y0 = top, y1 = bottom;
    if (grid.georeferenced) {
      x0 = (left - g[0]) / g[1];
      x1 = (right - g[0]) / g[1];
      y0 = (top - g[3]) / g[5];
      y1 = (bottom - g[3]) / g[5];
    }
    const double first = SnapToWhole(std::min(x0, x1)), last = SnapToWhole(std::max(x0, x1));
    const double upper = SnapToWhole(std::min(y0, y1)), lower = SnapToWhole(std::max(y0, y1));
    if (first < 0 || upper < 0 || last > grid.width || lower > grid.height)
      return SceneLoadError{chosen[i].source.file, "its extent does not cover the window"};
    PlaneJob job = chosen[i];
    job.type = grid.type;
    job.window = {first, upper, last - first, lower - upper};
    jobs.push_back(job);
  }
  if (fine.georeferenced) {
    const double step = static_cast<double>(window.size) / kSide;
    georeference = SceneGeoreference{fine.coordinateSystem, {left, step * t[1], 0.0, top, 0.0, step * t[5]}};
  }
  return std::nullopt;
}

}  // namespace

std::string SceneLoadMessage(const SceneLoadError& error) {
  return "Cannot load the scene from \"" + error.file + "\":\n" + error.reason;
}

SceneLoadResult LoadScene(const SceneRequest& request) {
  if (request.files.empty()) return SceneLoadError{"", "no file was given"};
  if (!request.bands.empty() && request.bands.size() != static_cast<std::size_t>(kBandCount))
    return SceneLoadError{request.files.front(), "the band list needs seven entries"};
  StartGdal();
  const QuietGdalErrors quiet;
  SourceChoice choice;
  const bool landsat = request.files.size() == 1 && IsLandsatMetadataName(request.files.front());
  if (std::optional<SceneLoadError> error =
          landsat ? ChooseLandsatBands(request, choice) : ChooseRasterBands(request, choice))
    return *error;

  std::vector<PlaneJob> chosen;
  std::vector<BandGrid> grids;
  for (int k = 0; k < kBandCount; ++k) {
    if (!choice.planes[k]) continue;
    PlaneJob job;
    job.plane = k;
    job.source = *choice.planes[k];
    BandGrid grid;
    if (std::optional<SceneLoadError> error = InspectBand(job.source, grid)) return *error;
    chosen.push_back(job);
    grids.push_back(grid);
  }
  if (chosen.empty()) return SceneLoadError{request.files.front(), "no band is chosen"};
  std::vector<PlaneJob> jobs;
  LoadedScene scene;
  if (std::optional<SceneLoadError> error = PlaceWindow(request, chosen, grids, jobs, scene.georeference))
    return *error;

  scene.planes.reset(new BandPlane[kBandCount]());
  std::vector<std::string> reasons(jobs.size());
  {
    std::vector<std::jthread> readers;
    for (std::size_t i = 0; i < jobs.size(); ++i)
      readers.emplace_back([&, i] {
        if (!ReadPlane(jobs[i], request.stretch, scene.planes[jobs[i].plane].data(), reasons[i]) && reasons[i].empty())
          reasons[i] = "reading it failed";
      });
  }
  for (std::size_t i = 0; i < jobs.size(); ++i)
    if (!reasons[i].empty()) return SceneLoadError{jobs[i].source.file, reasons[i]};
  for (const PlaneJob& job : jobs) scene.loaded[job.plane] = 1;
  scene.fileName = choice.fileName;
  return scene;
}

}  // namespace zandrel
