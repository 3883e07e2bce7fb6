// Which source band fills which plane: the request's list, or the source's defaults (a source of
// exactly seven bands, or the defaults of a known sensor), resolved to a file and a band in it.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kernels/plane.h"
#include "kernels/quality_flags.h"
#include "scene/band_calibration.h"
#include "scene/gdal/landsat_metadata.h"
#include "scene/gdal/safe_open.h"
#include "scene/scene_import.h"
#include "scene/scene_request.h"
#include "scene/sensors.h"

namespace zandrel::gdal {

// One plane's source: a band of a file, opened under the rule of the file the user chose.
struct SourceBand {
  ChosenFile chosen;  // the file the user chose: the raster itself, or the metadata file
  std::string named;  // the file it names (a metadata file's band file); empty: the raster itself
  int band = 1;       // 1-based in the file
  bool zeroIsFill = false;
  const Sensor* sensor = nullptr;
  std::string bandName;  // the sensor's name of the band, where known
  std::optional<LandsatScale> scale;  // a Level-2 product's scale to reflectance or kelvin
  // The band's physical values by its product's metadata; nothing without metadata.
  std::optional<BandCalibration> calibration;
  // The file as messages name it.
  const std::string& File() const { return named.empty() ? chosen.path : named; }
};

// A product's quality band: named by its metadata, or found beside its band files.
struct QualitySource {
  SourceBand band;
  QualityLayout layout = QualityLayout::LandsatQaPixel;
  std::string name;  // "QA_PIXEL", "BQA", "SCL"
};

// The chosen sources, plane by plane (nothing for a black plane), and the first file's name.
struct SourceChoice {
  std::array<std::optional<SourceBand>, kBandCount> planes;
  std::optional<QualitySource> quality;
  std::string fileName;
  std::string summary;  // where the defaults filled the planes otherwise than one band each
};

// Every band of a source, in the order a band list counts them: a metadata file's band files in
// its order, or the files' bands in order.
struct SourceBands {
  std::vector<SourceBand> all;
  bool landsat = false;           // from a Landsat metadata file
  const Sensor* sensor = nullptr;  // the known sensor of the whole source, if any
  std::string sensorId;           // the metadata's SENSOR_ID, for a sensor the table lacks
  std::optional<QualitySource> quality;
  // Why its bands have no physical values, where they have none (no metadata was read).
  std::string withoutMetadata;
  // Whether a band list's names are taken from the bands' names (a metadata file, or band files
  // named by a known sensor's bands).
  bool ByName() const { return landsat || sensor != nullptr; }
};

// The band a name gives: a band name of the product (for Landsat as its metadata names it, for a
// known sensor's bands as the sensor names them, "B4" being "B04"), or, for a source without band
// names, B followed by its number; nothing when none has it.
const SourceBand* FindSourceBand(const SourceBands& source, const std::string& name);

// The bands, or why the files cannot be read as a source.
std::variant<SourceBands, SceneLoadError> ListSourceBands(const std::vector<std::string>& files);

// The seven entries that fill the planes by default, as a band list writes them, and what the
// status bar says of a fill of other than one band each; or why there are no defaults.
struct DefaultBands {
  std::vector<std::string> entries;
  std::string summary;
};
std::variant<DefaultBands, SceneLoadError> DefaultBandEntries(const SourceBands& source,
                                                              const std::vector<std::string>& files);

// Nothing when every plane's source is found; the reason otherwise.
std::optional<SceneLoadError> ChooseSceneBands(const SceneRequest& request, SourceChoice& choice);

}  // namespace zandrel::gdal
