// A Landsat metadata file names its band files, which are counted in its order and named by its
// keys; its sensor's defaults come from the sensor table. Other sources count their bands over
// the files in order; a list's names are taken from the file names of a known sensor's band files
// (Sentinel-2: ..._B04.jp2), whose defaults then apply too.
#include "scene/gdal/band_choice.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "scene/gdal/landsat_metadata.h"

namespace zandrel::gdal {
namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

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

bool ParseNumber(const std::string& entry, unsigned long& number) {
  return std::from_chars(entry.data(), entry.data() + entry.size(), number).ec == std::errc();
}

// The band names of the sensor's default planes that the source has: each entry's first
// alternative ("B6_VCID_1|B6") that is present, "0" where none is.
template <typename HasBand>
std::vector<std::string> SensorDefaults(const Sensor& sensor, const HasBand& has) {
  std::vector<std::string> bands;
  for (std::string_view entry : sensor.defaultPlanes) {
    std::string chosen(entry.substr(0, entry.find('|')));
    for (std::size_t start = 0; start <= entry.size();) {
      const std::size_t bar = std::min(entry.find('|', start), entry.size());
      const std::string alternative(entry.substr(start, bar - start));
      if (has(alternative)) {
        chosen = alternative;
        break;
      }
      start = bar + 1;
    }
    bands.push_back(chosen);
  }
  return bands;
}

std::optional<SceneLoadError> ChooseLandsatBands(const SceneRequest& request, SourceChoice& choice) {
  const std::string& path = request.files.front();
  std::string reason;
  const std::optional<ChosenFile> chosen = CheckChosenFile(path, reason);
  if (!chosen) return SceneLoadError{path, reason};
  LandsatMetadata metadata;
  if (!ReadLandsatMetadata(chosen->real, metadata, reason)) return SceneLoadError{path, reason};
  const Sensor* sensor = FindLandsatSensor(metadata.spacecraft, metadata.sensor);
  const auto find = [&](const std::string& name) -> const LandsatBandFile* {
    for (const LandsatBandFile& band : metadata.bands)
      if (band.name == name) return &band;
    return nullptr;
  };
  std::vector<std::string> bands = request.bands;
  if (bands.empty()) {
    if (sensor == nullptr)
      return SceneLoadError{path, "it names the sensor \"" + EscapeControlCharacters(metadata.sensor) +
                                      "\", which has no default choice of bands: choose seven"};
    bands = SensorDefaults(*sensor, [&](const std::string& name) { return find(name) != nullptr; });
  }
  for (int k = 0; k < kBandCount; ++k) {
    const std::string& entry = bands[k];
    if (entry == kNoSourceBand) continue;
    const LandsatBandFile* found = nullptr;
    unsigned long position = 0;
    if (ParseNumber(entry, position)) {
      // A number counts the band files in the order the metadata lists them.
      if (position >= 1 && position <= metadata.bands.size()) found = &metadata.bands[position - 1];
      else
        return SceneLoadError{path, "band " + entry + " is beyond the " + std::to_string(metadata.bands.size()) +
                                        " band files it names"};
    } else {
      found = find(entry);
      if (found == nullptr) return SceneLoadError{path, "it names no band " + entry};
    }
    choice.planes[k] = SourceBand{*chosen, found->path, 1, sensor == nullptr || sensor->zeroIsFill, sensor, found->name};
  }
  choice.fileName = FileName(path);
  return std::nullopt;
}

std::optional<SceneLoadError> ChooseRasterBands(const SceneRequest& request, SourceChoice& choice) {
  // Source band numbers run over the files' bands in order.
  std::vector<SourceBand> all;
  const std::optional<NamedBandFiles> named = RecogniseBandFileNames(request.files);
  for (std::size_t i = 0; i < request.files.size(); ++i) {
    const std::string& file = request.files[i];
    std::string reason;
    const std::optional<ChosenFile> chosen = CheckChosenFile(file, reason);
    if (!chosen) return SceneLoadError{file, reason};
    const Dataset dataset = OpenSceneRaster(*chosen, "", reason);
    if (!dataset) return SceneLoadError{file, reason};
    const int count = GDALGetRasterCount(dataset.get());
    if (count < 1) return SceneLoadError{file, "it holds no raster band"};
    for (int band = 1; band <= count; ++band) {
      SourceBand source{*chosen, "", band, false, nullptr, ""};
      // A known sensor's band file is a single band named by its file.
      if (named && count == 1) {
        source.sensor = named->sensor;
        source.bandName = named->bandNames[i];
        source.zeroIsFill = named->sensor->zeroIsFill;
      }
      all.push_back(std::move(source));
    }
  }
  const std::string& first = request.files.front();
  const std::string counted = request.files.size() == 1 ? "it has " : "the files have ";
  std::vector<std::string> bands = request.bands;
  const bool byName = named && all.size() == request.files.size();
  const auto findName = [&](const std::string& name) -> const SourceBand* {
    if (!byName) return nullptr;
    for (const SourceBand& source : all)
      if (FindSensorBand(*named->sensor, name) == FindSensorBand(*named->sensor, source.bandName)) return &source;
    return nullptr;
  };
  if (bands.empty()) {
    if (byName) {
      bands = SensorDefaults(*named->sensor, [&](const std::string& name) { return findName(name) != nullptr; });
      for (std::string& entry : bands)
        if (entry != kNoSourceBand && findName(entry) == nullptr) entry = kNoSourceBand;
    } else {
      // Bands 1, 2, ... fill planes 1, 2, ...: fewer than seven leave the last planes black,
      // more than seven give their first seven.
      const std::size_t filled = std::min(all.size(), static_cast<std::size_t>(kBandCount));
      for (std::size_t k = 1; k <= static_cast<std::size_t>(kBandCount); ++k)
        bands.push_back(k <= filled ? std::to_string(k) : kNoSourceBand);
      if (all.size() != static_cast<std::size_t>(kBandCount))
        choice.summary = DefaultFillSummary(all.size(), request.files.size() == 1 ? FileName(first) : "");
    }
  }
  for (int k = 0; k < kBandCount; ++k) {
    const std::string& entry = bands[k];
    if (entry == kNoSourceBand) continue;
    unsigned long number = 0;
    if (!ParseNumber(entry, number)) {
      const SourceBand* source = findName(entry);
      if (source == nullptr) {
        if (byName) return SceneLoadError{first, "the files hold no band " + entry};
        return SceneLoadError{first, "a band name such as " + entry + " needs a Landsat metadata file (*_MTL.txt)"};
      }
      choice.planes[k] = *source;
      continue;
    }
    if (number < 1 || number > all.size())
      return SceneLoadError{first, "band " + entry + " is beyond the " + std::to_string(all.size()) +
                                       (all.size() == 1 ? " band " : " bands ") +
                                       (request.files.size() == 1 ? "it has" : "the files have")};
    choice.planes[k] = all[number - 1];
  }
  choice.fileName = FileName(first);
  return std::nullopt;
}

}  // namespace

std::optional<SceneLoadError> ChooseSceneBands(const SceneRequest& request, SourceChoice& choice) {
  const bool landsat = request.files.size() == 1 && IsLandsatMetadataName(request.files.front());
  return landsat ? ChooseLandsatBands(request, choice) : ChooseRasterBands(request, choice);
}

}  // namespace zandrel::gdal
