// A Landsat metadata file (`*_MTL.txt`, or `*_MTL.json` of Collection 2): the sensor and the
// band files it names, which lie beside it, and the sensor's default choice of seven planes.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace zandrel {

struct LandsatBandFile {
  std::string name;  // "B1", "B6_VCID_1", "B10"
  std::string path;  // beside the metadata file
};

struct LandsatMetadata {
  std::string spacecraft;  // "LANDSAT_8"
  std::string sensor;      // "OLI_TIRS", "ETM", "TM", "MSS"
  std::vector<LandsatBandFile> bands;  // in the order the metadata lists them
};

// Whether the file's name ends in _MTL.txt or _MTL.json, in any case.
bool IsLandsatMetadataName(const std::string& path);

// False with the reason when the file cannot be read or names no band file.
bool ReadLandsatMetadata(const std::string& path, LandsatMetadata& metadata, std::string& error);

// The seven planes' band names for the sensor, "0" for a plane left black: TM B1..B7; ETM+
// B1..B5, B6_VCID_1, B7; OLI/TIRS B2, B3, B4, B5, B6, B10, B7 (band 6 stays the thermal band);
// MSS its four bands in planes 1..4. False with the reason for any other sensor.
bool DefaultLandsatBands(const LandsatMetadata& metadata, std::vector<std::string>& bands, std::string& error);

}  // namespace zandrel
