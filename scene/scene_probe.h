// What a loaded scene tells of a place beyond its 8-bit planes: the source pixel of the finest
// band, the place in the scene's coordinate system and as longitude and latitude, and each loaded
// plane's source value there in its own type and unit (reflectance and kelvin where the product
// gives their scale). The scene import makes one with every georeferenced or not load; it keeps the
// source files open, so that a probe reads one sample per band.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kernels/plane.h"

namespace zandrel {

struct ProbedValue {
  int plane = 0;        // 1..7
  std::string name;     // the band's name, or "band N"
  double value = 0;     // in unit; meaningless when not valid
  double sample = 0;    // the sample as the file holds it, before any scale (the DN)
  bool valid = false;   // nodata, fill, or off the band's grid: not valid
  // The band's files no longer give the sample (cut, emptied or replaced since the load, or a read
  // that failed): not valid either, and not nodata.
  bool unreadable = false;
  bool integral = false;  // the source's type holds whole numbers and no scale applies
  bool wholeSamples = false;  // the source's type holds whole numbers (the sample is one)
  std::string unit;     // "DN", "reflectance", "K"
  double centreMicrometres = 0;  // 0 where the sensor table gives no wavelength
  // The physical value of the sample by its product's metadata (scene/band_calibration.h), with
  // its unit; nothing where the metadata gives no rule. For a band whose value above is already
  // scaled (a Level-2 product) it is that value.
  std::optional<double> physical;
  std::string physicalUnit;
  std::optional<double> radiance;  // W / (m2 sr um), where a Landsat Level-1 product gives it
};

struct ProbedPlace {
  std::optional<std::array<long long, 2>> sourcePixel;  // column, row of the finest band
  std::optional<std::array<double, 2>> map;             // x, y in the scene's coordinate system
  std::optional<std::array<double, 2>> lonLat;          // degrees
  std::vector<ProbedValue> values;                      // one per loaded plane, in plane order
  // While the scene is masked: the flags of its quality band's pixel under the place
  // (kernels/quality_flags.h); nothing off that band or without a mask.
  std::optional<std::uint8_t> quality;
};

class SceneProbe {
 public:
  virtual ~SceneProbe() = default;
  // At the centre of plane sample (column, row), 0..2047 each.
  virtual ProbedPlace Probe(int column, int row) = 0;
};

}  // namespace zandrel
