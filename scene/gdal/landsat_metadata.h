// A Landsat metadata file (`*_MTL.txt`, or `*_MTL.json` of Collection 2): the sensor, the band
// files it names, which lie beside it, and the Level-2 scale factors of its bands.
#pragma once
#include <map>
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
};

// False with the reason when the file cannot be read, names no band file, or names one that is
// not a plain file name in its own folder (a '/', "..", or a control character).
bool ReadLandsatMetadata(const std::string& path, LandsatMetadata& metadata, std::string& error);

}  // namespace zandrel::gdal
