// The description of a scene for the band dialog: every band opened under the rule once, to learn
// its type and resolution; the defaults are those a load would take (load_plan.h).
#include <ogr_srs_api.h>

#include <cmath>
#include <filesystem>

#include "scene/gdal/gdal_setup.h"
#include "scene/gdal/import_entries.h"
#include "scene/gdal/load_checks.h"
#include "scene/gdal/load_plan.h"

namespace zandrel::gdal {
namespace {

// The unit of a coordinate system's axes as the dialog shows it.
std::string AxisUnit(const char* wkt) {
  // A raster without a coordinate system gives an empty unit, so its band can show a resolution
  // with no unit beside it.
  if (wkt == nullptr || *wkt == '\0') return {};
  OGRSpatialReferenceH reference = OSRNewSpatialReference(wkt);
  std::string unit;
  if (reference != nullptr) {
    if (OSRIsGeographic(reference)) {
      unit = "deg";
    } else {
      char* name = nullptr;
      // The call returns how many metres one unit measures and points name at the unit's name. A
      // system in metres gives 1.0 and shows "m"; one in feet gives about 0.3048 and shows its own
      // name.
      const double metres = OSRGetLinearUnits(reference, &name);
      unit = metres == 1.0 ? "m" : name != nullptr ? name : "";
    }
    // The name belongs to the reference, so it has to be copied into unit before this line frees
    // it.
    OSRDestroySpatialReference(reference);
  }
  return unit;
}

// Fills in what the listing already knows first, then what only the opened raster can tell. A band
// whose file does not open keeps its name, file and wavelengths and stays in the list without
// type, resolution or unit.
void DescribeBand(const SourceBand& source, SourceBandDescription& band) {
  band.name = source.bandName;
  band.file = std::filesystem::path(source.File()).filename().string();
  if (source.sensor != nullptr && !source.bandName.empty())
    if (const SensorBand* known = FindSensorBand(*source.sensor, source.bandName)) {
      band.lowMicrometres = known->lowMicrometres;
      band.highMicrometres = known->highMicrometres;
    }
  std::string reason;
  // Declared before the dataset and so destroyed after it: GDAL's own opens for this band, up to
  // the closing, stay under the rule of its chosen file.
  const SceneFileScope scope(source.chosen);
  const Dataset dataset = OpenSceneRaster(source.chosen, source.named, reason);
  if (!dataset || source.band > GDALGetRasterCount(dataset.get())) return;
  GDALRasterBandH raster = GDALGetRasterBand(dataset.get(), source.band);
  band.type = GDALGetDataTypeName(GDALGetRasterDataType(raster));
  if (band.name.empty()) {
    const char* description = GDALGetDescription(raster);
    if (description != nullptr) band.name = EscapeControlCharacters(description);
  }
  double transform[6];
  // Only the column step counts, without its sign: a step of 30 or of -30 gives a resolution of
  // 30. A raster without a geotransform leaves resolution and unit unset.
  if (GDALGetGeoTransform(dataset.get(), transform) == CE_None && std::isfinite(transform[1])) {
    band.resolution = std::fabs(transform[1]);
    band.unit = AxisUnit(GDALGetProjectionRef(dataset.get()));
  }
}


}  // namespace

// Only an empty file list or a failed listing ends in an error. A band that does not open, missing
// defaults or a failed plan merely leave their part of the description unfilled or replaced.
std::variant<SceneDescription, SceneLoadError> DescribeScene(const std::vector<std::string>& files) {
  if (files.empty()) return SceneLoadError{"", "no file was given"};
  StartGdal();
  const QuietGdalErrors quiet;
  // Lives until the function returns, so the listing, the opening of each band and the plan share
  // one record of checked files.
  const CheckedFiles::LoadScope checkedOnce;
  std::variant<SourceBands, SceneLoadError> listed = ListSourceBands(files);
  if (SceneLoadError* error = std::get_if<SceneLoadError>(&listed)) return std::move(*error);
  const SourceBands& source = std::get<SourceBands>(listed);
  SceneDescription description;
  if (source.sensor != nullptr) description.sensor = source.sensor->title;
  for (std::size_t i = 0; i < source.all.size(); ++i) {
    SourceBandDescription band;
    // Numbers start at 1 and run on over the bands of all files, which is also how the fallback
    // entries below count.
    band.number = static_cast<int>(i + 1);
    DescribeBand(source.all[i], band);
    description.bands.push_back(std::move(band));
  }
  std::variant<DefaultBands, SceneLoadError> defaults = DefaultBandEntries(source, files);
  // In the fallback, a scene of four bands gets "1" to "4" and then kNoSourceBand up to kBandCount
  // entries.
  if (const DefaultBands* chosen = std::get_if<DefaultBands>(&defaults)) {
    description.defaultBands = chosen->entries;
  } else {
    // Without defaults (a sensor the table lacks) the dialog offers the first seven bands.
    for (int k = 1; k <= kBandCount; ++k)
      description.defaultBands.push_back(static_cast<std::size_t>(k) <= source.all.size() ? std::to_string(k)
                                                                                         : kNoSourceBand);
  }
  // The plan is made only for the window that the default bands would load; if it fails,
  // defaultWindow keeps its initial value and the bands are still returned.
  SceneRequest request;
  request.files = files;
  request.bands = description.defaultBands;
  std::variant<LoadPlan, SceneLoadError> plan = PlanLoad(request);
  if (const LoadPlan* planned = std::get_if<LoadPlan>(&plan)) description.defaultWindow = planned->placed.square;
  return description;
}

}  // namespace zandrel::gdal
