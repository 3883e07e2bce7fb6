#include "kernels/spectral_index.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zandrel {
namespace {

using R = BandRole;

// values[] holds the roles in the order of the entry's roles.
double Ndvi(const double* v) { return (v[0] - v[1]) / (v[0] + v[1]); }  // nir, red
double Evi(const double* v) {  // nir, red, blue
  return 2.5 * (v[0] - v[1]) / (v[0] + 6.0 * v[1] - 7.5 * v[2] + 1.0);
}
constexpr double kSaviSoil = 0.5;
double Savi(const double* v) { return (1.0 + kSaviSoil) * (v[0] - v[1]) / (v[0] + v[1] + kSaviSoil); }  // nir, red
// (a - b) / (a + b) of the first two values, for the normalised differences.
double NormalisedDifference(const double* v) { return (v[0] - v[1]) / (v[0] + v[1]); }

constexpr NamedIndex kIndices[] = {
    {"NDVI", "(nir - red) / (nir + red)", {R::Nir, R::Red}, 2, Ndvi},
    {"EVI", "2.5 * (nir - red) / (nir + 6 * red - 7.5 * blue + 1)", {R::Nir, R::Red, R::Blue}, 3, Evi},
    {"SAVI", "(1 + 0.5) * (nir - red) / (nir + red + 0.5)", {R::Nir, R::Red}, 2, Savi},
    {"NDWI", "(green - nir) / (green + nir)", {R::Green, R::Nir}, 2, NormalisedDifference},
    {"MNDWI", "(green - swir1) / (green + swir1)", {R::Green, R::Swir1}, 2, NormalisedDifference},
    {"NBR", "(nir - swir2) / (nir + swir2)", {R::Nir, R::Swir2}, 2, NormalisedDifference},
    {"NDBI", "(swir1 - nir) / (swir1 + nir)", {R::Swir1, R::Nir}, 2, NormalisedDifference},
    {"NDSI", "(green - swir1) / (green + swir1)", {R::Green, R::Swir1}, 2, NormalisedDifference},
    {"NDMI", "(nir - swir1) / (nir + swir1)", {R::Nir, R::Swir1}, 2, NormalisedDifference},
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string_view BandRoleWord(BandRole role) {
  switch (role) {
    case R::Blue: return "blue";
    case R::Green: return "green";
    case R::Red: return "red";
    case R::Nir: return "nir";
    case R::Swir1: return "swir1";
    case R::Swir2: return "swir2";
  }
  return {};
}

std::span<const NamedIndex> NamedIndices() { return kIndices; }

const NamedIndex* FindNamedIndex(std::string_view name) {
  for (const NamedIndex& index : kIndices)
    if (EqualNoCase(index.name, name)) return &index;
  return nullptr;
}

void ComputeNamedIndexRow(const NamedIndex& index, const double* const* rows, std::size_t count, double* out) {
  double values[3] = {};
  for (std::size_t i = 0; i < count; ++i) {
    for (int j = 0; j < index.roleCount; ++j) values[j] = rows[j][i];
    out[i] = index.compute(values);
  }
}

std::uint8_t IndexGrey(double value, double low, double high) {
  if (std::isnan(value)) return 0;
  double g = (value - low) * 255.0;
  g = g / (high - low);
  g = std::floor(g + 0.5);
  return static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
}

}  // namespace zandrel
