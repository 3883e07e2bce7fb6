// The sensor table. Wavelengths are the band-pass ranges the missions publish, in micrometres.
// A default plane may name alternatives, "B6_VCID_1|B6": the first band the product has fills
// it (Landsat 7 Level-1 products split band 6 in two gains, Level-2 products keep one B6).
#include "scene/sensors.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/letter_case.h"

namespace zandrel {
namespace {

using Q = BandQuantity;

constexpr std::string_view kMss13Spacecraft[] = {"LANDSAT_1", "LANDSAT_2", "LANDSAT_3"};
constexpr std::string_view kMssIds[] = {"MSS"};
constexpr std::string_view kTmIds[] = {"TM"};
constexpr std::string_view kEtmIds[] = {"ETM"};
constexpr std::string_view kOliTirsIds[] = {"OLI_TIRS", "OLI", "TIRS"};

// Landsat 1 to 3 number their MSS bands 4 to 7; Landsat 4 and 5 number the same bands 1 to 4.
constexpr SensorBand kMss13Bands[] = {
    {"B4", 0.5, 0.6}, {"B5", 0.6, 0.7}, {"B6", 0.7, 0.8}, {"B7", 0.8, 1.1}};
constexpr SensorBand kMss45Bands[] = {
    {"B1", 0.5, 0.6}, {"B2", 0.6, 0.7}, {"B3", 0.7, 0.8}, {"B4", 0.8, 1.1}};

constexpr SensorBand kTmBands[] = {
    {"B1", 0.45, 0.52}, {"B2", 0.52, 0.60},  {"B3", 0.63, 0.69},          {"B4", 0.76, 0.90},
    {"B5", 1.55, 1.75}, {"B6", 10.40, 12.50, Q::Temperature}, {"B7", 2.08, 2.35}};

constexpr SensorBand kEtmBands[] = {
    {"B1", 0.45, 0.515},  {"B2", 0.525, 0.605}, {"B3", 0.63, 0.69},
    {"B4", 0.775, 0.90},  {"B5", 1.55, 1.75},   {"B6_VCID_1", 10.40, 12.50, Q::Temperature},
    {"B6_VCID_2", 10.40, 12.50, Q::Temperature}, {"B6", 10.40, 12.50, Q::Temperature},
    {"B7", 2.09, 2.35},   {"B8", 0.52, 0.90}};

constexpr SensorBand kOliTirsBands[] = {
    {"B1", 0.433, 0.453}, {"B2", 0.450, 0.515}, {"B3", 0.525, 0.600}, {"B4", 0.630, 0.680},
    {"B5", 0.845, 0.885}, {"B6", 1.560, 1.660}, {"B7", 2.100, 2.300}, {"B8", 0.500, 0.680},
    {"B9", 1.360, 1.390}, {"B10", 10.60, 11.19, Q::Temperature},    {"B11", 11.50, 12.51, Q::Temperature}};

constexpr SensorBand kMsiBands[] = {
    {"B01", 0.433, 0.453}, {"B02", 0.458, 0.523}, {"B03", 0.543, 0.578}, {"B04", 0.650, 0.680},
    {"B05", 0.698, 0.713}, {"B06", 0.733, 0.748}, {"B07", 0.773, 0.793}, {"B08", 0.785, 0.900},
    {"B8A", 0.855, 0.875}, {"B09", 0.935, 0.955}, {"B10", 1.360, 1.390}, {"B11", 1.565, 1.655},
    {"B12", 2.100, 2.280}};

// The roles of the spectral indices (blue, green, red, nir, swir1, swir2): MSS has neither blue
// nor short-wave infrared bands.
constexpr Sensor kSensors[] = {
    {"landsat-mss-1-3", "Landsat 1-3 MSS", SensorProduct::LandsatMetadata, kMssIds, kMss13Spacecraft, kMss13Bands,
     {"B4", "B5", "B6", "B7", "0", "0", "0"}, true, {"", "B4", "B5", "B7", "", ""}},
    // Landsat 4 and 5 MSS, and an MSS of any other spacecraft.
    {"landsat-mss-4-5", "Landsat 4-5 MSS", SensorProduct::LandsatMetadata, kMssIds, {}, kMss45Bands,
     {"B1", "B2", "B3", "B4", "0", "0", "0"}, true, {"", "B1", "B2", "B4", "", ""}},
    {"landsat-tm", "Landsat 4-5 TM", SensorProduct::LandsatMetadata, kTmIds, {}, kTmBands,
     {"B1", "B2", "B3", "B4", "B5", "B6", "B7"}, true, {"B1", "B2", "B3", "B4", "B5", "B7"}},
    {"landsat-etm", "Landsat 7 ETM+", SensorProduct::LandsatMetadata, kEtmIds, {}, kEtmBands,
     {"B1", "B2", "B3", "B4", "B5", "B6_VCID_1|B6", "B7"}, true, {"B1", "B2", "B3", "B4", "B5", "B7"}},
    // Band 6 of the seven planes stays the thermal band: B10.
    {"landsat-oli-tirs", "Landsat 8-9 OLI/TIRS", SensorProduct::LandsatMetadata, kOliTirsIds, {}, kOliTirsBands,
     {"B2", "B3", "B4", "B5", "B6", "B10", "B7"}, true, {"B2", "B3", "B4", "B5", "B6", "B7"}},
    // Blue, green, red, near infrared and the two short-wave infrared bands in the places of
    // the Landsat TM bands; the thermal plane stays black, since the sensor has none. The near
    // infrared of the indices is the broad B08 at 10 m.
    {"sentinel-2-msi", "Sentinel-2 MSI", SensorProduct::BandFileNames, {}, {}, kMsiBands,
     {"B02", "B03", "B04", "B08", "B11", "0", "B12"}, true, {"B02", "B03", "B04", "B08", "B11", "B12"}},
};

constexpr std::size_t kSentinel2Entry = 5;
static_assert(kSensors[kSentinel2Entry].id == "sentinel-2-msi");

// "B01" and "B1" name the same band.
std::string CanonicalBandName(std::string_view name) {
  std::string upper = UpperCase(name);
  if (upper.empty()) return upper;  // a metadata file may name a band with nothing
  std::size_t digits = 1;
  while (digits + 1 < upper.size() && upper[digits] == '0' &&
         std::isdigit(static_cast<unsigned char>(upper[digits + 1])))
    ++digits;
  return upper.substr(0, 1) + upper.substr(digits);
}

bool Contains(std::span<const std::string_view> list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsResolutionSuffix(std::string_view part) {
  return part.size() >= 2 && part.back() == 'm' &&
         std::all_of(part.begin(), part.end() - 1, [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace

bool IsLandsatMetadataName(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return HasExtension(name, "_mtl.txt") || HasExtension(name, "_mtl.json");
}

std::span<const Sensor> Sensors() { return kSensors; }

std::string_view RoleBand(const Sensor& sensor, BandRole role) {
  return sensor.roleBands[static_cast<std::size_t>(role)];
}

std::optional<QualityLayout> QualityLayoutOf(const Sensor& sensor, QualityBandKind kind) {
  const std::string_view id = sensor.id;
  if (kind == QualityBandKind::Sentinel2Scl)
    return sensor.product == SensorProduct::BandFileNames ? std::optional(QualityLayout::Sentinel2Scl) : std::nullopt;
  if (sensor.product != SensorProduct::LandsatMetadata) return std::nullopt;
  // Only the OLI carries a cirrus band, and with it the cirrus bits.
  const bool oli = id == "landsat-oli-tirs";
  if (kind == QualityBandKind::LandsatQaPixel) return oli ? QualityLayout::LandsatQaPixel : QualityLayout::LandsatQaPixelTmEtm;
  return oli ? QualityLayout::LandsatBqaOli : QualityLayout::LandsatBqaTmEtm;
}

std::string_view QualityBandName(QualityBandKind kind) {
  switch (kind) {
    case QualityBandKind::LandsatQaPixel: return "QA_PIXEL";
    case QualityBandKind::LandsatBqa: return "BQA";
    case QualityBandKind::Sentinel2Scl: return "SCL";
  }
  return {};
}

bool IsSentinel2MetadataName(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return EqualIgnoringCase(name, "mtd_msil1c.xml") || EqualIgnoringCase(name, "mtd_msil2a.xml");
}

const Sensor& Sentinel2Sensor() { return kSensors[kSentinel2Entry]; }

const Sensor* FindLandsatSensor(std::string_view spacecraft, std::string_view sensor) {
  for (const Sensor& entry : kSensors) {
    if (entry.product != SensorProduct::LandsatMetadata || !Contains(entry.sensorIds, sensor)) continue;
    if (entry.spacecraftIds.empty() || Contains(entry.spacecraftIds, spacecraft)) return &entry;
  }
  return nullptr;
}

const SensorBand* FindSensorBand(const Sensor& sensor, std::string_view name) {
  const std::string wanted = CanonicalBandName(name);
  for (const SensorBand& band : sensor.bands)
    if (CanonicalBandName(band.name) == wanted) return &band;
  return nullptr;
}

std::string BandNameInFileName(const Sensor& sensor, std::string_view fileName) {
  std::string stem = std::filesystem::path(std::string(fileName)).stem().string();
  // The last '_'-separated part, or the one before a resolution suffix.
  std::size_t cut = stem.rfind('_');
  if (cut != std::string::npos && IsResolutionSuffix(std::string_view(stem).substr(cut + 1))) {
    stem.resize(cut);
    cut = stem.rfind('_');
  }
  const std::string part = UpperCase(cut == std::string::npos ? stem : stem.substr(cut + 1));
  // Written exactly as the sensor names its bands ("B04", not "B4"), so that other products'
  // band files are not taken for this sensor's.
  for (const SensorBand& band : sensor.bands)
    if (part == band.name) return part;
  return {};
}

std::optional<NamedBandFiles> RecogniseBandFileNames(std::span<const std::string> files) {
  if (files.empty()) return std::nullopt;
  for (const Sensor& sensor : kSensors) {
    if (sensor.product != SensorProduct::BandFileNames) continue;
    NamedBandFiles named{&sensor, {}};
    for (const std::string& file : files) {
      std::string name = BandNameInFileName(sensor, std::filesystem::path(file).filename().string());
      if (name.empty()) break;
      named.bandNames.push_back(std::move(name));
    }
    if (named.bandNames.size() == files.size()) return named;
  }
  return std::nullopt;
}

}  // namespace zandrel
