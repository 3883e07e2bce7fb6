// Products with the metadata of their physical values, made by the tests: Landsat Level-1 scenes
// whose MTL carries the rescaling factors, the thermal constants and the sun's elevation (the
// layout of Collection 2, or of Collection 1), with a quality band beside them; and Sentinel-2
// SAFE-like folders, MTD_MSIL1C.xml or MTD_MSIL2A.xml at their root and the band files below it.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/scene_rasters.h"

namespace zandrel::testing {

// One band's factors as the MTL gives them.
struct Level1BandFactors {
  std::string suffix;  // "4", "6_VCID_1", "10"
  double radianceMultiply = 0, radianceAdd = 0;
  std::optional<double> reflectanceMultiply, reflectanceAdd;  // reflective bands
  std::optional<double> k1, k2;                               // thermal bands
};

struct Level1Product {
  LandsatProduct product;  // its band suffixes are the factors' suffixes
  bool collection1 = false;  // RADIOMETRIC_RESCALING and BQA instead of Collection 2's groups and QA_PIXEL
  double sunElevation = 45;
  std::vector<Level1BandFactors> factors;
  int width = 48, height = 40;
  // The DN of band i (0-based over factors) at (x, y); 0 is fill.
  std::function<double(std::size_t band, int x, int y)> dn;
  // The quality band's value at (x, y); nothing: no quality file.
  std::function<std::uint16_t(int x, int y)> quality;
};

// Writes the bands, the quality band and the MTL into folder; gives the MTL's path.
std::string WriteLevel1Product(const std::string& folder, const Level1Product& product);

// The factors of real products of each sensor (as their MTL files give them).
Level1Product Landsat8Level1();
Level1Product Landsat7Level1Collection1();
Level1Product Landsat5Level1();

struct Sentinel2Band {
  std::string name;  // "B04"
  int metres = 10;   // 10, 20 or 60
};

struct Sentinel2Product {
  bool level2A = false;
  std::string baseline = "04.00";  // from 04.00 on the offsets are -1000
  std::vector<Sentinel2Band> bands = {{"B02", 10}, {"B03", 10}, {"B04", 10}, {"B08", 10}, {"B11", 20}, {"B12", 20}};
  int side10 = 64;  // the 10 m bands' side; 20 m bands have half of it, 60 m a sixth
  double quantification = 10000;
  bool jpeg2000 = true;  // else GeoTIFF band files
  // The DN of a band at (x, y) of its own grid.
  std::function<double(const std::string& band, int x, int y)> dn;
  // Level-2A: the scene classification at (x, y) of its 20 m grid; nothing: none.
  std::function<std::uint8_t(int x, int y)> classes;
};

// The offset the product gives a band: -1000 from baseline 04.00 on, else 0.
double Sentinel2Offset(const Sentinel2Product& product);

// Writes the SAFE-like folder into folder; gives the metadata file's path.
std::string WriteSentinel2Product(const std::string& folder, const Sentinel2Product& product);

// A band file of the product, as the metadata names it (with its extension).
std::string Sentinel2BandPath(const std::string& folder, const Sentinel2Product& product, const std::string& band);

// The samples of band 1 of a raster as doubles, row after row.
std::vector<double> ReadWholeBand(const std::string& path, int* width = nullptr, int* height = nullptr);

}  // namespace zandrel::testing
