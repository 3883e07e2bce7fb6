// A probe reads 1 x 1 windows through the bands' datasets, which stay open for as long as the
// scene is the document's (one a file, whatever the bands it gives): a move within the blocks
// already read costs a look-up in GDAL's block cache, a move into new blocks decodes one block per
// band. Each read is in a scope of the scene's files, and reads only from files that are as they
// were at the load: a file cut, emptied or replaced since would read as zeros or as nodata, so
// that its bands' values are unreadable instead.
#include "scene/gdal/scene_probe_reader.h"

#include <ogr_srs_api.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "scene/gdal/gdal_handles.h"
#include "scene/gdal/physical_rule.h"
#include "scene/gdal/safe_open.h"

namespace zandrel::gdal {
namespace {

// unique_ptr skips its deleter for a null pointer, so ToLonLat can return an empty transform
// without a check here.
struct TransformFreer {
  void operator()(OGRCoordinateTransformationH transform) const { OCTDestroyCoordinateTransformation(transform); }
};
struct ReferenceFreer {
  void operator()(OGRSpatialReferenceH reference) const { OSRDestroySpatialReference(reference); }
};
using CoordinateTransform = std::unique_ptr<std::remove_pointer_t<OGRCoordinateTransformationH>, TransformFreer>;
using SpatialReference = std::unique_ptr<std::remove_pointer_t<OGRSpatialReferenceH>, ReferenceFreer>;

// A file as it was when its dataset was opened.
struct FileState {
  std::string path;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool Same(const struct stat& status) const {
    return status.st_dev == device && status.st_ino == inode && status.st_size == size &&
           status.st_mtim.tv_sec == modified.tv_sec && status.st_mtim.tv_nsec == modified.tv_nsec;
  }
};

// One file's open dataset, shared by the bands it gives, and the files it reads from.
struct ProbedFile {
  ChosenFile chosen;
  Dataset dataset;
  std::vector<FileState> files;
  // Whether every file is still as it was.
  bool Unchanged() const {
    for (const FileState& file : files) {
      struct stat status {};
      if (::stat(file.path.c_str(), &status) != 0 || !file.Same(status)) return false;
    }
    return true;
  }
};

std::vector<FileState> FileStates(void* dataset) {
  std::vector<FileState> states;
  const StringList files(GDALGetFileList(dataset));
  for (char** file = files.get(); file != nullptr && *file != nullptr; ++file) {
    struct stat status {};
    if (::stat(*file, &status) != 0) continue;
    states.push_back({*file, status.st_dev, status.st_ino, status.st_size, status.st_mtim});
  }
  return states;
}

// One plane's source band, open.
struct ProbedBand {
  int plane = 0;  // 0-based
  std::shared_ptr<ProbedFile> file;
  GDALRasterBandH band = nullptr;
  SourceWindow window;
  long long width = 0, height = 0;
  std::optional<double> noData;
  bool zeroIsFill = false;
  bool integralType = false;
  std::optional<LandsatScale> scale;
  std::optional<BandCalibration> calibration;
  double gdalScale = 1, gdalOffset = 0;
  std::string name;
  std::string unit;
  double centreMicrometres = 0;
};

// GDAL counts complex integers such as CInt16 as integer types, hence the second test.
bool IsIntegralType(GDALDataType type) { return GDALDataTypeIsInteger(type) != 0 && GDALDataTypeIsComplex(type) == 0; }

// Longitude and latitude of the scene's coordinate system; nothing where it has none PROJ knows.
CoordinateTransform ToLonLat(const std::string& coordinateSystem) {
  if (coordinateSystem.empty()) return nullptr;
  const SpatialReference source(OSRNewSpatialReference(nullptr));
  const SpatialReference target(OSRNewSpatialReference(nullptr));
  if (OSRSetFromUserInput(source.get(), coordinateSystem.c_str()) != OGRERR_NONE ||
      OSRImportFromEPSG(target.get(), 4326) != OGRERR_NONE)
    return nullptr;
  // Longitude first, whatever the EPSG axis order says.
  OSRSetAxisMappingStrategy(source.get(), OAMS_TRADITIONAL_GIS_ORDER);
  OSRSetAxisMappingStrategy(target.get(), OAMS_TRADITIONAL_GIS_ORDER);
  // The transformation keeps its own copies of both references, so they may be freed on return.
  // The result is null when no transformation can be made.
  return CoordinateTransform(OCTNewCoordinateTransformation(source.get(), target.get()));
}

// The quality band under the places, open.
struct ProbedQuality {
  Dataset dataset;
  GDALRasterBandH band = nullptr;
  SourceWindow window;
  long long width = 0, height = 0;
  QualityLayout layout = QualityLayout::LandsatQaPixel;
};

class GdalSceneProbe final : public SceneProbe {
 public:
  GdalSceneProbe(const LoadPlan& plan, std::vector<ProbedBand> bands, std::optional<ProbedQuality> quality)
      : bands_(std::move(bands)), placed_(plan.placed), quality_(std::move(quality)) {
    if (plan.placed.planeTransform) toLonLat_ = ToLonLat(plan.bands[plan.placed.finest].coordinateSystem);
  }

  ~GdalSceneProbe() override {
    // Each file's dataset closes with its last band.
    const std::lock_guard<std::mutex> lock(mutex_);
    bands_.clear();
  }

  ProbedPlace Probe(int column, int row) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    const QuietGdalErrors quiet;
    ProbedPlace place;
    // The sample's centre, in the plane's pixels and in the finest band's.
    const double u = column + 0.5, v = row + 0.5;
    const double step = static_cast<double>(placed_.square.size) / kPlaneSide;
    const double fineX = static_cast<double>(placed_.square.x) + u * step;
    const double fineY = static_cast<double>(placed_.square.y) + v * step;
    place.sourcePixel = std::array<long long, 2>{static_cast<long long>(std::floor(fineX)),
                                                 static_cast<long long>(std::floor(fineY))};
    if (placed_.planeTransform) {
      const std::array<double, 6>& t = *placed_.planeTransform;
      std::array<double, 2> map{t[0] + u * t[1] + v * t[2], t[3] + u * t[4] + v * t[5]};
      place.map = map;
      double x = map[0], y = map[1], z = 0;
      int succeeded = 0;
      if (toLonLat_ && OCTTransformEx(toLonLat_.get(), 1, &x, &y, &z, &succeeded) && succeeded &&
          std::isfinite(x) && std::isfinite(y))
        place.lonLat = std::array<double, 2>{x, y};
    }
    for (ProbedBand& band : bands_) place.values.push_back(Read(band, u, v));
    if (quality_) place.quality = ReadQuality(*quality_, u, v);
    return place;
  }

 private:
  static ProbedValue Read(ProbedBand& band, double u, double v) {
    ProbedValue value;
    value.plane = band.plane + 1;
    value.name = band.name;
    value.unit = band.unit;
    value.centreMicrometres = band.centreMicrometres;
    value.integral = band.integralType && !band.scale && band.gdalScale == 1 && band.gdalOffset == 0;
    value.wholeSamples = band.integralType;
    // The band's pixel under the sample's centre, as the load's window maps the plane onto it.
    const double x = band.window.x + u * band.window.width / kPlaneSide;
    const double y = band.window.y + v * band.window.height / kPlaneSide;
    const double column = std::floor(x), row = std::floor(y);
    if (!(column >= 0 && row >= 0 && column < static_cast<double>(band.width) && row < static_cast<double>(band.height)))
      return value;
    double sample = 0;
    const SceneFileScope scope(band.file->chosen);
    CPLErrorReset();
    if (!band.file->Unchanged() ||
        GDALRasterIO(band.band, GF_Read, static_cast<int>(column), static_cast<int>(row), 1, 1, &sample, 1, 1,
                     GDT_Float64, 0, 0) != CE_None ||
        CPLGetLastErrorType() != CE_None || !scope.Refusal().empty()) {
      value.unreadable = true;
      return value;
    }
    if (!std::isfinite(sample) || (band.noData && sample == *band.noData) || (band.zeroIsFill && sample == 0))
      return value;
    value.sample = sample;
    if (band.calibration) {
      const double physical = PhysicalValue(*band.calibration, sample);
      if (std::isfinite(physical)) value.physical = physical;
      value.physicalUnit = band.calibration->unit;
      value.radiance = RadianceValue(*band.calibration, sample);
    }
    if (band.scale) sample = sample * band.scale->multiply + band.scale->add;
    else sample = sample * band.gdalScale + band.gdalOffset;
    value.value = sample;
    value.valid = true;
    return value;
  }

  static std::optional<std::uint8_t> ReadQuality(ProbedQuality& quality, double u, double v) {
    const double column = std::floor(quality.window.x + u * quality.window.width / kPlaneSide);
    const double row = std::floor(quality.window.y + v * quality.window.height / kPlaneSide);
    if (!(column >= 0 && row >= 0 && column < static_cast<double>(quality.width) && row < static_cast<double>(quality.height)))
      return std::nullopt;
    double sample = 0;
    if (GDALRasterIO(quality.band, GF_Read, static_cast<int>(column), static_cast<int>(row), 1, 1, &sample, 1, 1,
                     GDT_Float64, 0, 0) != CE_None ||
        !(sample >= 0 && sample <= 65535))
      return std::nullopt;
    return DecodeQuality(quality.layout, static_cast<std::uint32_t>(sample));
  }

  std::mutex mutex_;
  std::vector<ProbedBand> bands_;
  PlacedWindow placed_;
  std::optional<ProbedQuality> quality_;
  CoordinateTransform toLonLat_;
};

// A product scale settles the unit, and a band the sensor table lacks then counts as reflectance.
// Otherwise the file's own unit is used, or "DN" when it gives none.
std::string UnitOf(const PlaneJob& job, const SensorBand* sensorBand, GDALRasterBandH band) {
  if (job.source.scale)
    return sensorBand != nullptr && sensorBand->quantity == BandQuantity::Temperature ? "K" : "reflectance";
  const char* unit = GDALGetRasterUnitType(band);
  return unit != nullptr && *unit != '\0' ? EscapeControlCharacters(unit) : "DN";
}

// The sensor's name of the band; else "band N" of a single file, or the file's name (and band
// number, when it has several) where the planes come from several files.
std::string BandTitle(const LoadPlan& plan, const PlaneJob& job) {
  // With several files, band 1 shows as "stack.tif" and band 3 as "stack.tif band 3".
  if (!job.source.bandName.empty()) return job.source.bandName;
  bool oneFile = true;
  for (const PlaneJob& other : plan.jobs) oneFile = oneFile && other.source.File() == job.source.File();
  const std::string band = "band " + std::to_string(job.source.band);
  if (oneFile) return band;
  const std::string file = EscapeControlCharacters(std::filesystem::path(job.source.File()).filename().string());
  return job.source.band > 1 ? file + " " + band : file;
}

}  // namespace

std::shared_ptr<SceneProbe> MakeSceneProbe(const LoadPlan& plan, const std::optional<GridBand>& quality,
                                           QualityLayout layout) {
  const QuietGdalErrors quiet;
  std::vector<ProbedBand> bands;
  std::map<std::pair<std::string, std::string>, std::shared_ptr<ProbedFile>> files;
  for (std::size_t i = 0; i < plan.jobs.size(); ++i) {
    const PlaneJob& job = plan.jobs[i];
    const SceneFileScope scope(job.source.chosen);
    std::shared_ptr<ProbedFile>& file = files[{job.source.chosen.real, job.source.named}];
    if (!file) {
      std::string reason;
      file = std::make_shared<ProbedFile>();
      file->chosen = job.source.chosen;
      file->dataset = OpenSceneRaster(job.source.chosen, job.source.named, reason);
      if (!file->dataset || !scope.Refusal().empty()) return nullptr;
      file->files = FileStates(file->dataset.get());
    }
    ProbedBand probed;
    probed.file = file;
    probed.band = GDALGetRasterBand(file->dataset.get(), job.source.band);
    if (probed.band == nullptr) return nullptr;
    probed.plane = job.plane;
    probed.window = plan.placed.windows[i];
    probed.width = GDALGetRasterBandXSize(probed.band);
    probed.height = GDALGetRasterBandYSize(probed.band);
    int hasNoData = 0;
    const double noData = GDALGetRasterNoDataValue(probed.band, &hasNoData);
    if (hasNoData) probed.noData = noData;
    probed.zeroIsFill = job.source.zeroIsFill && job.type != GDT_Byte;
    probed.integralType = IsIntegralType(GDALGetRasterDataType(probed.band));
    probed.scale = job.source.scale;
    int hasScale = 0, hasOffset = 0;
    const double scale = GDALGetRasterScale(probed.band, &hasScale);
    const double offset = GDALGetRasterOffset(probed.band, &hasOffset);
    if (hasScale && std::isfinite(scale)) probed.gdalScale = scale;
    if (hasOffset && std::isfinite(offset)) probed.gdalOffset = offset;
    probed.calibration = PhysicalRule(job.source, probed.band);
    const SensorBand* sensorBand =
        job.source.sensor != nullptr ? FindSensorBand(*job.source.sensor, job.source.bandName) : nullptr;
    probed.name = BandTitle(plan, job);
    probed.unit = UnitOf(job, sensorBand, probed.band);
    if (sensorBand != nullptr && sensorBand->HasWavelength()) probed.centreMicrometres = sensorBand->CentreMicrometres();
    bands.push_back(std::move(probed));
  }
  std::optional<ProbedQuality> probedQuality;
  if (quality) {
    std::string reason;
    ProbedQuality opened;
    opened.dataset = OpenSceneRaster(quality->source.chosen, quality->source.named, reason);
    if (opened.dataset) opened.band = GDALGetRasterBand(opened.dataset.get(), quality->source.band);
    if (opened.band != nullptr) {
      opened.window = quality->window;
      opened.width = quality->grid.width;
      opened.height = quality->grid.height;
      opened.layout = layout;
      probedQuality = std::move(opened);
    }
  }
  return std::make_shared<GdalSceneProbe>(plan, std::move(bands), std::move(probedQuality));
}

}  // namespace zandrel::gdal
