// A Landsat metadata file (`*_MTL.txt`, or `*_MTL.json` of Collection 2): the sensor, the band
// files it names, which lie beside it, the Level-2 scale factors of its bands, the Level-1
// rescaling factors and thermal constants, the sun's elevation and the quality band's file.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zandrel::gdal {

struct LandsatBandFile {
  std::string name;  // "B1", "B6_VCID_1", "B10"
  std::string path;  // beside the metadata file
};

// value = dn x multiply + add: surface reflectance (unitless) or temperature (kelvin).
struct LandsatScale {
  double multiply = 1;
  double add = 0;
};

struct LandsatMetadata {
  std::string spacecraft;  // "LANDSAT_8"
  std::string sensor;      // "OLI_TIRS", "ETM", "TM", "MSS"
  std::vector<LandsatBandFile> bands;  // in the order the metadata lists them
  // Collection 2 Level-2 products: each band's scale to reflectance or temperature, by name.
  std::map<std::string, LandsatScale> level2Scales;
  // Level-1 factors of each band, by name: RADIANCE_MULT/ADD, REFLECTANCE_MULT/ADD, K1/K2.
  struct Level1Factors {
    std::optional<double> radianceMultiply, radianceAdd, reflectanceMultiply, reflectanceAdd, k1, k2;
  };
  std::map<std::string, Level1Factors> level1;
  std::optional<double> sunElevation;  // degrees
  // The quality band beside it: Collection 2's QA_PIXEL (FILE_NAME_QUALITY_L1_PIXEL) or
  // Collection 1's BQA (FILE_NAME_BAND_QUALITY, which is also listed as band BQUALITY); empty
  // when it names none.
  std::string qualityPath;
  bool qualityIsBqa = false;
};

// False with the reason when the file cannot be read, names no band file, or names one that is
// not a plain file name in its own folder (a '/', "..", or a control character).
bool ReadLandsatMetadata(const std::string& path, LandsatMetadata& metadata, std::string& error);

}  // namespace zandrel::gdal
