// A Landsat metadata file names its band files, which are counted in its order and named by its
// keys; its sensor's defaults come from the sensor table. Other sources count their bands over
// the files in order; band files named by a known sensor's bands (Sentinel-2: ..._B04.jp2) are
// named so, and that sensor's defaults apply. Any other source fills planes 1, 2, ... with its
// bands 1, 2, ...: fewer than seven leave the last planes black, more than seven give their first
// seven.
#include "scene/gdal/band_choice.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "scene/gdal/landsat_metadata.h"
#include "scene/gdal/sentinel2_metadata.h"

namespace zandrel::gdal {
namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The whole entry has to be digits: from_chars stops at the first other character, so "4x" fails
// on last == end, while "B4", an empty entry and a number too large for unsigned long fail on the
// status. FindEntry relies on this to tell a number from a band name.
bool ParseNumber(const std::string& entry, unsigned long& number) {
  const char* end = entry.data() + entry.size();
  const auto [last, status] = std::from_chars(entry.data(), end, number);
  return status == std::errc() && last == end;
}

// What the default fill of a source of other than seven bands did, for the status bar.
std::string DefaultFillSummary(std::size_t bands, const std::string& file) {
  const std::string source = file.empty() ? "the files" : file;
  if (bands > static_cast<std::size_t>(kBandCount))
    return "Planes 1 to 7 hold bands 1 to 7 of the " + std::to_string(bands) + " bands of " + source;
  if (bands == 1) return "Plane 1 holds the one band of " + source + "; planes 2 to 7 are black";
  const std::string last = std::to_string(bands);
  const std::string black = bands == 6   ? std::string("plane 7 is black")
                            : bands == 5 ? std::string("planes 6 and 7 are black")
                                         : "planes " + std::to_string(bands + 1) + " to 7 are black";
  return "Planes 1 to " + last + " hold bands 1 to " + last + " of " + source + "; " + black;
}

// The band of the source by name: for Landsat as the metadata names it, for a sensor's band files
// as the sensor names it ("B4" is "B04").
const SourceBand* FindByName(const SourceBands& source, const std::string& name) {
  for (const SourceBand& band : source.all) {
    // Both names are looked up in the sensor's table and the entries' addresses compared, so two
    // spellings of a band match. The null test comes first because two unknown names would
    // otherwise compare equal. Outside Landsat the sensor is dereferenced, so it must be set.
    if (source.landsat ? band.bandName == name
                       : FindSensorBand(*source.sensor, name) != nullptr &&
                             FindSensorBand(*source.sensor, name) == FindSensorBand(*source.sensor, band.bandName))
      return &band;
  }
  return nullptr;
}

constexpr const char* kWithoutMetadata =
    "its bands carry no physical values of a product: open it by its metadata file (a Landsat *_MTL.txt or "
    "*_MTL.json, a Sentinel-2 MTD_MSIL1C.xml or MTD_MSIL2A.xml)";

// A Landsat band's physical values: the Level-2 scale where the product has one, else the
// Level-1 top-of-atmosphere reflectance of a reflective band or the brightness temperature of a
// thermal one, else its radiance; nothing where the metadata gives no factors.
std::optional<BandCalibration> LandsatCalibration(const LandsatMetadata& metadata, const Sensor* sensor,
                                                  const std::string& name) {
  // Null for an unknown sensor or band; a Level-2 scale is then labelled reflectance, as kelvin
  // needs a known temperature band.
  const SensorBand* known = sensor != nullptr ? FindSensorBand(*sensor, name) : nullptr;
  if (const auto scale = metadata.level2Scales.find(name); scale != metadata.level2Scales.end()) {
    const bool temperature = known != nullptr && known->quantity == BandQuantity::Temperature;
    return BandCalibration::Linear(scale->second.multiply, scale->second.add, temperature ? "K" : "reflectance");
  }
  const auto found = metadata.level1.find(name);
  if (found == metadata.level1.end()) return std::nullopt;
  const LandsatMetadata::Level1Factors& f = found->second;
  const bool radiance = f.radianceMultiply && f.radianceAdd;
  // A band counts as thermal by having K1 and K2, not by the sensor table, so this also works when
  // the sensor is unknown. K1 must be above 0: at 0 the logarithm in PhysicalValue would be ln(1)
  // = 0, and that is the divisor.
  if (radiance && f.k1 && f.k2 && *f.k1 > 0)
    return BandCalibration::LandsatBrightnessTemperature(*f.radianceMultiply, *f.radianceAdd, *f.k1, *f.k2);
  // The sun has to stand above the horizon, since the reflectance is divided by the sine of its
  // elevation; otherwise the band falls through to plain radiance.
  if (f.reflectanceMultiply && f.reflectanceAdd && metadata.sunElevation && *metadata.sunElevation > 0) {
    BandCalibration calibration =
        BandCalibration::LandsatReflectance(*f.reflectanceMultiply, *f.reflectanceAdd, *metadata.sunElevation);
    // LandsatReflectance leaves the radiance factors out, so they are added here for RadianceValue
    // to give the radiance beside the reflectance.
    if (radiance) calibration.radiance = std::array<double, 2>{*f.radianceMultiply, *f.radianceAdd};
    return calibration;
  }
  if (radiance) {
    BandCalibration calibration = BandCalibration::Linear(*f.radianceMultiply, *f.radianceAdd, kRadianceUnit);
    calibration.radiance = std::array<double, 2>{*f.radianceMultiply, *f.radianceAdd};
    return calibration;
  }
  return std::nullopt;
}

std::variant<SourceBands, SceneLoadError> ListSentinel2Bands(const std::string& path) {
  std::string reason;
  const std::optional<ChosenFile> chosen = CheckChosenFile(path, reason);
  if (!chosen) return SceneLoadError{path, reason};
  Sentinel2Metadata metadata;
  if (!ReadSentinel2Metadata(chosen->real, metadata, reason)) return SceneLoadError{path, reason};
  SourceBands source;
  const Sensor& sensor = Sentinel2Sensor();
  source.sensor = &sensor;
  for (const Sentinel2BandFile& band : metadata.bands) {
    source.all.push_back(SourceBand{*chosen, band.path, 1, sensor.zeroIsFill, &sensor, band.name, {}, {}});
    // A band without an offset in the metadata counts as offset 0. With quantification 10000, DN
    // 1500 becomes 0.15 at offset 0 and 0.05 at offset -1000.
    const auto offset = metadata.offsets.find(band.name);
    source.all.back().calibration =
        BandCalibration::Sentinel2Reflectance(offset != metadata.offsets.end() ? offset->second : 0.0, metadata.quantification);
  }
  // The scene classification goes into quality, not into all, so it takes no band number and is
  // not found by name.
  if (!metadata.sceneClassificationPath.empty())
    source.quality = QualitySource{SourceBand{*chosen, metadata.sceneClassificationPath, 1, false, &sensor, "SCL", {}, {}},
                                   QualityLayout::Sentinel2Scl, std::string(QualityBandName(QualityBandKind::Sentinel2Scl))};
  return source;
}

// Sentinel-2 band files given one by one: a scene classification file beside the first, named
// as it is with SCL in place of its band (and any resolution), is the product's quality band.
std::optional<QualitySource> SceneClassificationBeside(const ChosenFile& chosen, const std::string& bandName) {
  const std::filesystem::path file(chosen.path);
  const std::string name = file.filename().string();
  // For "X_B04_10m.jp2" and B04 the last "_B04" is found at 1, the prefix keeps the underscore as
  // "X_", and the first name tried is "X_SCL_20m.jp2". Searching from the end passes over an
  // earlier match in the name.
  const std::size_t at = name.rfind("_" + bandName);
  if (at == std::string::npos) return std::nullopt;
  const std::string prefix = name.substr(0, at + 1);
  const std::string extension = file.extension().string();
  // The order is the preference: the first candidate that passes CheckNamedFile is taken. A failed
  // check is not reported, as the quality band is optional.
  for (const char* suffix : {"SCL_20m", "SCL_60m", "SCL_10m", "SCL"}) {
    const std::string candidate = (std::filesystem::path(chosen.real).parent_path() / (prefix + suffix + extension)).string();
    std::string reason;
    if (CheckNamedFile(candidate, chosen, reason))
      return QualitySource{SourceBand{chosen, candidate, 1, false, &Sentinel2Sensor(), "SCL", {}, {}}, QualityLayout::Sentinel2Scl,
                           std::string(QualityBandName(QualityBandKind::Sentinel2Scl))};
  }
  return std::nullopt;
}

std::variant<SourceBands, SceneLoadError> ListLandsatBands(const std::string& path) {
  std::string reason;
  const std::optional<ChosenFile> chosen = CheckChosenFile(path, reason);
  if (!chosen) return SceneLoadError{path, reason};
  LandsatMetadata metadata;
  if (!ReadLandsatMetadata(chosen->real, metadata, reason)) return SceneLoadError{path, reason};
  SourceBands source;
  source.landsat = true;
  // An unknown sensor is no error here: the bands are still listed, with zero taken as fill and
  // without a quality band. DefaultBandEntries is what refuses such a source, so a request that
  // names its own bands can still go through.
  source.sensor = FindLandsatSensor(metadata.spacecraft, metadata.sensor);
  source.sensorId = metadata.sensor;
  const bool zeroIsFill = source.sensor == nullptr || source.sensor->zeroIsFill;
  for (const LandsatBandFile& band : metadata.bands) {
    source.all.push_back(SourceBand{*chosen, band.path, 1, zeroIsFill, source.sensor, band.name, {}, {}});
    if (const auto scale = metadata.level2Scales.find(band.name); scale != metadata.level2Scales.end())
      source.all.back().scale = scale->second;
    source.all.back().calibration = LandsatCalibration(metadata, source.sensor, band.name);
  }
  if (!metadata.qualityPath.empty() && source.sensor != nullptr) {
    const QualityBandKind kind = metadata.qualityIsBqa ? QualityBandKind::LandsatBqa : QualityBandKind::LandsatQaPixel;
    // The layout of the quality band depends on both the sensor and the kind of band; a pair
    // without a layout leaves the source with no quality band.
    if (const std::optional<QualityLayout> layout = QualityLayoutOf(*source.sensor, kind))
      source.quality = QualitySource{SourceBand{*chosen, metadata.qualityPath, 1, false, source.sensor,
                                                std::string(QualityBandName(kind)), {}, {}},
                                     *layout, std::string(QualityBandName(kind))};
  }
  return source;
}

std::variant<SourceBands, SceneLoadError> ListRasterBands(const std::vector<std::string>& files) {
  SourceBands source;
  const std::optional<NamedBandFiles> named = RecogniseBandFileNames(files);
  // Stays true while each file holds exactly one band. Only then does index i mean the same band
  // in files, source.all and bandNames, which the naming loop below needs.
  bool oneBandEach = true;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    std::string reason;
    const std::optional<ChosenFile> chosen = CheckChosenFile(file, reason);
    if (!chosen) return SceneLoadError{file, reason};
    const Dataset dataset = OpenSceneRaster(*chosen, "", reason);
    if (!dataset) return SceneLoadError{file, reason};
    const int count = GDALGetRasterCount(dataset.get());
    if (count < 1) return SceneLoadError{file, "it holds no raster band"};
    oneBandEach = oneBandEach && count == 1;
    // Numbers run on across files: after a file of three bands, the first band of the next file is
    // number 4 of the source, though its number within its own file is 1.
    for (int band = 1; band <= count; ++band) source.all.push_back(SourceBand{*chosen, "", band, false, nullptr, "", {}, {}});
  }
  // A known sensor's band files hold a band each, named by its file.
  if (named && oneBandEach) {
    source.sensor = named->sensor;
    for (std::size_t i = 0; i < source.all.size(); ++i) {
      source.all[i].sensor = named->sensor;
      source.all[i].bandName = named->bandNames[i];
      source.all[i].zeroIsFill = named->sensor->zeroIsFill;
    }
    if (!source.all.empty()) source.quality = SceneClassificationBeside(source.all.front().chosen, source.all.front().bandName);
  }
  source.withoutMetadata = kWithoutMetadata;
  return source;
}

// The first band of each default plane's alternatives ("B6_VCID_1|B6") that the source has; the
// first alternative where it has none.
std::vector<std::string> SensorDefaults(const SourceBands& source) {
  std::vector<std::string> entries;
  for (std::string_view entry : source.sensor->defaultPlanes) {
    std::string chosen(entry.substr(0, entry.find('|')));
    // For "B6_VCID_1|B6" the first bar is at 9 and gives "B6_VCID_1"; start then becomes 10, no
    // bar is left, the end at 12 stands in and gives "B6"; start 13 passes the size and ends the
    // loop.
    for (std::size_t start = 0; start <= entry.size();) {
      const std::size_t bar = std::min(entry.find('|', start), entry.size());
      const std::string alternative(entry.substr(start, bar - start));
      // The mark for no band is not looked up as a name; where it comes first and nothing else
      // matches, it stays the plane's entry.
      if (alternative != kNoSourceBand && FindByName(source, alternative) != nullptr) {
        chosen = alternative;
        break;
      }
      start = bar + 1;
    }
    entries.push_back(chosen);
  }
  return entries;
}

// The source of one band list entry; the reason when it names no band of the source.
std::variant<const SourceBand*, SceneLoadError> FindEntry(const SourceBands& source, const std::string& entry,
                                                          const std::vector<std::string>& files) {
  const std::string& first = files.front();
  unsigned long number = 0;
  // Numbers are tried first and count from 1 in any kind of source, named or not. The pointer
  // returned leads into source.all, so it holds as long as the source lives and its list is not
  // changed.
  if (ParseNumber(entry, number)) {
    if (number >= 1 && number <= source.all.size()) return &source.all[number - 1];
    const std::string count = std::to_string(source.all.size());
    if (source.landsat) return SceneLoadError{first, "band " + entry + " is beyond the " + count + " band files it names"};
    return SceneLoadError{first, "band " + entry + " is beyond the " + count +
                                     (source.all.size() == 1 ? " band " : " bands ") +
                                     (files.size() == 1 ? "it has" : "the files have")};
  }
  if (!source.ByName())
    return SceneLoadError{first, "a band name such as " + entry + " needs a Landsat metadata file (*_MTL.txt)"};
  if (const SourceBand* band = FindByName(source, entry)) return band;
  return SceneLoadError{first, source.landsat ? "it names no band " + entry : "the files hold no band " + entry};
}

}  // namespace

// Null means that the source has no such band. A source without names takes B or b and a number:
// "B3" is source.all[2]. The search covers all bands of the source, not just those chosen for
// planes.
const SourceBand* FindSourceBand(const SourceBands& source, const std::string& name) {
  if (source.ByName()) return FindByName(source, name);
  if (name.size() < 2 || (name[0] != 'B' && name[0] != 'b')) return nullptr;
  unsigned long number = 0;
  if (!ParseNumber(name.substr(1), number) || number < 1 || number > source.all.size()) return nullptr;
  return &source.all[number - 1];
}

std::variant<SourceBands, SceneLoadError> ListSourceBands(const std::vector<std::string>& files) {
  // A metadata file is read as such only when it is the sole file; given with others it goes to
  // ListRasterBands like a raster.
  if (files.size() == 1 && IsLandsatMetadataName(files.front())) return ListLandsatBands(files.front());
  if (files.size() == 1 && IsSentinel2MetadataName(files.front())) return ListSentinel2Bands(files.front());
  return ListRasterBands(files);
}

std::variant<DefaultBands, SceneLoadError> DefaultBandEntries(const SourceBands& source,
                                                              const std::vector<std::string>& files) {
  DefaultBands defaults;
  if (source.landsat) {
    if (source.sensor == nullptr)
      return SceneLoadError{files.front(), "it names the sensor \"" + EscapeControlCharacters(source.sensorId) +
                                               "\", which has no default choice of bands: choose seven"};
    // A default band that the Landsat source lacks keeps its name here, so FindEntry later ends
    // the choice with an error, unlike the case below, which leaves the plane black.
    defaults.entries = SensorDefaults(source);
    return defaults;
  }
  if (source.sensor != nullptr) {
    // A sensor's band files that are not all there leave the planes of the missing ones black.
    for (std::string& entry : defaults.entries = SensorDefaults(source))
      if (entry != kNoSourceBand && FindByName(source, entry) == nullptr) entry = kNoSourceBand;
    return defaults;
  }
  const std::size_t filled = std::min(source.all.size(), static_cast<std::size_t>(kBandCount));
  // Three bands give the entries 1, 2, 3 and four times kNoSourceBand, so there are seven entries
  // whatever the count.
  for (std::size_t k = 1; k <= static_cast<std::size_t>(kBandCount); ++k)
    defaults.entries.push_back(k <= filled ? std::to_string(k) : kNoSourceBand);
  // Exactly seven bands need no explanation, so the summary stays empty. With several files the
  // name is left empty and the text says "the files".
  if (source.all.size() != static_cast<std::size_t>(kBandCount))
    defaults.summary = DefaultFillSummary(source.all.size(), files.size() == 1 ? FileName(files.front()) : "");
  return defaults;
}

// Returns nothing on success. On an error choice may already hold some planes, so it is to be used
// only when nothing is returned.
std::optional<SceneLoadError> ChooseSceneBands(const SceneRequest& request, SourceChoice& choice) {
  std::variant<SourceBands, SceneLoadError> listed = ListSourceBands(request.files);
  if (SceneLoadError* error = std::get_if<SceneLoadError>(&listed)) return std::move(*error);
  const SourceBands& source = std::get<SourceBands>(listed);
  // Either empty, which asks for the defaults, or one entry for each plane: the loop below reads
  // entries[0] to entries[6], so a shorter list must not be passed.
  std::vector<std::string> entries = request.bands;
  if (entries.empty()) {
    std::variant<DefaultBands, SceneLoadError> defaults = DefaultBandEntries(source, request.files);
    if (SceneLoadError* error = std::get_if<SceneLoadError>(&defaults)) return std::move(*error);
    entries = std::get<DefaultBands>(defaults).entries;
    choice.summary = std::get<DefaultBands>(defaults).summary;
  }
  for (int k = 0; k < kBandCount; ++k) {
    if (entries[k] == kNoSourceBand) continue;
    std::variant<const SourceBand*, SceneLoadError> found = FindEntry(source, entries[k], request.files);
    if (SceneLoadError* error = std::get_if<SceneLoadError>(&found)) return std::move(*error);
    // Copied, because the pointer leads into the local listed, which ends with this call.
    choice.planes[k] = *std::get<const SourceBand*>(found);
  }
  choice.fileName = FileName(request.files.front());
  choice.quality = source.quality;
  return std::nullopt;
}

}  // namespace zandrel::gdal
