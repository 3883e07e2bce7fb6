// The sensors whose products the scene import knows: how a product is recognised, the names
// and wavelengths of its bands, which band fills which of the seven planes by default, and its
// fill and scale rules. Adding a sensor is adding one entry to the table in sensors.cpp; the
// import, the band choice and the readout all read it from here.
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kernels/plane.h"
#include "kernels/quality_flags.h"
#include "kernels/spectral_index.h"

namespace zandrel {

// What a band's samples measure once scaled; the readout's unit.
enum class BandQuantity { Counts, Reflectance, Temperature };

struct SensorBand {
  std::string_view name;  // "B2", "B6_VCID_1", "B8A": as --scene-bands takes it
  // The band's wavelength range in micrometres; both 0 where the table gives none.
  double lowMicrometres = 0;
  double highMicrometres = 0;
  BandQuantity quantity = BandQuantity::Reflectance;

  double CentreMicrometres() const { return (lowMicrometres + highMicrometres) / 2; }
  bool HasWavelength() const { return highMicrometres > 0; }
};

// How a product's band files are named and found.
enum class SensorProduct {
  LandsatMetadata,  // a *_MTL.txt / *_MTL.json names the band files beside it
  BandFileNames,    // each band file's name ends in the band's name (Sentinel-2: ..._B04.jp2)
};

struct Sensor {
  std::string_view id;     // a short name for messages and tests: "landsat-oli-tirs"
  std::string_view title;  // for people: "Landsat 8-9 OLI/TIRS"
  SensorProduct product = SensorProduct::LandsatMetadata;
  // Landsat metadata: the SENSOR_ID values, and the SPACECRAFT_ID values (empty: any).
  std::span<const std::string_view> sensorIds;
  std::span<const std::string_view> spacecraftIds;
  std::span<const SensorBand> bands;
  // The band name that fills each plane, or "0" for a plane left black.
  std::array<std::string_view, kBandCount> defaultPlanes;
  // Whether sample value 0 marks fill (no data) in bands of a type other than Byte.
  bool zeroIsFill = false;
  // The band that plays each role of the spectral indices, in BandRole order (blue, green, red,
  // nir, swir1, swir2); empty where the sensor has none.
  std::array<std::string_view, kBandRoleCount> roleBands{};
};

// The band of a role; empty where the sensor has none.
std::string_view RoleBand(const Sensor& sensor, BandRole role);

// The kinds of quality band a product names, and how each sensor's is laid out.
enum class QualityBandKind { LandsatQaPixel, LandsatBqa, Sentinel2Scl };
std::optional<QualityLayout> QualityLayoutOf(const Sensor& sensor, QualityBandKind kind);
// "QA_PIXEL", "BQA", "SCL".
std::string_view QualityBandName(QualityBandKind kind);

// Whether the file is a Sentinel-2 product's metadata: MTD_MSIL1C.xml or MTD_MSIL2A.xml, in any case.
bool IsSentinel2MetadataName(const std::string& path);
// The Sentinel-2 entry of the table.
const Sensor& Sentinel2Sensor();

// Whether the file's name ends in _MTL.txt or _MTL.json, in any case: a Landsat metadata file.
bool IsLandsatMetadataName(const std::string& path);

// Every sensor of the table, in the order they are tried.
std::span<const Sensor> Sensors();

// The sensor of a Landsat metadata file's SPACECRAFT_ID and SENSOR_ID; nothing when unknown.
const Sensor* FindLandsatSensor(std::string_view spacecraft, std::string_view sensor);

// The band of a sensor by name (case-insensitive); nothing when the sensor has none by that name.
const SensorBand* FindSensorBand(const Sensor& sensor, std::string_view name);

// Products found by their band files' names: the sensor and each file's band name when every
// file's name ends in a band name of the same sensor (before the extension, after a '_', with an
// optional resolution suffix such as "_10m"); nothing otherwise.
struct NamedBandFiles {
  const Sensor* sensor = nullptr;
  std::vector<std::string> bandNames;  // one per file, in the files' order
};
std::optional<NamedBandFiles> RecogniseBandFileNames(std::span<const std::string> files);

// The band name that a band file's name carries for the sensor ("T33UUP_20230611T100559_B8A_20m.jp2"
// gives "B8A"); empty when it carries none.
std::string BandNameInFileName(const Sensor& sensor, std::string_view fileName);

}  // namespace zandrel
