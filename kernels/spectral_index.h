// The standard spectral indices by name, each a formula over physical values (reflectance) of
// the bands it needs, named by role (blue, green, red, near infrared, the two short-wave
// infrared bands); the sensor table says which band of a sensor plays each role. The formulas
// and constants are the published ones:
//   NDVI  = (nir - red) / (nir + red)                               Rouse et al. 1974
//   EVI   = 2.5 (nir - red) / (nir + 6 red - 7.5 blue + 1)           Huete et al. 2002
//   SAVI  = (1 + L) (nir - red) / (nir + red + L), L = 0.5           Huete 1988
//   NDWI  = (green - nir) / (green + nir)                           McFeeters 1996
//   MNDWI = (green - swir1) / (green + swir1)                       Xu 2006
//   NBR   = (nir - swir2) / (nir + swir2)                           Key and Benson 2006
//   NDBI  = (swir1 - nir) / (swir1 + nir)                           Zha et al. 2003
//   NDSI  = (green - swir1) / (green + swir1)                       Hall et al. 1995
//   NDMI  = (nir - swir1) / (nir + swir1)                           Gao 1996
// Each is evaluated in double, left to right as written.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zandrel {

enum class BandRole { Blue, Green, Red, Nir, Swir1, Swir2 };
inline constexpr int kBandRoleCount = 6;

// "blue", "green", "red", "nir", "swir1", "swir2".
std::string_view BandRoleWord(BandRole role);

struct NamedIndex {
  std::string_view name;     // "NDVI"
  std::string_view formula;  // as written above, over the roles' words
  std::array<BandRole, 3> roles{};  // the bands it reads, in the order compute takes them
  int roleCount = 0;
  double (*compute)(const double* values) = nullptr;
  // The same over rows: out[i] from rows[j][i], role j's value; out may not be a row.
  void (*computeRow)(const double* const* rows, std::size_t count, double* out) = nullptr;
};

std::span<const NamedIndex> NamedIndices();

// out[i] = index.compute of the i-th value of each role's row: rows[j] is role j's row.
void ComputeNamedIndexRow(const NamedIndex& index, const double* const* rows, std::size_t count, double* out);

// Each value that is not a finite number (an infinity of a division by 0) becomes not a number.
void KeepFinite(double* values, std::size_t count);

// An index value on the result plane's fixed scale: low maps to 0, high to 255, linearly, rounded
// half up and kept within 0..255: (v - low) x 255 / (high - low). A value that is not a number
// gives 0.
std::uint8_t IndexGrey(double value, double low, double high);

}  // namespace zandrel
